// The web game in headless Chromium, as a phone plays it: the bot plays level 1 with real touches
// (it asks the page for each tap, and the tap is sent as a touch screen event), the level must be cleared
// with nothing logged as an error, and a reload must find the save (level 2 on the menu).
// Usage: node tools/web/test.mjs [--root build/web] [--levels 1] [--timeout 300]
// Prints what it measured (transfer size, first frame, game and wall time) and exits 1 on a failure.
import {Browser} from './browser.mjs';
import {StartServer} from './serve.mjs';

function Options(argv) {
    const o = {root: 'build/web', levels: '1', timeout: 300};
    for (let i = 0; i < argv.length; i += 2) {
        const key = argv[i].replace(/^--/, '');
        if (!(key in o) || i + 1 >= argv.length) {
            console.error('usage: node tools/web/test.mjs [--root DIR] [--levels A-B] [--timeout SECONDS]');
            process.exit(2);
        }
        o[key] = key === 'timeout' ? Number(argv[i + 1]) : argv[i + 1];
    }
    return o;
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

class PageLog {
    constructor(browser) {
        this.lines = [];
        this.errors = [];
        browser.On((method, p) => {
            if (method === 'Runtime.consoleAPICalled') {
                const text = p.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
                this.lines.push(text);
                if (process.env.WEB_TEST_VERBOSE) console.log('page: ' + text);
                if (p.type === 'error' || p.type === 'assert') this.errors.push(text);
            } else if (method === 'Runtime.exceptionThrown') {
                const d = p.exceptionDetails;
                this.errors.push('exception: ' + (d.exception && d.exception.description ? d.exception.description : d.text));
            } else if (method === 'Log.entryAdded' && p.entry.level === 'error') {
                this.errors.push(`${p.entry.source}: ${p.entry.text}${p.entry.url ? ' (' + p.entry.url + ')' : ''}`);
            }
        });
    }

    Has(pattern) {
        return this.lines.some((l) => pattern.test(l));
    }
}

async function WaitFor(what, seconds, test) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
        const value = await test();
        if (value) return value;
        await sleep(20);
    }
    throw new Error(`timed out after ${seconds} s waiting for ${what}`);
}

// Hands the taps the bot asks for to the touch screen, until `done` says stop.
async function RelayTouches(browser, done) {
    let touches = 0;
    while (!(await done())) {
        const requested = await browser.Evaluate('window.SudsfireShell ? SudsfireShell.TakeRequestedTouches() : []');
        for (const t of requested) {
            await browser.Touch(t.x, t.y);
            touches++;
        }
        await sleep(15);
    }
    return touches;
}

async function Main() {
    const o = Options(process.argv.slice(2));
    const {server, stats, port} = await StartServer({root: o.root, host: '127.0.0.1', port: 0, quiet: true});
    const base = `http://127.0.0.1:${port}/`;
    const browser = await Browser.Launch();
    const log = new PageLog(browser);
    const failures = [];
    try {
        // 1. A first visit: the bot plays through touch.
        const data = 'data=' + encodeURIComponent('/libsdl/web-test/');
        const botUrl = `${base}?${data}&arg=--bot&arg=--levels&arg=${encodeURIComponent(o.levels)}&arg=--seed&arg=1&arg=--bot-touch`;
        const started = Date.now();
        await browser.Send('Page.navigate', {url: botUrl});
        await WaitFor('the game to start', 60, () => browser.Evaluate('!!(window.SudsfireShell && SudsfireShell.loaded)'));
        const bytesAtStart = stats.bytesSent;
        const firstFrameMs = await WaitFor('the first frame', 60, () => browser.Evaluate('SudsfireShell.firstFrameMs'));
        const finished = () => log.Has(/^State hash: /) || log.errors.length > 0 ||
                               browser.Evaluate('SudsfireShell.exitCode !== null');
        const touches = await Promise.race([
            RelayTouches(browser, async () => (await finished()) === true),
            sleep(o.timeout * 1000).then(() => {
                throw new Error(`the bot did not finish within ${o.timeout} s`);
            }),
        ]);
        const wallSeconds = (Date.now() - started) / 1000;
        const levelLines = log.lines.filter((l) => /^level \d+: /.test(l));
        for (const line of levelLines) console.log('web test: ' + line);
        if (!levelLines.length || levelLines.some((l) => !/: cleared,/.test(l)))
            failures.push('the bot did not clear ' + o.levels + ': ' + (levelLines.join('; ') || 'no level line'));
        const hash = log.lines.find((l) => /^State hash: /.test(l));
        console.log(`web test: ${touches} touches sent; ${hash || 'no state hash'}`);
        console.log(`web test: transferred ${(bytesAtStart / 1048576).toFixed(2)} MiB compressed before start; ` +
                    `first frame ${(firstFrameMs / 1000).toFixed(2)} s after navigation; bot run ${wallSeconds.toFixed(1)} s wall`);

        // The last save is copied into IndexedDB asynchronously; a reload before that copy ends would lose it.
        await sleep(300);
        await WaitFor('the save to reach IndexedDB', 30, () => browser.Evaluate(
            '!window.Module || !Module.sudsfireStorage || !(Module.sudsfireStorage.busy || Module.sudsfireStorage.again)'));

        // 2. A reload, as a player coming back: the save must be found.
        log.lines.length = 0;
        await browser.Send('Page.navigate', {url: `${base}?${data}`});
        const nextLevel = Number(String(o.levels).split('-').pop()) + 1;
        const menu = new RegExp(`level ${nextLevel} on the main menu`);
        try {
            await WaitFor(`"level ${nextLevel} on the main menu" after the reload`, 60, () => log.Has(menu));
            console.log(`web test: after the reload the menu shows level ${nextLevel}`);
        } catch (e) {
            const shown = log.lines.find((l) => /on the main menu/.test(l));
            failures.push(e.message + (shown ? ` (saw "${shown}")` : ''));
        }
        const shot = await browser.Send('Page.captureScreenshot', {format: 'png'});
        if (process.env.WEB_TEST_SCREENSHOT)
            (await import('node:fs')).writeFileSync(process.env.WEB_TEST_SCREENSHOT, Buffer.from(shot.data, 'base64'));
    } catch (e) {
        failures.push(e.message);
    } finally {
        await browser.Close();
        server.closeAllConnections();
        server.close();
    }
    for (const e of log.errors) failures.push('the page logged: ' + e);
    if (failures.length) {
        for (const f of failures) console.error('web test: FAILED: ' + f);
        const tail = log.lines.slice(-30).join('\n');
        if (tail) console.error('web test: last page lines:\n' + tail);
        console.log('web test: failed');
        process.exit(1);
    }
    console.log('web test: passed');
    // Nothing of the page may keep the process waiting once the verdict is out.
    process.exit(0);
}

Main().catch((e) => {
    console.error('web test: ' + e.stack);
    process.exit(1);
});
