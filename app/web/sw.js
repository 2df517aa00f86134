// The site's files for a visit without the network: kept in a cache when the worker is
// installed and each time they are fetched; the network first, so that a new site is used
// as soon as it is there, the cache when there is no network.
const cacheName = 'kavron-site';
const files = ['./', 'index.html', 'kavron.js', 'kavron.wasm', 'manifest.webmanifest', 'icon-192.png',
  'icon-512.png', 'NOTICE.txt', 'GPL-2.0.txt'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  // The page's address parameters choose what runs; its files are the same for all.
  url.search = '';
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(cacheName).then((cache) => cache.put(url, copy));
    }
    return response;
  }, () => caches.open(cacheName).then((cache) => cache.match(url)).then((hit) => hit || Response.error())));
});
