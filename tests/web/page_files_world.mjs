// A world for page_files.js under node, without a browser: the page's storage, the class server's answers,
// the downloads, the timers and the clock are fakes that a test reads and steers. Every call of the storage
// and every request is one operation, counted from 1; the chosen one fails (storage throws, a request gets
// no answer), once or from then on, as SQLite's I/O-error tests make every call fail in turn.
import fs from "node:fs";
import { pathToFileURL } from "node:url";
import vm from "node:vm";

// Storage that has run out of room, as browsers name it.
class QuotaExceededError extends Error {
  constructor() {
    super("The quota has been exceeded.");
    this.name = "QuotaExceededError";
  }
}

// Which operation fails: `failing` (a number, or null for none), and with `stays` every one after it too. A
// request that fails gets no answer, or with `answer` that status ("cannot save now").
export class Faults {
  constructor(failing = null, stays = false, answer = null) {
    this.failing = failing;
    this.stays = stays;
    this.answer = answer;
    this.count = 0;
  }
  // Counts one operation; true when it is to fail.
  next() {
    ++this.count;
    if (this.failing === null) return false;
    return this.count === this.failing || (this.stays && this.count > this.failing);
  }
}

// The browser's storage for the page's origin: kept across loads of the page, bounded in characters.
export class Storage {
  constructor(entries = {}, quota = Infinity) {
    this.entries = new Map(Object.entries(entries));
    this.quota = quota;
  }
  used(except = null) {
    let size = 0;
    for (const [key, value] of this.entries) if (key !== except) size += key.length + value.length;
    return size;
  }
  // The page's view of it, failing where `faults` says.
  facade(faults) {
    const storage = this;
    const check = () => {
      if (faults.next()) throw new Error("the browser's storage failed");
    };
    return {
      getItem(key) {
        check();
        return storage.entries.has(key) ? storage.entries.get(key) : null;
      },
      setItem(key, value) {
        if (faults.next()) throw new QuotaExceededError();
        if (storage.used(key) + key.length + String(value).length > storage.quota) throw new QuotaExceededError();
        storage.entries.set(key, String(value));
      },
      removeItem(key) {
        check();
        storage.entries.delete(key);
      },
      key(index) {
        check();
        return [...storage.entries.keys()][index] ?? null;
      },
      get length() {
        check();
        return storage.entries.size;
      },
    };
  }
}

// The class server: it keeps every file it confirms, and refuses for good (400) a file that is not a score
// file. An upload waits for the test to deliver its answer, so that a test chooses the order in which answers
// come back. With `answer` set, every upload gets that answer instead, { status, body } with the body's raw
// text (what a proxy or a portal in the way might say), and nothing is kept.
export const kNotAScoreFile = "NOT A SCORE FILE";
export class ClassServer {
  constructor() {
    this.received = [];  // the bytes (as text) of every file confirmed, in order
    this.waiting = [];   // uploads whose answers are not delivered yet
    this.answersLost = false;  // while set, the uploads arrive and are kept, but their answers are lost
    this.answer = null;
  }
  // Answers every waiting upload, in the order they came.
  deliver() {
    const waiting = this.waiting.splice(0);
    for (const upload of waiting) upload();
    return waiting.length;
  }
  holds(text) {
    return this.received.includes(text);
  }
}

function textOf(bytes) {
  return Array.from(bytes, (byte) => String.fromCharCode(byte)).join("");
}

class Element {
  constructor(world, tag) {
    this.world = world;
    this.tag = tag;
    this.children = [];
    this.hidden = false;
    this.textContent = "";
    this.attributes = {};
  }
  append(...children) {
    this.children.push(...children);
  }
  appendChild(child) {
    this.children.push(child);
  }
  replaceChildren(...children) {
    this.children = children;
  }
  remove() {}
  setAttribute(name, value) {
    this.attributes[name] = value;
  }
  addEventListener(type, listener) {
    (this.listeners ??= {})[type] = listener;
  }
  // A link with a `download` name, clicked: the browser saves its blob under that name. Anything else runs
  // its click listener.
  click() {
    if (this.tag === "a" && this.download) this.world.downloads.push({ name: this.download, text: this.world.blobs.get(this.href) });
    else this.listeners?.click?.();
  }
}

// The browser's random source, over every load: each load's ids differ from the last's, as a browser's do.
let randomCalls = 0;

