// Finishes build/web after the link: the page shell, the web manifest, the icons and the service worker
// with a version made from every file it caches. Usage: node tools/web/package.mjs SOURCE_WEB_DIR OUT_DIR
import {createHash} from 'node:crypto';
import {copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {IconPng} from './icon.mjs';

const [source, out] = process.argv.slice(2);
if (!source || !out) {
    console.error('usage: node tools/web/package.mjs SOURCE_WEB_DIR OUT_DIR');
    process.exit(2);
}
for (const built of ['sudsfire.js', 'sudsfire.wasm', 'sudsfire.data']) {
    if (!existsSync(join(out, built))) {
        console.error(`web package: ${join(out, built)} is missing; link the game first (make web)`);
        process.exit(1);
    }
}

for (const file of ['index.html', 'shell.js', 'manifest.webmanifest']) copyFileSync(join(source, file), join(out, file));

mkdirSync(join(out, 'icons'), {recursive: true});
const icons = [
    ['icon-180.png', 180, false],
    ['icon-192.png', 192, false],
    ['icon-512.png', 512, false],
    ['icon-maskable-512.png', 512, true],
];
for (const [name, size, maskable] of icons) writeFileSync(join(out, 'icons', name), IconPng(size, maskable));

const cached = ['./', 'index.html', 'shell.js', 'sudsfire.js', 'sudsfire.wasm', 'sudsfire.data', 'manifest.webmanifest',
                ...icons.map(([name]) => 'icons/' + name)];
const digest = createHash('sha256');
for (const file of cached.slice(1)) digest.update(file).update(readFileSync(join(out, file)));
const version = digest.digest('hex').slice(0, 16);
const worker = readFileSync(join(source, 'sw.js'), 'utf8')
                   .replace('__BUILD_VERSION__', version)
                   .replace('__BUILD_FILES__', JSON.stringify(cached));
writeFileSync(join(out, 'sw.js'), worker);
console.log(`web package: ${out} (version ${version})`);
