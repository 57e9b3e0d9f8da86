// The offline copy of the site. Each build's files live in one cache whose name carries the
// build's content hash (filled in by web/tools/build_site.py). A worker answers only from its
// own cache, so a page runs one build whole; a new build's worker fills its cache beside the old
// one, waits until the page lets it in, and then drops every older cache.
const CACHE = "__CACHE_NAME__";
const FILES = __FILES__;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
    keys.filter((key) => key.startsWith("towertide-") && key !== CACHE).map((key) => caches.delete(key)))));
});

self.addEventListener("message", (event) => {
  if (event.data === "activate") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    // Every page address (?seed=1, ?level=3 ...) is the one page.
    const hit = request.mode === "navigate"
      ? await cache.match("index.html")
      : await cache.match(request, { ignoreSearch: true });
    return hit || fetch(request);
  }));
});
