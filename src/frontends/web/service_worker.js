// The lesson's files kept in the browser, so that the page opens while its server cannot be reached (the
// Wi-Fi dropped, the class server stopped), with the class server's last answer to "api/class", so that the
// page still knows where its saves go and keeps them until they can be sent. The network comes first, so a
// new lesson is seen at once; the kept copy answers when the network fails, or is slow to answer.
"use strict";

const kCache = "manyfold-lesson";
const kLessonFiles = ["index.html", "manyfold.js", "manyfold.wasm", "manifest.webmanifest", "icon-192.png",
                      "icon-512.png"];
// Fetched only by a lesson that speaks, and kept once it was.
const kFilesWhenFetched = ["manyfold-speech.bin"];
const kClassAnswer = "api/class";
const kNetworkWaitMs = 4000;

// The class server's answer is kept at once too, since the page asked for it before the worker was there; a
// plain web server has none to keep.
async function keepLesson() {
  const cache = await caches.open(kCache);
  const classAnswer = fetch(kClassAnswer, { cache: "no-store" })
    .then((answer) => (answer.ok ? cache.put(kClassAnswer, answer) : undefined))
    .catch(() => {});
  await Promise.all([cache.addAll(kLessonFiles), classAnswer]);
}

self.addEventListener("install", (event) => event.waitUntil(keepLesson().then(() => self.skipWaiting())));

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

// The kept name that answers a request: a lesson file's own, the page itself for its folder's address (with
// any settings after "?"), the class server's answer; null for everything else, which goes to the network.
// The spoken words' bundle is large and wanted only where the lesson speaks: kept when a page fetched it.
function keptName(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  if (name === "") return "index.html";
  return kLessonFiles.includes(name) || kFilesWhenFetched.includes(name) || name === kClassAnswer ? name : null;
}

async function fromNetworkElseKept(request, name) {
  const cache = await caches.open(kCache);
  const network = fetch(request).then((answer) => {
    if (answer.ok) cache.put(name, answer.clone());
    return answer;
  });
  const slow = new Promise((resolve) => setTimeout(resolve, kNetworkWaitMs, null));
  const first = await Promise.race([network.catch(() => null), slow]);
  if (first !== null) return first;
  const kept = await cache.match(name);
  return kept || network;
}

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const name = keptName(new URL(event.request.url));
  if (name !== null) event.respondWith(fromNetworkElseKept(event.request, name));
});
