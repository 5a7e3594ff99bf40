// The exported web page in a real browser: headless Chromium driven through the DevTools
// protocol (tests/exchange/browser.py) loads the file from a file:// address, and the
// page's rows, search, sort, songs, printing and escaping are read back from its DOM.
// Skipped when no browser is installed.
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>

#include <utf8proc.h>

#include "base/fold.hpp"
#include "base/utf8.hpp"
#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

using namespace data;
using nlohmann::json;
namespace fs = std::filesystem;

// The title rows shown, in their order: each row's cells' texts.
constexpr const char* kRows =
    "[...document.querySelectorAll('#titles > tbody > tr.title')]"
    ".map(r => [...r.cells].map(c => c.textContent))";
// First cells alone are enough where a test asks about order or about which titles were found. The
// tr.title class passes over rows of other classes, such as the tr.songs rows of an unfolded
// title.
constexpr const char* kTitles =
    "[...document.querySelectorAll('#titles > tbody > tr.title')].map(r => r.cells[0].textContent)";
// The headings come with the text of their sort buttons, so anything the page wrote into a heading
// to mark the order would show up here too.
constexpr const char* kHeads = "[...document.querySelectorAll('#titles > thead th')].map(h => h.textContent)";

// A test stores titles with fill() or with_files(), exports them with page(), and hands the
// address and a JSON array of steps to in_browser(). The results come back in step order, so r[k]
// belongs to step k, and a step added in the middle of a test shifts the indices of the checks
// after it. The catalogue must be filled before page() is called, since the export is a copy of
// what is stored at that moment.
class WebPage : public ExchangeTest {
 protected:
  // A skip raised in SetUp keeps GoogleTest from running the test body, so the tests need no check
  // for the browser themselves.
  void SetUp() override {
    ExchangeTest::SetUp();
    if (std::string(KORVEN_BROWSER).empty() || access(KORVEN_BROWSER, X_OK) != 0) {
      GTEST_SKIP() << "no browser installed (chromium-headless-shell or chromium)";
    }
  }