// One load of the page (`source` as pageFilesSource gives it) over `storage`, with a class server when
// `server` is given, or a plain web server. `faults` counts every storage call and request of this load.
export class PageLoad {
  constructor(source, { storage, server = null, faults = new Faults(), plainServer = false }) {
    this.storage = storage;
    this.server = server;
    this.plainServer = plainServer;  // a web server that answers every address with its page, as many do
    this.faults = faults;
    this.downloads = [];
    this.blobs = new Map();
    this.now = 1_000_000;
    this.timers = [];
    this.elements = new Map();
    this.questions = [];       // what the page asked with window.confirm
    this.confirms = false;     // the answer it gets
    this.windowListeners = {};
    this.requests = [];        // every request the page made: its address and options
    const world = this;
    const context = {
      Module: {},
      console,
      JSON,
      Math,
      Map,
      Array,
      Object,
      String,
      Uint8Array,
      Promise,
      TypeError,
      Date: { now: () => world.now },
      location: { protocol: server || plainServer ? "http:" : "file:" },
      localStorage: storage.facade(faults),
      crypto: {
        getRandomValues(array) {
          ++randomCalls;
          for (let index = 0; index < array.length; ++index) array[index] = (index * 37 + randomCalls * 11) & 0xff;
          return array;
        },
      },
      document: {
        getElementById(id) {
          if (!world.elements.has(id)) world.elements.set(id, new Element(world, "div"));
          return world.elements.get(id);
        },
        createElement: (tag) => new Element(world, tag),
        body: new Element(world, "body"),
      },
      window: {
        confirm: (question) => {
          world.questions.push(question);
          return world.confirms;
        },
        addEventListener(type, listener) {
          world.windowListeners[type] = listener;
        },
      },
      URL: {
        createObjectURL(blob) {
          const address = `blob:${world.blobs.size}`;
          world.blobs.set(address, blob.text);
          return address;
        },
        revokeObjectURL() {},
      },
      Blob: class {
        constructor(parts) {
          this.text = parts.map(textOf).join("");
        }
      },
      setTimeout(callback, delay) {
        world.timers.push({ due: world.now + delay, callback });
        return world.timers.length;
      },
      clearTimeout() {},
      fetch: (address, options = {}) => world.request(address, options),
    };
    vm.createContext(context);
    // Named by its file's address, so that a coverage tool (c8) finds the file the code came from.
    // The page's words come before its files, as on the page (no catalogue here: its own English words).
    vm.runInContext(source.words.text, context, { filename: source.words.address });
    vm.runInContext(source.text, context, { filename: source.address });
    this.files = context.Module.pageFiles;
  }

  // A request of the page: the class server's address, a progress note, or an upload.
  request(address, options) {
    this.requests.push({ address, options });
    const json = (status, body) => ({ status, json: async () => body });
    if (this.faults.next()) {
      if (this.faults.answer === null) return Promise.reject(new TypeError("Failed to fetch"));
      return Promise.resolve(json(this.faults.answer, { error: "cannot save now" }));
    }
    if (this.plainServer) {
      return Promise.resolve({ status: 200, json: async () => JSON.parse("<!doctype html>") });
    }
    if (!this.server) return Promise.reject(new TypeError("Failed to fetch"));
    if (address === "api/class") return Promise.resolve(json(200, { classServer: 1 }));
    if (address === "api/progress") return Promise.resolve(json(200, {}));
    const text = textOf(options.body);
    const server = this.server;
    return new Promise((resolve, reject) => {
      server.waiting.push(() => {
        if (server.answer) {
          const { status, body } = server.answer;
          return resolve({ status, json: async () => JSON.parse(body) });
        }
        if (text.startsWith(kNotAScoreFile)) return resolve(json(400, { error: "not a score file" }));
        server.received.push(text);
        if (server.answersLost) reject(new TypeError("the connection dropped"));
        else resolve(json(200, { saved: text.slice(0, text.indexOf(" ")) }));
      });
    });
  }

  element(id) {
    return this.elements.get(id);
  }

  statusLine() {
    return this.elements.has("status-line") ? this.elements.get("status-line").textContent : "";
  }

  // Lets every promise of the page settle.
  async settle() {
    for (let round = 0; round < 20; ++round) await new Promise((resolve) => setImmediate(resolve));
  }

  // Moves the clock on, running each timer as it comes due, with the server's answers delivered after each.
  async advance(milliseconds) {
    const end = this.now + milliseconds;
    for (;;) {
      await this.settle();
      while (this.server && this.server.deliver() > 0) await this.settle();
      const due = this.timers.filter((timer) => timer.due <= end).sort((a, b) => a.due - b.due)[0];
      if (!due) break;
      this.timers.splice(this.timers.indexOf(due), 1);
      this.now = Math.max(this.now, due.due);
      due.callback();
    }
    this.now = end;
  }
}

// page_files.js: its text, and the address of its file.
const scriptAt = (path) => ({ text: fs.readFileSync(path, "utf8"), address: pathToFileURL(path).href });
// page_files.js at `path`, with the page's words (page_words.js) beside it.
export const pageFilesSource = (path) => ({ ...scriptAt(path), words: scriptAt(path.replace(/[^/]*$/, "page_words.js")) });

// A score file's bytes: its name first, as a real one begins.
export function scoreBytes(text) {
  return Uint8Array.from(text, (character) => character.charCodeAt(0));
}
