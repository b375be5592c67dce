// The page around the game: loading bar, WebGL2 check, canvas size, notch insets, touch, offline start.
// Everything the wasm asks of the page goes through `Module` and `SudsfireShell` below.
'use strict';

(function () {
    // A 3x phone would otherwise draw 1620 x 2880 with MSAA; two device pixels per CSS pixel, and no more
    // than a 1080 x 1920 screen's worth of pixels, keep it sharp and affordable.
    const MAX_PIXEL_RATIO = 2;
    const MAX_PIXELS = 1080 * 1920;

    const canvas = document.getElementById('canvas');
    const overlay = document.getElementById('overlay');
    const fill = document.getElementById('fill');
    const statusLine = document.getElementById('status');
    const message = document.getElementById('message');
    const toast = document.getElementById('toast');
    const safeAreaProbe = document.getElementById('safe-area');

    const realPixelRatio = Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio') ||
                           Object.getOwnPropertyDescriptor(window, 'devicePixelRatio');
    function DevicePixelRatio() {
        return realPixelRatio && realPixelRatio.get ? realPixelRatio.get.call(window) : 1;
    }
    function CappedPixelRatio() {
        const rect = canvas.getBoundingClientRect();
        const cssPixels = Math.max(1, rect.width * rect.height);
        return Math.max(1, Math.min(DevicePixelRatio(), MAX_PIXEL_RATIO, Math.sqrt(MAX_PIXELS / cssPixels)));
    }
    // SDL sizes the canvas from the CSS size times this ratio, on start and on every resize.
    Object.defineProperty(window, 'devicePixelRatio', {get: CappedPixelRatio, configurable: true});

    function ShowMessage(text) {
        overlay.classList.remove('hidden');
        document.getElementById('bar').style.display = 'none';
        statusLine.textContent = '';
        message.textContent = text;
        message.classList.add('shown');
    }

    let toastTimer = 0;
    function ShowToast(text, seconds) {
        toast.textContent = text;
        toast.classList.add('shown');
        clearTimeout(toastTimer);
        toastTimer = setTimeout(() => toast.classList.remove('shown'), (seconds || 5) * 1000);
    }

    function HasWebGL2() {
        try {
            const probe = document.createElement('canvas');
            return !!(window.WebGL2RenderingContext && probe.getContext('webgl2'));
        } catch (e) {
            return false;
        }
    }

    // `?arg=--levels&arg=1-3` becomes the game's command line, for testing builds on a phone.
    const query = new URLSearchParams(location.search);
    function ArgumentsFromQuery() {
        return query.getAll('arg');
    }
    // `?data=/libsdl/test/` plays in another data folder (under /libsdl it is kept in IndexedDB too), so a
    // test or a bot run never touches the player's own save.
    function DataFolderFromQuery() {
        const folder = query.get('data');
        return folder && folder.startsWith('/') ? folder : null;
    }

    // Taps the game asks the page to make as real touches (a test harness picks them up).
    const requestedTouches = [];

    // The game's notch insets: CSS pixels of env(safe-area-inset-*), turned into canvas pixels on request.
    function SafeAreaInsets() {
        const style = getComputedStyle(safeAreaProbe);
        const rect = canvas.getBoundingClientRect();
        const scale = rect.width > 0 ? canvas.width / rect.width : 1;
        // Only the part of an inset that reaches into the canvas covers the game.
        const top = Math.max(0, parseFloat(style.paddingTop) - rect.top);
        const bottom = Math.max(0, parseFloat(style.paddingBottom) - (window.innerHeight - rect.bottom));
        const left = Math.max(0, parseFloat(style.paddingLeft) - rect.left);
        const right = Math.max(0, parseFloat(style.paddingRight) - (window.innerWidth - rect.right));
        return {top: top * scale, right: right * scale, bottom: bottom * scale, left: left * scale};
    }

    window.SudsfireShell = {
        SafeAreaInsets,
        ShowToast,
        ShowMessage,
        // Screen pixels from the bottom left of the drawable, as the game counts them.
        RequestTouch(x, y, width, height) {
            const rect = canvas.getBoundingClientRect();
            requestedTouches.push({
                x: rect.left + (x / Math.max(1, width)) * rect.width,
                y: rect.top + (1 - y / Math.max(1, height)) * rect.height,
            });
        },
        TakeRequestedTouches() {
            return requestedTouches.splice(0, requestedTouches.length);
        },
        // The game calls this once its first frame is drawn; the time is from the start of navigation.
        FirstFrame() {
            if (window.SudsfireShell.firstFrameMs === null) window.SudsfireShell.firstFrameMs = performance.now();
        },
        firstFrameMs: null,
        loaded: false,
        exitCode: null,
    };

    if (!HasWebGL2()) {
        ShowMessage('Sudsfire needs WebGL 2, which this browser does not offer or has switched off. ' +
                    'Try an up-to-date Chrome, Firefox or Safari, or turn on hardware acceleration.');
        window.Module = {noInitialRun: true, preRun: [], postRun: [], canvas, print() {}, printErr() {}};
        return;
    }

    // The browser would otherwise scroll, zoom or send a second, emulated mouse click for each touch.
    for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
        canvas.addEventListener(type, (e) => e.preventDefault(), {passive: false});
    document.addEventListener('gesturestart', (e) => e.preventDefault());

    let totalDependencies = 0;
    window.Module = {
        canvas,
        arguments: ArgumentsFromQuery(),
        print: (text) => console.log(text),
        // The game logs everything to stderr, errors and warnings with a prefix.
        printErr(text) {
            if (text.startsWith('error: ')) console.error(text);
            else if (text.startsWith('warning: ')) console.warn(text);
            else console.log(text);
        },
        setStatus(text) {
            // "Downloading data... (1234/5678)" while the data file arrives.
            const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
            if (m) fill.style.width = Math.min(100, (100 * Number(m[1])) / Math.max(1, Number(m[2]))) + '%';
            if (text) statusLine.textContent = text.replace(/\s*\(.*\)\s*$/, '');
        },
        monitorRunDependencies(left) {
            totalDependencies = Math.max(totalDependencies, left);
            if (left === 0) statusLine.textContent = 'Starting…';
        },
        onRuntimeInitialized() {
            fill.style.width = '100%';
            window.SudsfireShell.loaded = true;
            overlay.classList.add('hidden');
        },
        onAbort(what) {
            ShowMessage('Sudsfire stopped: ' + what + '. Reload the page to play again; your progress is kept.');
        },
        onExit(code) {
            window.SudsfireShell.exitCode = code;
        },
        preRun: [
            () => {
                const folder = DataFolderFromQuery();
                if (folder) ENV.SUDSFIRE_DATA_DIR = folder;
            },
        ],
        postRun: [],
    };

    window.addEventListener('error', (e) => {
        if (!window.SudsfireShell.loaded) ShowMessage('Sudsfire could not start: ' + e.message);
    });

    // Offline start after the first visit. A page served from a plain file or an insecure origin has none.
    if ('serviceWorker' in navigator && window.isSecureContext)
        window.addEventListener('load', () => {
            navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker: ' + e.message));
        });
})();