  // A small collection in several scripts; the first title's texts are markup.
  void fill() {
    // A fatal failure leaves just the function it occurs in. This wrapper stops fill() when the
    // catalogue cannot be written, and the same wrapper around fill() in each test stops the test.
    ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
      struct T {
        int no;
        const char* title;
        const char* artist;
        int year;
      };
      // The numbers run in another order than the titles' folds, so a page that listed by title
      // number would fail the order checks. The years all differ, which makes the expected order
      // by year unambiguous.
      const T titles[] = {
          {1, "<script>window.kvRan = 1</script>", "<img src=x onerror=kvRan=2>", 1999},
          {2, "Dangerously in Love", "Beyoncé", 2003},
          {3, "Ærøskøbing", "Ørsted & Co", 1987},
          {4, "Группа крови", "КИНО", 1988},
          {5, "ｶﾀｶﾅ", "さくら", 2010},
          {6, "ΟΔΥΣΣΕΥΣ", "Straße", 1975},
          {7, "abbey road", "The Beatles", 1969},
      };
      for (const T& x : titles) {
        TitleRecord t;
        t.TITLE_NO = x.no;
        t.TITLE = x.title;
        t.ARTIST = x.artist;
        t.COPYRIGHT = x.year;
        // Hundredths of a second plus one: 40 minutes are 240000 hundredths, stored as 240001 and
        // shown as 00:40:00.
        t.TOTAL_LENGTH = 100 * 60 * 40 + 1;
        EXPECT_TRUE(cat.titles.add(t).ok());
      }
      // A song's length holds minutes and seconds as decimal digits: 420 is shown as 04:20 and 303
      // as 03:03. The 0 of the third song is shown as a blank.
      const std::tuple<int, const char*, const char*, int> songs[] = {
          {1, "Come Together", "Lennon/McCartney", 420}, {2, "Something", "George Harrison", 303},
          {3, "</td><b>bold</b>", "A & B", 0}};
      for (const auto& [no, title, author, length] : songs) {
        CutRecord s;
        s.TITLE_NO = 7;
        s.CUT_NO = static_cast<uint8_t>(no);
        s.SONG_TITLE = title;
        s.AUTHOR = author;
        s.LENGTH = length;
        EXPECT_TRUE(cat.songs.add(s).ok());
      }
      // Label, country and rating have columns of their own, which exist because this one title
      // fills them; the other rows have blank cells there. Where it was bought has no column and
      // appears when the title is unfolded.
      DetailRecord d;
      d.TITLE_NO = 7;
      d.LABEL = "Apple";
      d.WHERE_BOUGHT = "Market <i>stall</i>";
      d.COUNTRY = "UK";
      d.RATING = 5;
      EXPECT_TRUE(cat.details.add(d).ok());
    }));
  }

  // The page written by korven-export itself, as a user makes it.
  std::string page() {
    const fs::path file = root / "catalogue.html";
    // The single quotes keep a path with spaces together as one argument of the shell command.
    const std::string command = std::string(KORVEN_EXPORT_BIN) + " -f html -d '" + dir.string() +
                                "' -o '" + file.string() + "'";
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
    // cannot stand in a function that returns a string.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return "file://" + file.string();
  }

  // Runs the steps on the page at url; each step's result. A step that fails fails the test.
  std::vector<json> in_browser(const std::string& url, const json& steps) {
    // The steps travel in a file and not on the command line, so their quotes and non-Latin
    // letters need no shell quoting. The answers come back as one JSON object a line on standard
    // output.
    const std::string steps_file = write("steps.json", steps.dump());
    const fs::path out = root / "browser.out";
    const std::string command = std::string(KORVEN_PYTHON) + " " + KORVEN_SOURCE_DIR +
                                "/tests/exchange/browser.py " + KORVEN_BROWSER + " '" + url + "' '" +
                                steps_file + "' > '" + out.string() + "'";
    // The status is kept and checked after the output is read, so the message of the step that
    // failed is reported before the bare exit code.
    const int status = std::system(command.c_str());
    std::vector<json> results;
    std::istringstream lines(read(out));
    for (std::string line; std::getline(lines, line);) {
      // With exceptions turned off, a line that is not JSON gives a discarded value. That is no
      // object, so it is stored below as null and fails whatever comparison the test makes with
      // it.
      const json j = json::parse(line, nullptr, false);
      if (j.is_object() && j.contains("error")) {
        // One result has been stored for each earlier line, so the size is the zero-based index of
        // the failing step. Lines after it are not read.
        ADD_FAILURE() << "step " << results.size() << ": " << j["error"].get<std::string>();
        break;
      }
      results.push_back(j.is_object() ? j.value("result", json()) : json());
    }
    EXPECT_EQ(status, 0) << command;
    EXPECT_EQ(results.size(), steps.size());
    // The tests index the results without looking at the size. After an early stop the missing
    // ones become null here, so those tests fail in their comparisons and do not read past the
    // end. The size check has to come first, as it would hold after this line in any case.
    results.resize(steps.size());
    return results;
  }
};

// The double braces make a JSON object with one member, the step's kind as its key, and not an
// array of two strings.
json eval(const std::string& js) { return {{"eval", js}}; }
// A search typed into the box: focused, emptied, then the text typed as keys would.
void typed(json& steps, const std::string& text) {
  // Three steps are added for one search, and the titles found are the third. A caller that starts
  // with an empty array finds the answer to search k at 3 * k + 2.
  steps.push_back(eval("(() => { const s = document.getElementById('search'); s.focus(); s.select(); return true; })()"));
  steps.push_back({{"type", text}});
  steps.push_back(eval(kTitles));
}

