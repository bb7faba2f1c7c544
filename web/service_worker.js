// The page's service worker: after one visit over http it serves the whole
// site from its cache, so the page works with no network.  The build step
// writes the site's files and a build number made from their contents into
// the two lines below; a new build changes this script, the browser installs
// it on the next visit, and it takes the new files in place of the old ones.
const Build = '@BUILD@';
const Files = ['@FILES@'];

const CacheName = `console-site-${Build}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CacheName);
    // Past the browser's HTTP cache, so that a new build's files come in whole.
    await cache.addAll(Files.map((file) => new Request(file, {cache: 'reload'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== CacheName && name.startsWith('console-site-')) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The site's files from the cache (the page's address with its query is the
// page); anything else, or a file the cache lacks, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CacheName);
    const cached = await cache.match(request, {ignoreSearch: request.mode === 'navigate'});
    return cached || fetch(request);
  })());
});
