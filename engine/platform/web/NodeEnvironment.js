// The game under node: the host's SUDSFIRE_* variables (the data and content folders) and TMPDIR reach
// getenv, which otherwise sees only emscripten's defaults.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env)
    if (name.indexOf('SUDSFIRE_') === 0 || name === 'TMPDIR') ENV[name] = process.env[name];
});