// The expected order follows the folded titles by code point: < comes before the letters, æ after
// the plain Latin ones, then Greek, Cyrillic and katakana. The rows are compared cell by cell, so
// a column left out of the headings must be left out of the rows as well.
TEST_F(WebPage, ShowsEveryTitleInTitleOrderWithItsColumns) {
  ASSERT_NO_FATAL_FAILURE(fill());
  const auto r = in_browser(page(), json::array({eval(kHeads), eval(kRows),
                                                 eval("document.getElementById('shown').textContent"),
                                                 {{"errors", true}}, eval("document.title")}));
  // The columns no title fills are left out.
  EXPECT_EQ(r[0], json::parse(R"(["Title", "Artist", "Length", "Year", "Label", "Country", "Rating"])"));
  EXPECT_EQ(r[1], json::parse(R"([
    ["<script>window.kvRan = 1</script>", "<img src=x onerror=kvRan=2>", "00:40:00", "1999", "", "", ""],
    ["abbey road", "The Beatles", "00:40:00", "1969", "Apple", "UK", "5"],
    ["Dangerously in Love", "Beyoncé", "00:40:00", "2003", "", "", ""],
    ["Ærøskøbing", "Ørsted & Co", "00:40:00", "1987", "", "", ""],
    ["ΟΔΥΣΣΕΥΣ", "Straße", "00:40:00", "1975", "", "", ""],
    ["Группа крови", "КИНО", "00:40:00", "1988", "", "", ""],
    ["ｶﾀｶﾅ", "さくら", "00:40:00", "2010", "", "", ""]])"));
  EXPECT_EQ(r[2], "7 titles");
  EXPECT_EQ(r[3], json::array()) << "no script error";
  EXPECT_EQ(r[4], "Test") << "the heading of the test's catalogue";
}

// The searches run one after another in a single page, so each also shows that nothing of the
// search before it is left behind.
TEST_F(WebPage, ASearchFoldsCaseAndAccentsAsTheCatalogueDoes) {
  ASSERT_NO_FATAL_FAILURE(fill());
  // Words are looked for one by one and in any order: "КРОВИ группа" finds "Группа крови".
  // Artists, years and songs are searched as well as titles, so several cases expect a title that
  // does not contain the typed text. "aero" finds nothing, since æ is not taken apart into two
  // letters.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"beyonce", {"Dangerously in Love"}},
      {"BEYONCÉ", {"Dangerously in Love"}},
      {"ÆRØ", {"Ærøskøbing"}},
      {"ørsted &", {"Ærøskøbing"}},
      {"кино", {"Группа крови"}},
      {"КРОВИ группа", {"Группа крови"}},
      {"カタカナ", {"ｶﾀｶﾅ"}},  // half-width katakana decompose to the full-width
      {"サクラ", {}},          // hiragana and katakana stay apart, as in the catalogue
      {"さくら", {"ｶﾀｶﾅ"}},
      {"οδυσσευς", {"ΟΔΥΣΣΕΥΣ"}},  // the final sigma folds to σ
      {"STRASSE", {"ΟΔΥΣΣΕΥΣ"}},
      {"something", {"abbey road"}},  // a song's title
      {"harrison", {"abbey road"}},   // and its author
      {"script", {"<script>window.kvRan = 1</script>"}},
      {"1969", {"abbey road"}},
      {"aero", {}},
      {"", {"<script>window.kvRan = 1</script>", "abbey road", "Dangerously in Love", "Ærøskøbing",
            "ΟΔΥΣΣΕΥΣ", "Группа крови", "ｶﾀｶﾅ"}},
  };
  json steps = json::array();
  for (const auto& c : cases) typed(steps, c.first);
  // Read after the last case, the empty search, which therefore has to stay at the end of the
  // table.
  steps.push_back(eval("location.hash"));
  steps.push_back({{"errors", true}});
  const auto r = in_browser(page(), steps);
  // Case 0 has its titles in r[2], case 1 in r[5]. The 17 cases take 51 steps, followed by the
  // fragment in r[51] and the script errors in r[52].
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(r[3 * k + 2], json(cases[k].second)) << "search \"" << cases[k].first << "\"";
  }
  EXPECT_EQ(r[r.size() - 2], "") << "an empty search leaves no fragment";
  EXPECT_EQ(r.back(), json::array());
}

