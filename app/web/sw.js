// The site for a visit without the network, one build at a time: the build's files are kept
// as one set, fetched together when the worker is installed and kept only when every one came
// and the page is the build's own, so that a visit never mixes two builds. The page's address
// comes from the network first, so that a new build runs at the first visit that reaches it;
// without the network, the last whole build runs. cmake/web_site.mjs writes in the build and
// its files.
const build = '@KAVRON_BUILD@';
const files = ['@KAVRON_FILES@'];
const cacheName = 'kavron-' + build;
const script = 'kavron.' + build + '.js';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // Past the browser's own cache: the set is the server's now.
    const responses = await Promise.all(files.map((file) => fetch(file, { cache: 'no-cache' })));
    const missing = files.filter((file, i) => !responses[i].ok);
    if (missing.length) throw new Error(`build ${build}: ${missing.join(', ')} did not come`);
    // A page of another build (the server changed meanwhile) would run files not kept here.
    const page = await responses[files.indexOf('./')].clone().text();
    if (!page.includes(script)) throw new Error(`build ${build}: the page is another build's`);
    const cache = await caches.open(cacheName);
    await Promise.all(files.map((file, i) => cache.put(file, responses[i])));
    await self.skipWaiting();
  })());
});

// The sets of other builds go once this one is in charge.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name !== cacheName && name.startsWith('kavron-')) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  // A build's own files never change: kept, they need no network.
  const versioned = url.pathname.endsWith('/kavron.' + build + '.js') || url.pathname.endsWith('/kavron.' + build + '.wasm');
  // The file is the key, not the whole address: the parameters choose what runs, and the
  // page is the same for all of them.
  const kept = () => caches.open(cacheName).then((cache) => cache.match(request, { ignoreSearch: true }));
  if (versioned) {
    event.respondWith(kept().then((hit) => hit || fetch(request)));
    return;
  }
  event.respondWith(fetch(request).catch(() => kept().then((hit) => hit || Response.error())));
});
