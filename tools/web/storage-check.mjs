// The page's storage in headless Chromium, as a player meets it: the consent choice survives a reload, coins
// earned in the store are saved to IndexedDB the moment the page is hidden (the phone's focus loss), and a
// browser without IndexedDB tells the player their progress cannot be kept.
// Usage: node tools/web/storage-check.mjs [build/web]. Taps at CSS pixels of a 360 x 640 phone.
import {Browser} from './browser.mjs';
import {StartServer} from './serve.mjs';

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const ACCEPT = [180, 425];
const STORE = [315, 281];
const GET_COINS = [180, 562];
const GET_REWARD = [180, 525];

const {server, port} = await StartServer({root: process.argv[2] || 'build/web', host: '127.0.0.1', port: 0, quiet: true});
const base = `http://127.0.0.1:${port}/`;
const browser = await Browser.Launch();
const lines = [];
browser.On((method, p) => {
    if (method === 'Runtime.consoleAPICalled') lines.push(p.args.map((a) => a.value ?? a.description).join(' '));
});
const storedFiles = () => browser.Evaluate(`new Promise((ok) => {
    const open = indexedDB.open('/libsdl');
    open.onsuccess = () => {
        const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
        keys.onsuccess = () => ok(keys.result.map((k) => k.replace(/^.*\\//, '')));
    };
    open.onerror = () => ok([]);
})`);
async function WaitForLine(pattern, seconds) {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100))
        if (lines.some((l) => pattern.test(l))) return;
    throw new Error(`timed out after ${seconds} s waiting for ${pattern}`);
}
// The pages animate in; SwiftShader on a busy machine is slow, so every step gets time to settle.
const STEP_MS = Number(process.env.STORAGE_CHECK_STEP_MS || 4000);
const failures = [];
const check = (ok, what) => { console.log(`storage check: ${ok ? 'ok' : 'FAILED'}: ${what}`); if (!ok) failures.push(what); };
try {
    await browser.Send('Page.navigate', {url: base});
    await WaitForLine(/^Scene 'Loading' is active/, 60);
    await sleep(STEP_MS);
    await browser.Touch(...ACCEPT);
    // The game scene loads behind the consent panel.
    await WaitForLine(/level 1 on the main menu/, 60);
    await sleep(STEP_MS);
    check((await storedFiles()).includes('preferences.json'), 'the consent choice is in IndexedDB');

    for (const at of [STORE, GET_COINS, GET_REWARD]) {
        await browser.Touch(...at);
        await sleep(STEP_MS);
    }
    // The coins fly to the counter before they are credited.
    await sleep(STEP_MS);
    check(!(await storedFiles()).includes('save'), 'nothing saved before the page is hidden');
    lines.length = 0;
    await browser.Evaluate(`Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
        document.dispatchEvent(new Event('visibilitychange')); true`);
    await sleep(500);
    check(lines.includes('[Save Controller]: Game is saved!'), 'hiding the page saves at once');
    let stored = false;
    for (let i = 0; i < 50 && !stored; ++i, await sleep(100)) stored = (await storedFiles()).includes('save');
    check(stored, 'the save reaches IndexedDB within 5 s of hiding');

    await browser.Send('Page.addScriptToEvaluateOnNewDocument', {source: "Object.defineProperty(window, 'indexedDB', {value: undefined});"});
    await browser.Send('Page.navigate', {url: base});
    await sleep(6000);
    const toast = await browser.Evaluate("document.getElementById('toast').textContent");
    check(/progress cannot be kept/.test(toast), `without IndexedDB the page says so ("${toast}")`);
} catch (e) {
    failures.push(e.message);
} finally {
    await browser.Close().catch(() => {});
    server.close();
}
process.exit(failures.length ? 1 : 0);
