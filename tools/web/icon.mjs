// The home-screen icon, drawn here so the repository holds no binary pictures: white foam bubbles on the
// loading screen's navy, with an orange drop. PNG, RGBA, drawn at 4x4 samples a pixel.
import {deflateSync} from 'node:zlib';

const NAVY = [20, 42, 69];
const WHITE = [255, 255, 255];
const ORANGE = [255, 138, 38];
const RIM = [190, 216, 245];

function Crc32(bytes) {
    let c = ~0;
    for (const b of bytes) {
        c ^= b;
        for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
    return ~c >>> 0;
}

function Chunk(type, data) {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(Crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
}

// Shapes in a unit square (0..1, y down), front to back.
function Colour(x, y, maskable) {
    const bubbles = [[0.42, 0.5, 0.2], [0.62, 0.42, 0.15], [0.6, 0.64, 0.12], [0.3, 0.33, 0.08]];
    const inset = maskable ? 0.1 : 0; // a maskable icon keeps its picture inside the middle 80%
    const u = inset + x * (1 - 2 * inset), v = inset + y * (1 - 2 * inset);
    for (const [cx, cy, r] of bubbles) {
        const d = Math.sqrt((u - cx) ** 2 + (v - cy) ** 2);
        if (d <= r) return d > r - 0.02 ? RIM : WHITE;
    }
    if ((u - 0.74) ** 2 + (v - 0.24) ** 2 <= 0.06 ** 2) return ORANGE;
    if (maskable) return NAVY;
    // Rounded square with a corner radius of a fifth.
    const r = 0.2, dx = Math.max(0, Math.abs(x - 0.5) - (0.5 - r)), dy = Math.max(0, Math.abs(y - 0.5) - (0.5 - r));
    return dx * dx + dy * dy <= r * r ? NAVY : null;
}

export function IconPng(size, maskable) {
    const S = 4;
    const rows = Buffer.alloc(size * (size * 4 + 1));
    for (let py = 0; py < size; ++py) {
        rows[py * (size * 4 + 1)] = 0;
        for (let px = 0; px < size; ++px) {
            let r = 0, g = 0, b = 0, a = 0;
            for (let sy = 0; sy < S; ++sy)
                for (let sx = 0; sx < S; ++sx) {
                    const c = Colour((px + (sx + 0.5) / S) / size, (py + (sy + 0.5) / S) / size, maskable);
                    if (!c) continue;
                    r += c[0], g += c[1], b += c[2], a += 1;
                }
            const o = py * (size * 4 + 1) + 1 + px * 4;
            if (a > 0) rows[o] = r / a, rows[o + 1] = g / a, rows[o + 2] = b / a;
            rows[o + 3] = Math.round((255 * a) / (S * S));
        }
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(size, 0);
    header.writeUInt32BE(size, 4);
    header[8] = 8, header[9] = 6, header[10] = 0, header[11] = 0, header[12] = 0;
    return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), Chunk('IHDR', header),
                          Chunk('IDAT', deflateSync(rows, {level: 9})), Chunk('IEND', Buffer.alloc(0))]);
}
