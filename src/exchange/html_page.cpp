/*
 * Builds the two fixed halves of the exported web page and the escaping for the text that goes
 * into it. The page is page_start(), then one JSON object, then page_end(), in that order, because
 * the first half ends inside an open script element and the second begins by closing it. The
 * browser script in page_end() parses that object, finds the elements page_start() laid out by
 * their ids, and builds the table; its search needs the folds that fold_exceptions() lists.
 */
#include "exchange/html_page.hpp"

#include "base/fold.hpp"
#include "base/utf8.hpp"

namespace kv::exchange::html {

namespace {

namespace utf8 = base::utf8;

// The characters whose lower case (as a browser gives it) is not their case fold; those
// that only decompose or lower-case into one of them (ẞ, the mathematical final sigma,
// the capital Cherokee letters) follow from these.
constexpr std::pair<char32_t, char32_t> kLowerIsNotFold[] = {
    {0x00DF, 0x00DF},  // ß: ss
    {0x03C2, 0x03C2},  // ς: σ
    {0x13F8, 0x13FD},  // Cherokee small letters: their capitals, which are the fold
    {0xAB70, 0xABBF},
    {0x1C80, 0x1C88},  // old Cyrillic letter forms: the letters they are forms of
};

void escape_json_char(std::string& out, char32_t c) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

}  // namespace

// Walks the text one UTF-8 character at a time and rewrites only what HTML could read as markup or
// as the end of an attribute value: R&B "Live" becomes R&amp;B &quot;Live&quot;. Escape a text
// once only, as a second pass would turn &amp; into &amp;amp; and show the reference itself.
std::string escaped_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // The loop has no step of its own: utf8::next() moves pos past the character it reads, and at
    // keeps where that character began.
    const std::size_t at = pos;
    const char32_t c = utf8::next(text, pos);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // EF BF BD is U+FFFD in UTF-8, so the page stays valid in the charset it declares; the
      // default branch would copy the bad bytes through unchanged.
      case utf8::kInvalid: out += "\xEF\xBF\xBD"; break;
      // Copies the character's own bytes, from at up to pos, instead of encoding c again; for é
      // that is two bytes.
      default: out.append(text.substr(at, pos - at));
    }
  }
  return out;
}

std::string script_json(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t pos = 0; pos < json.size();) {
    const std::size_t at = pos;
    const char32_t c = utf8::next(json, pos);
    // Character references such as &lt; would not work here, since a browser does not decode them
    // inside a script element and the title would show them literally. None of the five characters
    // has a role in JSON's own syntax, so escaping them wherever they occur leaves the structure
    // around the strings intact.
    if (c == '<' || c == '>' || c == '&' || c == 0x2028 || c == 0x2029) {
      escape_json_char(out, c);
    } else {
      out.append(json.substr(at, pos - at));
    }
  }
  return out;
}

// Writes the ranges of kLowerIsNotFold out as single entries, 1 + 1 + 6 + 80 + 9 = 97 in all, with
// both ends of a range included. The script looks characters up in this object, as data.fold, one
// at a time after lower-casing. The keys go in without JSON escaping, which holds only while the
// table has no quote, backslash or control character.
std::string fold_exceptions() {
  std::string out = "{";
  for (const auto& [first, last] : kLowerIsNotFold) {
    for (char32_t c = first; c <= last; ++c) {
      std::string ch;
      utf8::append(ch, c);
      // The first entry finds out holding just the opening brace, size 1, and gets no comma; later
      // ones do, as in {"ß":"ss","ς":"σ". The value is a string because a fold can be longer than
      // its character.
      out += (out.size() > 1 ? ",\"" : "\"") + ch + "\":\"" + base::fold(ch) + "\"";
    }
  }
  return out + "}";
}