// The first fragment is there when the page loads, the other two are set while it is open. A
// browser reports a changed fragment in a later event, so each change is followed by a wait for
// its visible effect before the titles are read.
TEST_F(WebPage, TheAddressFragmentGivesTheSearchAndTheOrder) {
  ASSERT_NO_FATAL_FAILURE(fill());
  const auto r = in_browser(page() + "#q=BEYONCE", json::array({
      eval(kTitles), eval("document.getElementById('search').value"),
      eval("location.hash = '#sort=-year'"),
      {{"wait", "document.querySelector('th[aria-sort=descending]') !== null"}}, eval(kTitles),
      eval("location.hash = '#q=o&sort=year'"),
      {{"wait", "document.getElementById('search').value === 'o'"}}, eval(kTitles)}));
  EXPECT_EQ(r[0], json::parse(R"(["Dangerously in Love"])"));
  // The box keeps the text as the address gave it; folding is for the comparison alone.
  EXPECT_EQ(r[1], "BEYONCE");
  // Seven titles again: a fragment without q ends the search that the earlier one had set. The
  // minus sign before the column's name turns the order round, from 2010 down to 1969.
  EXPECT_EQ(r[4], json::parse(R"(["ｶﾀｶﾅ", "Dangerously in Love", "<script>window.kvRan = 1</script>",
                                   "Группа крови", "Ærøskøbing", "ΟΔΥΣΣΕΥΣ", "abbey road"])"));
  // A Latin o only: the Greek omicron and the Cyrillic о are other letters.
  EXPECT_EQ(r[7], json::parse(R"(["abbey road", "Ærøskøbing", "<script>window.kvRan = 1</script>",
                                   "Dangerously in Love"])"));
}

TEST_F(WebPage, AHeadingSortsByItsColumnAndAgainTheOtherWay) {
  ASSERT_NO_FATAL_FAILURE(fill());
  // The cells count from 0 and nth-child from 1, so cells[3] lies under the heading of
  // th:nth-child(4). Year is fourth because the columns nobody fills are left out; a new detail in
  // fill() may move it.
  const char* years =
      "[...document.querySelectorAll('#titles > tbody > tr.title')].map(r => r.cells[3].textContent)";
  const char* artists =
      "[...document.querySelectorAll('#titles > tbody > tr.title')].map(r => r.cells[1].textContent)";
  // The last click goes to another column while the years stand in descending order. The artists
  // are expected ascending, so a new column starts afresh and does not take over the direction.
  const auto r = in_browser(page(), json::array({
      {{"click", "#titles thead th:nth-child(4) button"}}, eval(years), eval("location.hash"),
      eval("document.querySelector('#titles thead th:nth-child(4)').getAttribute('aria-sort')"),
      {{"click", "#titles thead th:nth-child(4) button"}}, eval(years),
      {{"click", "#titles thead th:nth-child(2) button"}}, eval(artists)}));
  EXPECT_EQ(r[1], json::parse(R"(["1969", "1975", "1987", "1988", "1999", "2003", "2010"])"));
  EXPECT_EQ(r[2], "#sort=year");
  EXPECT_EQ(r[3], "ascending");
  EXPECT_EQ(r[5], json::parse(R"(["2010", "2003", "1999", "1988", "1987", "1975", "1969"])"));
  // Folded, in code-point order: < before the letters, Latin before Greek and Cyrillic.
  EXPECT_EQ(r[7], json::parse(R"(["<img src=x onerror=kvRan=2>", "Beyoncé", "Straße",
                                   "The Beatles", "Ørsted & Co", "КИНО", "さくら"])"));
}

TEST_F(WebPage, TextsSortInCodePointsAsTheCatalogueKeysDo) {
  // UTF-16 would put the note (a surrogate pair) before U+FFFD.
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    // The numbers follow the list, giving "Zz" number 3 and "zz" number 5. Both fold to "zz", so
    // their order can come from nothing but the title number.
    int n = 0;
    for (const char* title : {"\U0001F3B5 Notes", "\uFFFD Unknown", "Zz", "\u03A9mega", "zz"}) {
      TitleRecord t;
      t.TITLE_NO = ++n;
      t.TITLE = title;
      EXPECT_TRUE(cat.titles.add(t).ok());
    }
  }));
  // The page opens in ascending title order, so a first click on the Title heading already turns
  // it round.
  const auto r = in_browser(page(), json::array({eval(kTitles), {{"click", "#titles thead th:nth-child(1) button"}},
                                                 eval(kTitles)}));
  EXPECT_EQ(r[0], json::parse(R"(["Zz", "zz", "\u03A9mega", "\uFFFD Unknown", "\uD83C\uDFB5 Notes"])"))
      << "equal folds in title-number order";
  // The order is reversed but the tie is not: "Zz" still stands before "zz". Reversing the
  // finished ascending list would swap them.
  EXPECT_EQ(r[2], json::parse(R"(["\uD83C\uDFB5 Notes", "\uFFFD Unknown", "\u03A9mega", "Zz", "zz"])"));
}

