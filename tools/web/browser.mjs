// A headless Chromium driven over the DevTools protocol on a pipe (no port, no extra packages).
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

export class Browser {
    static async Launch({width = 360, height = 640, scale = 3, extraArgs = []} = {}) {
        const profile = mkdtempSync(join(tmpdir(), 'sudsfire-chromium-'));
        const args = [
            '--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`, '--no-first-run',
            '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
            '--disable-sync', '--mute-audio', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
            '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required',
            `--window-size=${width},${height}`, ...extraArgs,
        ];
        // Chromium's sandbox does not run as root; CI runs as root.
        if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
        const child = spawn(process.env.CHROMIUM || 'chromium', args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
        const browser = new Browser(child, profile);
        await browser.Call('Target.setDiscoverTargets', {discover: true});
        const {targetId} = await browser.Call('Target.createTarget', {url: 'about:blank'});
        const {sessionId} = await browser.Call('Target.attachToTarget', {targetId, flatten: true});
        browser.sessionId = sessionId;
        await browser.Send('Runtime.enable');
        await browser.Send('Log.enable');
        await browser.Send('Page.enable');
        await browser.Send('Network.enable');
        await browser.Send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: scale, mobile: true});
        await browser.Send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
        return browser;
    }

    constructor(child, profile) {
        this.child = child;
        this.profile = profile;
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        this.stderr = '';
        this.exited = new Promise((ok) => child.once('exit', (code) => ok(code)));
        let buffer = Buffer.alloc(0);
        child.stdio[4].on('data', (chunk) => {
            buffer = Buffer.concat([buffer, chunk]);
            let end;
            while ((end = buffer.indexOf(0)) >= 0) {
                const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
                buffer = buffer.subarray(end + 1);
                this.Receive(message);
            }
        });
        child.stderr.on('data', (chunk) => {
            this.stderr = (this.stderr + chunk.toString()).slice(-20000);
        });
        this.exited.then(() => {
            for (const {fail} of this.pending.values()) fail(new Error('chromium exited:\n' + this.stderr));
        });
    }

    Receive(message) {
        if (message.id !== undefined) {
            const waiting = this.pending.get(message.id);
            this.pending.delete(message.id);
            if (!waiting) return;
            if (message.error) waiting.fail(new Error(`${waiting.method}: ${message.error.message}`));
            else waiting.ok(message.result);
            return;
        }
        for (const listener of this.listeners) listener(message.method, message.params || {});
    }

    // A browser-wide call.
    Call(method, params = {}, sessionId = undefined) {
        const id = this.nextId++;
        const message = {id, method, params};
        if (sessionId) message.sessionId = sessionId;
        this.child.stdio[3].write(JSON.stringify(message) + '\0');
        return new Promise((ok, fail) => this.pending.set(id, {ok, fail, method}));
    }

    // A call to the page.
    Send(method, params = {}) {
        return this.Call(method, params, this.sessionId);
    }

    On(listener) {
        this.listeners.push(listener);
    }

    async Evaluate(expression) {
        const result = await this.Send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
        if (result.exceptionDetails) throw new Error(`page: ${result.exceptionDetails.text} in ${expression}`);
        return result.result.value;
    }

    // One finger down and up at CSS pixel (x, y), as a phone's screen reports it.
    async Touch(x, y, holdMs = 60) {
        await this.Send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y, id: 1}]});
        await new Promise((ok) => setTimeout(ok, holdMs));
        await this.Send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    }

    async Close() {
        try {
            await Promise.race([this.Call('Browser.close'), new Promise((ok) => setTimeout(ok, 3000))]);
        } catch {
            // already gone
        }
        this.child.kill('SIGKILL');
        await this.exited;
        // Chromium's helper processes may still be writing the profile for a moment after it exits.
        try {
            rmSync(this.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
        } catch (e) {
            console.warn(`chromium: could not remove ${this.profile}: ${e.message}`);
        }
    }
}