// Ends with the opening tag of the data's script element, so the JSON must come straight after it.
// The ids search, shown, titles, more and kv-data are looked up by the script in page_end(), and
// the classes n, title, songs and open are set there and styled here: rename them in both places.
// The empty row in the table's head must stay, as the script appends its headings to it.
std::string page_start(std::string_view heading) {
  const std::string title = escaped_text(heading);
  // A raw string ends at the first closing parenthesis followed by a double quote, so the style
  // and markup must not contain that pair. Backslashes reach the browser as they stand, as CSS
  // escapes.
  return R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="korven-export">
<title>)" + title + R"(</title>
<style>
:root { color-scheme: light dark; --line: #8884; --head: Canvas; --mark: #8882; }
body { font: 14px/1.35 system-ui, sans-serif; margin: 0 1rem 2rem; }
header { position: sticky; top: 0; background: Canvas; padding: .5rem 0; z-index: 2;
         display: flex; flex-wrap: wrap; gap: .5rem 1.5rem; align-items: baseline; }
h1 { font-size: 1.3rem; margin: 0; }
#search { min-width: 18rem; font: inherit; padding: .2rem .4rem; }
table { border-collapse: collapse; }
th, td { text-align: left; vertical-align: top; padding: .15rem .5rem; border-bottom: 1px solid var(--line); }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
thead th { position: sticky; top: 2.6rem; background: var(--head); white-space: nowrap; z-index: 1; }
thead button { font: inherit; font-weight: bold; background: none; border: 0; padding: 0; cursor: pointer; color: inherit; }
th[aria-sort=ascending] button::after { content: " \25B2"; }
th[aria-sort=descending] button::after { content: " \25BC"; }
tr.title:hover { background: var(--mark); }
td:first-child { min-width: 16rem; }
button.open { font: inherit; text-align: left; background: none; border: 0; padding: 0; cursor: pointer; color: inherit; }
button.open::before { content: "\25B8\00A0"; }
button.open[aria-expanded=true]::before { content: "\25BE\00A0"; }
tr.songs > td { padding: .3rem 1.5rem .8rem; }
tr.songs table { margin-top: .3rem; }
tr.songs dl { display: grid; grid-template-columns: max-content auto; gap: 0 1rem; margin: 0; }
tr.songs dt { font-weight: bold; }
tr.songs dd { margin: 0; }
#more { margin: 1rem 0; }
@media print {
  @page { size: landscape; margin: 1cm; }
  body { font-size: 8pt; margin: 0; }
  header { position: static; }
  #search, #more, .hint { display: none; }
  thead th { position: static; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  td:first-child { min-width: 12rem; }
  th[aria-sort] button::after, button.open::before, button.open[aria-expanded]::before { content: none; }
}
</style>
</head>
<body>
<header>
<h1>)" + title + R"(</h1>
<input id="search" type="search" placeholder="Search" aria-label="Search" autocomplete="off" spellcheck="false">
<span id="shown" aria-live="polite"></span>
<span class="hint">A title shows its songs when clicked; a heading sorts by its column.</span>
</header>
<noscript><p>This page builds its table with JavaScript, which is turned off.</p></noscript>
<main>
<table id="titles"><thead><tr></tr></thead><tbody></tbody></table>
<p id="more"><button type="button">Show more</button></p>
</main>
<script type="application/json" id="kv-data">)";
}

// At its start the script sorts the titles once by folded title and number, keeps each one's place
// in rank, and calls recall(), which leads through sortBy() and filter() to render(). From then on
// order holds the sorted rows, view those the search keeps, and shown how many are on the page,
// usually growing by 200: 450 titles take three rounds, and the button is hidden after the third.
// The result views a string literal, so it stays valid for the whole run.
std::string_view page_end() {
  // Titles are arrays read by position, so SEARCH, EXTRA, SONGS and the i and h of COLS must match
  // the order the export writes. A query is folded and split into words, and a title must contain
  // every one; Straße is searched as strasse. Equal keys fall back to rank without the sign, so
  // they keep title order in a descending sort too. unit() maps D800 to F800 and E000 to D800,
  // which puts surrogates last, as code points sort. Closing a title removes whatever row follows
  // it, so its songs row must stay directly after it.
  return R"(</script>
<script>
(function () {
"use strict";
const data = JSON.parse(document.getElementById("kv-data").textContent);
const rows = data.titles;

// The catalogue's fold (base/fold): compatibility decomposition without marks, case fold.
// The browser's lower case is the case fold but for the characters of data.fold.
const FOLD = new Map(Object.entries(data.fold)), MARKS = /\p{M}/gu;
function fold(s) {
  let out = "";
  for (const c of s.normalize("NFKD").replace(MARKS, "").toLowerCase().normalize("NFKD").replace(MARKS, "")) {
    const f = FOLD.get(c);
    out += f === undefined ? c : f;
  }
  return out;
}
window.korvenFold = fold;  // the search's fold, for a test or the browser's console

// A title: [no, title, artist, category, medium, length, year, ref, label, catalogue nos,
// barcode, released, country, format, discs, condition, rating, tags, location, search,
// [extra label, value, ...], [[song no, title, author, length], ...]]; search is the
// folded texts, one a line, the first twelve those of the columns with an "h".
const SEARCH = 19, EXTRA = 20, SONGS = 21;
const COLS = [
  {id: "title", name: "Title", i: 1, h: 0}, {id: "artist", name: "Artist", i: 2, h: 1},
  {id: "category", name: "Category", i: 3, h: 2}, {id: "medium", name: "Medium", i: 4, h: 3},
  {id: "length", name: "Length", i: 5, right: true}, {id: "year", name: "Year", i: 6, num: true},
  {id: "ref", name: "Reference", i: 7, h: 4}, {id: "label", name: "Label", i: 8, h: 5},
  {id: "catno", name: "Catalogue no.", i: 9, h: 6}, {id: "barcode", name: "Barcode", i: 10, h: 7},
  {id: "released", name: "Released", i: 11}, {id: "country", name: "Country", i: 12, h: 8},
  {id: "format", name: "Format", i: 13, h: 9}, {id: "discs", name: "Discs", i: 14, num: true},
  {id: "condition", name: "Condition", i: 15}, {id: "rating", name: "Rating", i: 16, num: true},
  {id: "tags", name: "Tags", i: 17, h: 10}, {id: "location", name: "Location", i: 18, h: 11}];
// A column no title fills is left out.
const SHOWN = COLS.filter((c, k) => k === 0 || rows.some(r => r[c.i]));
const EXTRAS = ["Source", "Noise reduction", "Comment", "Full title", "Full artist", "Added",
                "Bought", "Price", "Where bought", "Discogs", "MusicBrainz"];
const CHUNK = 200;

// Code-point order, as the catalogue's keys compare (a string's < compares UTF-16 units).
function unit(u) { return u >= 0xD800 ? (u < 0xE000 ? u + 0x2000 : u - 0x800) : u; }
function compareText(a, b) {
  if (a === b) return 0;
  const n = Math.min(a.length, b.length);
  for (let k = 0; k < n; k++) {
    const x = a.charCodeAt(k), y = b.charCodeAt(k);
    if (x !== y) return unit(x) - unit(y);
  }
  return a.length - b.length;
}
// The native order where it is the same: strings without a unit from U+D800 on.
const WIDE = /[\uD800-\uFFFF]/;
function compareKeys(k, x, y) {
  const a = k.text[x], b = k.text[y];
  if (k.wide[x] || k.wide[y]) return compareText(a, b);
  return a < b ? -1 : a > b ? 1 : 0;
}
function searchField(r, h) {
  const s = r[SEARCH];
  if (h === 0) { const end = s.indexOf("\n"); return end < 0 ? s : s.slice(0, end); }
  return s.split("\n")[h];
}
const keys = new Map();
function keysOf(c) {
  if (!keys.has(c.id)) {
    const text = rows.map(r => c.h !== undefined ? searchField(r, c.h) : r[c.i]);
    keys.set(c.id, {text, wide: c.num ? null : Uint8Array.from(text, t => WIDE.test(t) ? 1 : 0)});
  }
  return keys.get(c.id);
}
// The title list's order: by the folded title, then by number.
const titleKeys = keysOf(COLS[0]);
const byTitle = rows.map((r, k) => k).sort((x, y) => compareKeys(titleKeys, x, y) || rows[x][0] - rows[y][0]);
const rank = new Int32Array(rows.length);
byTitle.forEach((k, at) => { rank[k] = at; });

let sortCol = COLS[0], descending = false, query = "", order = [], view = [], shown = 0;
const opened = new Set();
const table = document.getElementById("titles"), tbody = table.tBodies[0];
const search = document.getElementById("search"), more = document.getElementById("more");
const heads = SHOWN.map(c => {
  const th = document.createElement("th"), b = document.createElement("button");
  th.scope = "col";
  b.type = "button";
  b.textContent = c.name;
  b.addEventListener("click", () => {
    sortBy(c, c === sortCol ? !descending : false);
    remember();
  });
  th.appendChild(b);
  table.tHead.rows[0].appendChild(th);
  return th;
});

function sortBy(c, desc) {
  sortCol = c;
  descending = desc;
  const k = keysOf(c), sign = desc ? -1 : 1;
  const cmp = c.num ? (x, y) => k.text[x] - k.text[y] : (x, y) => compareKeys(k, x, y);
  if (c === COLS[0] && !desc) order = byTitle;
  else order = rows.map((r, i) => i).sort((x, y) => sign * cmp(x, y) || rank[x] - rank[y]);
  heads.forEach((th, i) => {
    if (SHOWN[i] === c) th.setAttribute("aria-sort", desc ? "descending" : "ascending");
    else th.removeAttribute("aria-sort");
  });
  filter();
}

function filter() {
  const words = fold(query).split(/\s+/u).filter(w => w !== "");
  view = words.length ? order.filter(i => { const s = rows[i][SEARCH]; return words.every(w => s.includes(w)); }) : order;
  tbody.textContent = "";
  shown = 0;
  document.getElementById("shown").textContent = words.length
      ? view.length + " of " + rows.length + " titles" : rows.length + " titles";
  render(CHUNK);
}

function cell(tr, text, right) {
  const td = document.createElement("td");
  td.textContent = text;
  if (right) td.className = "n";
  tr.appendChild(td);
}
function titleRow(i) {
  const r = rows[i], tr = document.createElement("tr"), td = document.createElement("td");
  const b = document.createElement("button");
  tr.className = "title";
  b.type = "button";
  b.className = "open";
  b.dataset.row = i;
  b.setAttribute("aria-expanded", opened.has(i) ? "true" : "false");
  b.textContent = r[1];
  td.appendChild(b);
  tr.appendChild(td);
  for (let k = 1; k < SHOWN.length; k++) {
    const c = SHOWN[k], v = r[c.i];
    cell(tr, c.num ? (v ? String(v) : "") : v, c.num || c.right);
  }
  return tr;
}
function songsRow(i) {
  const r = rows[i], tr = document.createElement("tr"), td = document.createElement("td");
  tr.className = "songs";
  td.colSpan = SHOWN.length;
  const extra = r[EXTRA];
  if (extra.length) {
    const dl = document.createElement("dl");
    for (let k = 0; k < extra.length; k += 2) {
      const dt = document.createElement("dt"), dd = document.createElement("dd");
      dt.textContent = EXTRAS[extra[k]];
      dd.textContent = extra[k + 1];
      dl.append(dt, dd);
    }
    td.appendChild(dl);
  }
  const songs = r[SONGS];
  if (!songs.length) {
    const p = document.createElement("p");
    p.textContent = "No songs.";
    td.appendChild(p);
  } else {
    const t = document.createElement("table"), head = t.createTHead().insertRow();
    for (const name of ["No.", "Song", "Author", "Length"]) {
      const th = document.createElement("th");
      th.scope = "col";
      th.textContent = name;
      head.appendChild(th);
    }
    const body = t.createTBody();
    for (const s of songs) {
      const row = body.insertRow();
      row.className = "song";
      cell(row, String(s[0]), true);
      cell(row, s[1]);
      cell(row, s[2]);
      cell(row, s[3], true);
    }
    td.appendChild(t);
  }
  tr.appendChild(td);
  return tr;
}

function render(count) {
  const end = Math.min(view.length, shown + count), part = document.createDocumentFragment();
  for (; shown < end; shown++) {
    const i = view[shown];
    part.appendChild(titleRow(i));
    if (opened.has(i)) part.appendChild(songsRow(i));
  }
  tbody.appendChild(part);
  more.hidden = shown >= view.length;
}

tbody.addEventListener("click", e => {
  const b = e.target.closest("button.open");
  if (!b) return;
  const i = Number(b.dataset.row), tr = b.closest("tr");
  if (opened.has(i)) {
    opened.delete(i);
    tr.nextSibling.remove();
  } else {
    opened.add(i);
    tr.after(songsRow(i));
  }
  b.setAttribute("aria-expanded", opened.has(i) ? "true" : "false");
});
more.querySelector("button").addEventListener("click", () => render(CHUNK));
if ("IntersectionObserver" in window) {
  new IntersectionObserver(e => { if (e[0].isIntersecting) render(CHUNK); }).observe(more);
}
// Printed, the page holds every title of the search.
window.addEventListener("beforeprint", () => render(view.length));

// The search and the order live in the address's fragment: "#q=beyonce&sort=-year".
function remember() {
  const p = new URLSearchParams();
  if (query) p.set("q", query);
  if (sortCol !== COLS[0] || descending) p.set("sort", (descending ? "-" : "") + sortCol.id);
  try { history.replaceState(null, "", p.toString() ? "#" + p : location.pathname + location.search); } catch (e) {}
}
function recall() {
  const p = new URLSearchParams(location.hash.slice(1)), s = p.get("sort") || "";
  const c = SHOWN.find(c => c.id === s.replace(/^-/, "")) || COLS[0];
  query = p.get("q") || "";
  search.value = query;
  sortBy(c, s.startsWith("-"));
}
search.addEventListener("input", () => {
  query = search.value;
  filter();
  remember();
});
window.addEventListener("hashchange", recall);
recall();
})();
</script>
</body>
</html>
)";
}

}  // namespace kv::exchange::html
