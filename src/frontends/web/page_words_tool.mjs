// The page's own words for the translators and back: the texts the page's scripts mark with words("..."), the
// C++ side with translatable("..."), and the elements of index.html marked data-words (their text) or data-label-words (their aria-label), found
// here because xgettext reads neither; and the catalogues of po/ cut down to those texts, as a script that
// comes before the page's own (page_words.js picks the reader's language from it).
//   node page_words_tool.mjs template OUT.pot SOURCE...             the page's texts as a .pot
//   node page_words_tool.mjs catalogue OUT.js SOURCE... -- LANG.po...  the catalogues as OUT.js
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

// An HTML text as the page reads it: its character references resolved, its spaces and line breaks one space.
function htmlText(text) {
  const named = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0" };
  return text.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, (whole, name) => {
    if (name.startsWith("#x") || name.startsWith("#X")) return String.fromCodePoint(parseInt(name.slice(2), 16));
    if (name.startsWith("#")) return String.fromCodePoint(parseInt(name.slice(1), 10));
    return named[name.toLowerCase()] ?? whole;
  }).replace(/\s+/g, " ").trim();
}

function textsOfPage(html) {
  const texts = [];
  for (const [, content] of html.matchAll(/<\w+[^>]*\sdata-words(?=[\s>])[^>]*>([^<]*)</g)) {
    texts.push(htmlText(content));
  }
  for (const [tag] of html.matchAll(/<\w+[^>]*\sdata-label-words(?=[\s>])[^>]*>/g)) {
    const label = tag.match(/\saria-label="([^"]*)"/);
    if (!label) throw new Error(`data-label-words without an aria-label: ${tag}`);
    texts.push(htmlText(label[1]));
  }
  return texts;
}

// words("...") in a page script; translatable("...") in the C++ side, for a text it hands the page to show.
function textsOfScript(script, marker) {
  const calls = new RegExp(`\\b${marker}\\(\\s*("(?:[^"\\\\\\n]|\\\\.)*")\\s*[,)]`, "g");
  return [...script.matchAll(calls)].map(([, literal]) => JSON.parse(literal));
}

function pageTexts(sources) {
  const texts = new Set();
  for (const source of sources) {
    const content = readFileSync(source, "utf8");
    const kind = path.extname(source);
    const found = kind === ".html" ? textsOfPage(content) : textsOfScript(content, kind === ".cpp" ? "translatable" : "words");
    found.forEach((text) => texts.add(text));
  }
  return [...texts];
}

// A string as a .po file writes it.
const poString = (text) => `"${text.replace(/\\/g, "\\\\").replace(/"/g, '\\"').replace(/\n/g, "\\n").replace(/\t/g, "\\t")}"`;

function template(sources) {
  const header = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Content-Transfer-Encoding: 8bit\\n"\n';
  return header + pageTexts(sources).map((text) => `\nmsgid ${poString(text)}\nmsgstr ""\n`).join("");
}

// A .po file's translations, without the fuzzy and the untranslated ones.
function translations(po) {
  const entries = {};
  let fuzzy = false, field = null, id = "", text = "";
  const unquoted = (quoted) => JSON.parse(quoted);
  const finish = () => {
    if (id !== "" && text !== "" && !fuzzy) entries[id] = text;
    fuzzy = false, field = null, id = "", text = "";
  };
  for (const line of readFileSync(po, "utf8").split("\n")) {
    if (line.startsWith("#,") && line.includes("fuzzy")) fuzzy = true;
    else if (line.startsWith("msgid ")) (field = "id"), (id = unquoted(line.slice(6)));
    else if (line.startsWith("msgstr ")) (field = "str"), (text = unquoted(line.slice(7)));
    else if (line.startsWith('"') && field === "id") id += unquoted(line);
    else if (line.startsWith('"') && field === "str") text += unquoted(line);
    else if (line.trim() === "") finish();
  }
  finish();
  return entries;
}

function catalogue(output, sources, pos) {
  const wanted = pageTexts(sources);
  const catalogues = {};
  for (const po of pos) {
    const all = translations(po);
    const language = path.basename(po, ".po");
    catalogues[language] = Object.fromEntries(wanted.filter((text) => all[text]).map((text) => [text, all[text]]));
  }
  writeFileSync(output, `// Made from po/ by page_words_tool.mjs: the page's own words in each language.\n` +
                        `Module.pageCatalogues = ${JSON.stringify(catalogues, null, 1)};\n`);
}

const [mode, ...rest] = process.argv.slice(2);
if (mode === "template") {
  writeFileSync(rest[0], template(rest.slice(1)));
} else if (mode === "catalogue") {
  const split = rest.indexOf("--");
  catalogue(rest[0], rest.slice(1, split), rest.slice(split + 1));
} else {
  console.error("usage: page_words_tool.mjs template OUT.pot SOURCE... | catalogue OUT.js SOURCE... -- LANG.po...");
  process.exit(2);
}
