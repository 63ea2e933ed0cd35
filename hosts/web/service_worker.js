// Keeps the page's files for a visit without network, one build at a time: the cache is
// named after the build's files (a hash of their contents, written in here when the page
// is built by hosts/web/make_service_worker.cmake), so a new build is a new service worker
// that fills a cache of its own and then removes the old one. It never touches the page's
// localStorage, where the scores and options are.
'use strict';
const BUILD = '@TREVLO3_BUILD@';
const CACHE = 'trevlo3-' + BUILD;
const FILES = ['./', 'index.html', 'page.js', 'trevlo3.js', 'trevlo3.wasm', 'manifest.webmanifest',
  'icon-16.png', 'icon-24.png', 'icon-32.png', 'icon-48.png', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  // Fetched past the browser's HTTP cache: every file of this build, or none.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('trevlo3-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The build's own files from its cache, the rest from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
