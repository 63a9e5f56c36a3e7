// The page when its server cannot be reached, and on a Chromebook's or a tablet's shelf: served over http or
// https, it names its web app manifest (so that the browser offers to install it) and has the service worker
// (service_worker.js) keep the lesson's files, so that a reopened tab opens while the Wi-Fi is down or the
// class server is stopped. Saves made meanwhile wait in the kept list as always. A page opened from a folder
// stays as it is. Browsers give a service worker only to a secure page: https, or this machine's own address.
(function () {
  "use strict";
  if (location.protocol !== "http:" && location.protocol !== "https:") return;
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "manifest.webmanifest";
  document.head.appendChild(manifest);
  if (!("serviceWorker" in navigator)) return;
  // Once the page has loaded, so that the worker's own fetches never delay the lesson's first frame.
  const register = () => navigator.serviceWorker.register("service_worker.js").catch(() => {});
  if (document.readyState === "complete") register();
  else window.addEventListener("load", register);
})();