// The second row is "abbey road", the title with songs and details, as the markup title sorts
// first. Its position holds after unfolding because no row above it is opened.
TEST_F(WebPage, ATitleUnfoldsItsSongsAndDetailsAndFoldsThemAgain) {
  ASSERT_NO_FATAL_FAILURE(fill());
  const char* songs = "[...document.querySelectorAll('tr.song')].map(r => [...r.cells].map(c => c.textContent))";
  const auto r = in_browser(page(), json::array({
      {{"click", "#titles tbody tr.title:nth-child(2) button.open"}}, eval(songs),
      eval("[...document.querySelectorAll('tr.songs dl > *')].map(e => e.textContent)"),
      eval("document.querySelector('#titles tbody tr.title:nth-child(2) button').getAttribute('aria-expanded')"),
      eval("document.querySelectorAll('tr.songs b, tr.songs i').length"),
      {{"click", "#titles tbody tr.title:nth-child(2) button.open"}},
      eval("document.querySelectorAll('tr.songs').length")}));
  EXPECT_EQ(r[1], json::parse(R"([["1", "Come Together", "Lennon/McCartney", "04:20"],
                                   ["2", "Something", "George Harrison", "03:03"],
                                   ["3", "</td><b>bold</b>", "A & B", ""]])"));
  // Label, country and rating are not repeated here, as they stand in columns already.
  EXPECT_EQ(r[2], json::parse(R"(["Where bought", "Market <i>stall</i>"])"));
  EXPECT_EQ(r[3], "true");
  // The third song's <b> and the <i> in the place of purchase would be counted here if they had
  // become elements.
  EXPECT_EQ(r[4], 0) << "a song's markup stays text";
  EXPECT_EQ(r[5], true);
  // Folding takes the songs' rows out of the document; hiding them would leave a count above zero.
  EXPECT_EQ(r[6], 0);
}

TEST_F(WebPage, StoredMarkupIsInertText) {
  // The markup title is the first row. It is unfolded too, so that what the page builds on opening
  // a title is covered as well as the list.
  ASSERT_NO_FATAL_FAILURE(fill());
  const auto r = in_browser(page(), json::array({
      {{"click", "#titles tbody tr.title:nth-child(1) button.open"}},
      {{"wait", "document.readyState === 'complete'"}},
      eval("typeof window.kvRan"),
      eval("document.querySelectorAll('img').length + document.scripts.length"),
      eval("document.querySelector('#titles tbody tr.title').cells[0].textContent"),
      {{"errors", true}}}));
  // Both stored texts set the same global, the script to 1 and the image's error handler to 2, so
  // one check covers both.
  EXPECT_EQ(r[2], "undefined") << "no stored script ran";
  // document.scripts counts the element that holds the JSON data along with the one that holds the
  // code.
  EXPECT_EQ(r[3], 2) << "no image made of an artist; the page's own two scripts only";
  EXPECT_EQ(r[4], "<script>window.kvRan = 1</script>");
  EXPECT_EQ(r[5], json::array());
}

TEST_F(WebPage, ALargeCatalogueShowsItsRowsInPartsAndPrintsThemAll) {
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    // Counting from 1001 to 1450 gives each title four digits, so the order of the texts is the
    // order of the numbers and "Title 1450" comes last.
    for (int n = 1; n <= 450; ++n) {
      TitleRecord t;
      t.TITLE_NO = n;
      t.TITLE = "Title " + std::to_string(1000 + n);
      EXPECT_TRUE(cat.titles.add(t).ok());
    }
  }));
  // The print step gets the path of the file to write, which is read back below.
  const std::string pdf = (root / "printed.pdf").string();
  const char* count = "document.querySelectorAll('#titles > tbody > tr.title').length";
  const auto r = in_browser(page(), json::array({
      eval(count), eval("document.getElementById('more').hidden"),
      eval("document.querySelector('#more button').click(), document.querySelectorAll('#titles > tbody > tr.title').length"),
      {{"print", pdf}}, eval(count), eval("document.getElementById('more').hidden")}));
  EXPECT_EQ(r[0], 200) << "the first part";
  EXPECT_EQ(r[1], false);
  // The click and the count are one step, so the second 200 rows must be in place when the click's
  // handler returns.
  EXPECT_EQ(r[2], 400);
  EXPECT_EQ(r[4], 450) << "printing shows every title";
  EXPECT_EQ(r[5], true);
  const std::string printed = read(pdf);
  // The signature at the start of a PDF file shows that the print step left a real document and
  // not an empty file.
  EXPECT_EQ(printed.substr(0, 5), "%PDF-");
  // The text of the printed pages, where poppler's pdftotext is there: every title, no
  // search box's placeholder, the last title on it.
  if (std::system("command -v pdftotext > /dev/null") == 0) {
    const std::string text_file = (root / "printed.txt").string();
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + text_file + "'").c_str()), 0);
    const std::string text = read(text_file);
    // This title lies beyond the 400 rows shown before printing, so it gets onto paper only if
    // printing added the rest.
    EXPECT_NE(text.find("Title 1450"), std::string::npos);
    EXPECT_EQ(text.find("Show more"), std::string::npos);
    EXPECT_EQ(text.find("when clicked"), std::string::npos) << "the hint is not printed";
  }
}

