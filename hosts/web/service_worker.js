// Keeps the page's files for a visit without network, one build at a time: the cache is
// named after the build's files (a hash of their contents, written in here with each
// file's own hash when the page is built by hosts/web/make_service_worker.cmake), so a new
// build is a new service worker that fills a cache of its own and then removes the old
// one. It never touches the page's localStorage, where the scores and options are.
'use strict';
const BUILD = '@TREVLO3_BUILD@';
const CACHE = 'trevlo3-' + BUILD;
const FILES = { @TREVLO3_FILES@ };

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The page registers this worker once it has loaded, so the files it brought are in the
// browser's HTTP cache: each is taken from there when it is this build's own, and fetched
// past that cache only when it is not (a file of another build, or one the page did not
// load): the first visit downloads each file once.
async function thisBuilds(file) {
  const url = file === 'index.html' ? './' : file; // as a visit names it
  for (const mode of ['force-cache', 'reload']) {
    const response = await fetch(new Request(url, { cache: mode }));
    if (!response.ok) continue;
    const body = await response.arrayBuffer();
    if (await sha256(body) === FILES[file]) return new Response(body, { headers: response.headers });
  }
  throw new Error(`${file} is not this build's`);
}

// Every file of this build, or none.
async function keepBuild() {
  const kept = await Promise.all(Object.keys(FILES).map(async (file) => [file, await thisBuilds(file)]));
  const cache = await caches.open(CACHE);
  for (const [file, response] of kept) {
    if (file === 'index.html') await cache.put('./', response.clone());
    await cache.put(file, response);
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepBuild().then(() => self.skipWaiting()));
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
