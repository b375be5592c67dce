// Serves build/web as a static site, gzip-compressed where the browser takes it.
// Usage: node tools/web/serve.mjs [--root DIR] [--host 127.0.0.1] [--port 8080] [--quiet]
// Only files inside the root are served; anything else is 404.
import {createServer} from 'node:http';
import {readFileSync, statSync} from 'node:fs';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {gzipSync} from 'node:zlib';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.css': 'text/css; charset=utf-8',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.css']);
// The page and its worker must be asked for again, so a new build is found; the rest is named by them.
const REVALIDATE = new Set(['index.html', 'sw.js', 'manifest.webmanifest']);

export function ParseOptions(argv) {
    const options = {root: 'build/web', host: '127.0.0.1', port: 8080, quiet: false};
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        if (a === '--quiet') options.quiet = true;
        else if (a === '--root' || a === '--host' || a === '--port') {
            if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
            options[a.slice(2)] = a === '--port' ? Number(argv[++i]) : argv[++i];
        } else throw new Error(`unknown option ${a}`);
    }
    if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535)
        throw new Error('--port takes 0 to 65535');
    return options;
}

export function StartServer(options) {
    const root = resolve(options.root);
    const gzipped = new Map(); // path -> {mtimeMs, body}
    const stats = {bytesSent: 0, requests: 0};

    const server = createServer((request, response) => {
        stats.requests++;
        let path;
        try {
            path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        } catch {
            response.writeHead(400).end();
            return;
        }
        if (path.endsWith('/')) path += 'index.html';
        const file = normalize(join(root, path));
        let info;
        if (!(file + sep).startsWith(root + sep) || !(info = statSafe(file)) || !info.isFile()) {
            response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
            return;
        }
        const ext = extname(file);
        const headers = {
            'Content-Type': TYPES[ext] || 'application/octet-stream',
            'Cache-Control': REVALIDATE.has(path.slice(1)) ? 'no-cache' : 'public, max-age=60',
            'X-Content-Type-Options': 'nosniff',
        };
        let body = readFileSync(file);
        if (COMPRESSIBLE.has(ext) && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
            let entry = gzipped.get(file);
            if (!entry || entry.mtimeMs !== info.mtimeMs) gzipped.set(file, entry = {mtimeMs: info.mtimeMs, body: gzipSync(body, {level: 9})});
            body = entry.body;
            headers['Content-Encoding'] = 'gzip';
            headers['Vary'] = 'Accept-Encoding';
        }
        headers['Content-Length'] = body.length;
        stats.bytesSent += body.length;
        response.writeHead(200, headers);
        response.end(request.method === 'HEAD' ? undefined : body);
        if (!options.quiet) console.log(`${request.method} ${path} ${body.length} bytes`);
    });
    return new Promise((ok, fail) => {
        server.once('error', fail);
        server.listen(options.port, options.host, () => ok({server, stats, port: server.address().port}));
    });
}

function statSafe(file) {
    try {
        return statSync(file);
    } catch {
        return null;
    }
}

if (import.meta.url === `file://${process.argv[1]}`) {
    let options;
    try {
        options = ParseOptions(process.argv.slice(2));
    } catch (e) {
        console.error(`serve: ${e.message}\nusage: node tools/web/serve.mjs [--root DIR] [--host H] [--port P] [--quiet]`);
        process.exit(2);
    }
    StartServer(options).then(({port}) => {
        console.log(`Serving ${resolve(options.root)} on http://${options.host}:${port}/ (Ctrl+C stops)`);
    }, (e) => {
        console.error(`serve: ${e.message}`);
        process.exit(1);
    });
}