// The page's fold of every character both Unicode data sets know, against base::fold.
TEST_F(WebPage, ThePageFoldsEveryCharacterAsTheCatalogueDoes) {
  // The characters whose fold is not themselves, and the ranges the browser does not know.
  const std::string js =
      "(() => { const folds = [], unknown = []; const unassigned = /\\p{Cn}/u;"
      " for (let c = 0; c < 0x110000; c++) {"
      "  if (c >= 0xD800 && c < 0xE000) continue;"
      "  const s = String.fromCodePoint(c);"
      "  if (unassigned.test(s)) {"
      "   if (unknown.length && unknown[unknown.length - 1][1] === c - 1) unknown[unknown.length - 1][1] = c;"
      "   else unknown.push([c, c]); continue; }"
      "  const f = korvenFold(s); if (f !== s) folds.push(c, f); }"
      " return {folds, unknown}; })()";
  // No fill() is needed: korvenFold belongs to the page's own script and is there in the page of
  // an empty catalogue.
  const auto r = in_browser(page(), json::array({eval(js)}));
  // After a failed step the result is null, in which there is nothing to look up, so the test ends
  // here.
  ASSERT_TRUE(r[0].is_object());
  std::map<char32_t, std::string> folds;
  const json& f = r[0]["folds"];
  // The pairs lie flat in one array, a code point followed by its fold. A character missing from
  // the map folds to itself.
  for (std::size_t k = 0; k + 1 < f.size(); k += 2) folds[f[k].get<char32_t>()] = f[k + 1].get<std::string>();
  std::vector<std::pair<char32_t, char32_t>> unknown;
  for (const json& range : r[0]["unknown"]) unknown.emplace_back(range[0].get<char32_t>(), range[1].get<char32_t>());
  // The ranges are ascending and apart, as the script builds them by counting up, so the last one
  // that starts at or before c decides. With ranges 10-12 and 20-25, 11 finds the first, whose end
  // 12 is not below 11, and is unknown; 15 finds the same range, ends past it and is known.
  const auto known = [&](char32_t c) {
    auto it = std::upper_bound(unknown.begin(), unknown.end(), std::pair<char32_t, char32_t>(c, 0x10FFFF));
    return it == unknown.begin() || std::prev(it)->second < c;
  };
  int checked = 0, mismatches = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    // Surrogates have no UTF-8 form and the script skips them too. Characters unassigned in
    // utf8proc's data are left out, as the catalogue's side has no fold to compare for them.
    if ((c >= 0xD800 && c < 0xE000) || utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_CN) continue;
    if (!known(c)) continue;  // newer than the browser's Unicode data
    std::string s;
    base::utf8::append(s, c);
    const auto it = folds.find(c);
    const std::string shown = it == folds.end() ? s : it->second;
    ++checked;
    // The counter goes up at each mismatch, but the report stops after 20, so a broken table does
    // not flood the log and the total below is still right.
    if (shown != base::fold(s) && ++mismatches <= 20) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " folds to \"" << shown
                    << "\" in the page, to \"" << base::fold(s) << "\" in the catalogue";
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Guards against an empty success: if the browser had called nearly everything unassigned, no
  // mismatch would have been found either.
  EXPECT_GT(checked, 280000) << "the characters of Unicode 15";
}

}  // namespace
}  // namespace kv::exchange::test
