// Keeps the game playable offline after the first visit. The build writes the version, a digest of every
// file below, so a new build replaces the whole cache at once and never mixes old code with new data.
'use strict';

const VERSION = '__BUILD_VERSION__';
const CACHE = 'sudsfire-' + VERSION;
const FILES = __BUILD_FILES__;

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(
        caches.keys()
            .then((keys) => Promise.all(keys.filter((k) => k.startsWith('sudsfire-') && k !== CACHE)
                                            .map((k) => caches.delete(k))))
            .then(() => self.clients.claim()));
});

// The page's own files come from the cache; with a query string (test and bot runs) the same file is meant.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(
        caches.open(CACHE)
            .then((cache) => cache.match(request, {ignoreSearch: true}))
            .then((hit) => hit || fetch(request)));
});
