// The pieces of korven-export's web page: one self-contained HTML file (its style and
// script inline, nothing fetched) whose script builds a sortable, searchable table of the
// titles from the catalogue's data, held in the page as JSON.
//
// Every stored text reaches the page either escaped as HTML text (escaped_text()) or as a
// JSON string inside a script element (script_json()), and the script puts it on the page
// only as text (textContent), never as markup: a title "<script>" shows as it is written.
//
// The search folds as the catalogue's keys do (base/fold.hpp): each title's folded search
// text is written by the export with base::fold, so the script folds only what the user
// types. It does that with the browser's own compatibility decomposition, mark removal and
// lower case, which agree with base::fold but for the few characters whose lower case is
// not their case fold (ß, ς, Cherokee, old Cyrillic forms): fold_exceptions() gives their
// folds from base::fold, and the page applies them after its lower case.
#pragma once

#include <string>
#include <string_view>

namespace kv::exchange::html {

// Text for an HTML element or a quoted attribute: & < > " ' as character references;
// bytes that are not UTF-8 as U+FFFD.
std::string escaped_text(std::string_view text);

// JSON text made safe inside a <script> element: every < > & and U+2028, U+2029 written as
// a \u escape (which can stand only inside a JSON string), so that nothing in it can end
// the element or start a comment in it; JSON.parse() reads the same value.
std::string script_json(std::string_view json);

// The characters the page's lower case folds otherwise than base::fold, as a JSON object
// from each to its fold ({"ß":"ss","ς":"σ",...}).
std::string fold_exceptions();

// The page up to its data, headed by the catalogue's heading (the main menu's), and from
// its data to the end: the data is one JSON object written by the export inside
// <script type="application/json" id="kv-data">.
std::string page_start(std::string_view heading);
std::string_view page_end();

}  // namespace kv::exchange::html
