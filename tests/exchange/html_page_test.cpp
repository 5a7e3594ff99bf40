// The web page's escaping, its fold table and the data it carries, read back as JSON.
#include <nlohmann/json.hpp>

#include "base/fold.hpp"
#include "exchange/catalogue.hpp"
#include "exchange/fixture.hpp"
#include "exchange/html_page.hpp"

namespace kv::exchange::test {
namespace {

using namespace data;
namespace fs = std::filesystem;

// An ampersand is escaped even where it already begins an entity, so the page shows "&amp;" as it
// was stored. In the case with bad bytes each of the two becomes one U+FFFD, the bytes EF BF BD.
TEST(HtmlText, EscapesWhatMarkupWouldRead) {
  const std::pair<std::string, std::string> cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Simon & Garfunkel", "Simon &amp; Garfunkel"},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
      {"&amp; stays text", "&amp;amp; stays text"},
      {"Zoë\u2028line", "Zoë\u2028line"},  // text in an element: no markup, left as it is
      {"Caf\xE9 \xFF", "Caf\xEF\xBF\xBD \xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(html::escaped_text(text), escaped) << text;
}

TEST(HtmlText, JsonInAScriptCannotEndItAndReadsBackTheSame) {
  const std::pair<std::string, std::string> cases[] = {
      {"</script><script>alert(1)</script>",
       "\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e"},
      {"<!-- comment -->", "\\u003c!-- comment --\\u003e"},
      {"Tom & Jerry", "Tom \\u0026 Jerry"},
      {"one\u2028two\u2029three", "one\\u2028two\\u2029three"},
      {"Zoë 日本 \"q\"", "Zoë 日本 \\\"q\\\""},
  };
  for (const auto& [text, inside] : cases) {
    // dump() is told not to escape non-ASCII characters, so U+2028 and U+2029 reach script_json()
    // raw and it has to escape them itself, while 日本 passes unchanged.
    const std::string json = nlohmann::json(text).dump(-1, ' ', false);
    const std::string safe = html::script_json(json);
    EXPECT_EQ(safe, "\"" + inside + "\"") << text;
    // Without a < the text can hold neither an end tag nor the start of a comment, the two things
    // an HTML parser looks for inside a script element.
    EXPECT_EQ(safe.find('<'), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(safe).get<std::string>(), text);
  }
}

TEST(HtmlText, TheFoldTableHoldsTheCatalogueFoldOfEachCharacter) {
  const nlohmann::json table = nlohmann::json::parse(html::fold_exceptions());
  ASSERT_TRUE(table.is_object());
  // 97 entries in all. The loop below checks the entries that are there; the size is what notices
  // one that has gone missing.
  EXPECT_EQ(table.size(), 2u + 6 + 80 + 9);
  for (const auto& [ch, folded] : table.items()) {
    EXPECT_EQ(folded.get<std::string>(), base::fold(ch)) << ch;
    // The page takes a character without an entry through its general rule, so an entry equal to
    // its own key would be dead weight.
    EXPECT_NE(folded.get<std::string>(), ch) << ch << " folds to itself: no exception";
  }
  // value() with a default turns a missing key into a failed comparison instead of an exception.
  EXPECT_EQ(table.value("ß", ""), "ss");
  EXPECT_EQ(table.value("ς", ""), "σ");
}

// The tests store records with fill() or with_files(), export the page as a string and let
// data_of() cut the JSON out of it. A title there is an array, so the checks go by position: 0 is
// the title number, 19 the search text, 20 the extras and 21 the songs.
class HtmlExport : public ExchangeTest {
 protected:
  // A title of every kind of text the page must show as written, with its songs and
  // details; a second one without either.
  void fill() {
    ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
      TitleRecord t;
      t.TITLE_NO = 4;
      t.TITLE = "</script><script>alert(1)</script>";
      t.ARTIST = "Beyoncé & \"Friends\"";
      t.CATEGORY = "R&B";
      t.MEDIA = "CD";
      // 259001 is 2590 seconds in hundredths plus one, which the page gives as 00:43:10.
      t.TOTAL_LENGTH = 259001;
      t.COPYRIGHT = 2003;
      t.REF_NO = "A\u20281";
      t.COMMENT = "<!-- not a comment";
      t.TAPE_SOURCE = "LP";
      EXPECT_TRUE(cat.titles.add(t).ok());
      TitleRecord plain;
      plain.TITLE_NO = 2;
      plain.TITLE = "ΟΔΥΣΣΕΥΣ";
      EXPECT_TRUE(cat.titles.add(plain).ok());
      CutRecord song;
      song.TITLE_NO = 4;
      song.CUT_NO = 1;
      song.SONG_TITLE = "Straße <b>";
      // The same letters as the label below but for case, so both have one fold; the search text
      // test relies on it.
      song.AUTHOR = "COLUMBIA";
      song.LENGTH = 425;
      EXPECT_TRUE(cat.songs.add(song).ok());
      DetailRecord d;
      d.TITLE_NO = 4;
      d.LABEL = "Columbia";
      // A list is stored with a line feed between its values and is written to the page with "; "
      // between them.
      d.CATALOG_NOS = "CK 1\nCK 2";
      d.MEDIA_COND = "NM";
      d.RATING = 5;
      d.DISCS = 2;
      d.TAGS = "soul\nlive";
      // In hundredths of the currency: 1250 with EUR becomes "12.50 EUR".
      d.PRICE = 1250;
      d.CURRENCY = "EUR";
      EXPECT_TRUE(cat.details.add(d).ok());
    }));
  }
  // Stores the catalogue's heading (record 1 of KVDEF), as the settings screen does.
  void set_heading(const std::string& heading) {
    InDirectory there(dir);
    Catalogue cat;
    ASSERT_TRUE(cat.settings_file.table().open().ok());
    // The settings are read first because the whole record is written back; the other settings
    // keep their values that way.
    ASSERT_TRUE(cat.read_settings().ok());
    cat.settings.HEADING = heading;
    ASSERT_TRUE(cat.settings_file.put(1, cat.settings).ok());
    // Closed before the export opens the catalogue for itself.
    ASSERT_TRUE(cat.settings_file.table().close().ok());
  }
  // The page's data: the JSON between its data element's tags.
  static nlohmann::json data_of(const std::string& page) {
    const std::string open = "<script type=\"application/json\" id=\"kv-data\">";
    const std::size_t from = page.find(open);
    // Without the data element the result is null, and text that does not parse gives a discarded
    // value. Neither is an object, so the callers' is_object() check catches both.
    if (from == std::string::npos) return nullptr;
    const std::size_t start = from + open.size();
    // The first end tag closes the data, just as in a browser. An unescaped "</script>" in a
    // stored text would cut the JSON short here and make it unparsable.
    const std::size_t end = page.find("</script>", start);
    return nlohmann::json::parse(page.substr(start, end - start), nullptr, false);
  }
};

// The search goes on one character after each find, so overlapping occurrences would be counted
// too.
std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST_F(HtmlExport, StoredTextsStayInsideTheDataAsTheyAre) {
  ASSERT_NO_FATAL_FAILURE(fill());
  const std::string page = export_text(ExportFormat::Html);
  // The page's own two script elements, and no other tag made of stored text.
  EXPECT_EQ(count(page, "<script"), 2u);
  EXPECT_EQ(count(page, "</script"), 2u);
  // fill() stores a comment that begins with this very text, so a single unescaped copy would be
  // seen.
  EXPECT_EQ(count(page, "<!--"), 0u);
  EXPECT_EQ(count(page, "<b>"), 0u);
  EXPECT_EQ(count(page, "\u2028"), 0u);
  EXPECT_EQ(page.find("http"), std::string::npos) << "nothing is fetched from elsewhere";
  const nlohmann::json data = data_of(page);
  ASSERT_TRUE(data.is_object()) << "the data does not parse";
  const nlohmann::json& titles = data["titles"];
  ASSERT_EQ(titles.size(), 2u);
  // The data lists titles by number: 2 comes before 4, although 4 was added first and its title
  // sorts first. Putting them in title order is left to the page's script.
  const nlohmann::json& plain = titles[0];
  EXPECT_EQ(plain[0], 2);
  EXPECT_EQ(plain[1], "ΟΔΥΣΣΕΥΣ");
  // A title without extras or songs has empty arrays in these places, not null, so the script can
  // walk them without a check.
  EXPECT_EQ(plain[20], nlohmann::json::array());
  EXPECT_EQ(plain[21], nlohmann::json::array());
  const nlohmann::json& t = titles[1];
  EXPECT_EQ(t[0], 4);
  EXPECT_EQ(t[1], "</script><script>alert(1)</script>");
  EXPECT_EQ(t[2], "Beyoncé & \"Friends\"");
  EXPECT_EQ(t[3], "R&B");
  EXPECT_EQ(t[4], "CD");
  EXPECT_EQ(t[5], "00:43:10");
  EXPECT_EQ(t[6], 2003);
  EXPECT_EQ(t[7], "A\u20281");
  EXPECT_EQ(t[8], "Columbia");
  EXPECT_EQ(t[9], "CK 1; CK 2");
  EXPECT_EQ(t[14], 2);
  // Two conditions share this cell; the one that was not given is written as a dash.
  EXPECT_EQ(t[15], "NM/-");
  EXPECT_EQ(t[16], 5);
  EXPECT_EQ(t[17], "soul; live");
  // The extras by their place in the page's list: source, comment, price.
  EXPECT_EQ(t[20], nlohmann::json::parse(R"([0, "LP", 2, "<!-- not a comment", 7, "12.50 EUR"])"));
  // One array for each song: its number, title, author and length, the 425 given as 04:25.
  EXPECT_EQ(t[21], nlohmann::json::parse(R"([[1, "Straße <b>", "COLUMBIA", "04:25"]])"));
}

TEST_F(HtmlExport, ThePageIsHeadedAsTheMainMenuIs) {
  ASSERT_NO_FATAL_FAILURE(set_heading("Rock & Roll <b>\"Mine\"</b>"));
  const std::string page = export_text(ExportFormat::Html);
  const std::string shown = "Rock &amp; Roll &lt;b&gt;&quot;Mine&quot;&lt;/b&gt;";
  EXPECT_NE(page.find("<title>" + shown + "</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>" + shown + "</h1>"), std::string::npos);
  EXPECT_EQ(count(page, "<b>"), 0u);
  // An empty heading would leave the page without a name, so "Catalogue" takes its place.
  ASSERT_NO_FATAL_FAILURE(set_heading(""));
  EXPECT_NE(export_text(ExportFormat::Html).find("<title>Catalogue</title>"), std::string::npos);
}

TEST_F(HtmlExport, EachTitlesSearchTextIsTheCatalogueFoldOfItsTexts) {
  ASSERT_NO_FATAL_FAILURE(fill());
  const nlohmann::json data = data_of(export_text(ExportFormat::Html));
  ASSERT_TRUE(data.is_object());
  const std::string search = data["titles"][1][19].get<std::string>();
  std::vector<std::string> lines;
  // The search text has a fold on each line and no line feed after the last, so the loop stores
  // the final piece before it stops.
  for (std::size_t from = 0;;) {
    const std::size_t end = search.find('\n', from);
    lines.push_back(search.substr(from, end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  // The twelve columns the page sorts by, then the other texts and each song's title and
  // author, each once and blanks left out (the song's author is the label's name here).
  const std::vector<std::string> texts = {
      "</script><script>alert(1)</script>", "Beyoncé & \"Friends\"", "R&B", "CD", "A\u20281",
      "Columbia", "CK 1; CK 2", "", "", "", "soul; live", "", "2003", "<!-- not a comment", "LP",
      "Straße <b>"};
  // ASSERT, because the loop below uses the index in both lists.
  ASSERT_EQ(lines.size(), texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    EXPECT_EQ(lines[k], base::fold(texts[k])) << k;
  }
  EXPECT_EQ(lines[1], "beyonce & \"friends\"");
  EXPECT_EQ(lines[15], "strasse <b>");
  // Eight Greek letters of two bytes each and the line feed make 17 bytes. The last letter is σ
  // and not ς, and the line feed shows that the title's line ends there.
  EXPECT_EQ(data["titles"][0][19].get<std::string>().substr(0, 17), "οδυσσευσ\n");
}

// The bytes must depend on the stored data alone: a time of export, a folder's name or an unsteady
// order in the output would break these comparisons.
TEST_F(HtmlExport, TheSameCatalogueGivesTheSameBytes) {
  ASSERT_NO_FATAL_FAILURE(fill());
  const std::string first = export_text(ExportFormat::Html);
  EXPECT_EQ(export_text(ExportFormat::Html), first);
  // The same catalogue in another folder, brought back from its backup.
  const fs::path copy = root / "restored";
  ASSERT_TRUE(new_catalogue(copy));
  // The backup is the JSON export, so this also shows that it carries everything the page
  // displays, the title numbers and the heading included.
  const auto r = import_into(copy, {write("backup.json", export_text(ExportFormat::Json))});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(export_text(ExportFormat::Html, copy), first);
  // And a change shows.
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    TitleRecord t;
    t.TITLE_NO = 9;
    t.TITLE = "Later";
    EXPECT_TRUE(cat.titles.add(t).ok());
  }));
  // Without this check an export that ignored the catalogue would pass the comparisons above.
  EXPECT_NE(export_text(ExportFormat::Html), first);
}

// The list of titles is still an array when it is empty, and the page is complete from its doctype
// to its closing tag.
TEST_F(HtmlExport, AnEmptyCatalogueIsAPageWithoutTitles) {
  const std::string page = export_text(ExportFormat::Html);
  const nlohmann::json data = data_of(page);
  ASSERT_TRUE(data.is_object());
  EXPECT_EQ(data["titles"], nlohmann::json::array());
  EXPECT_EQ(page.substr(0, 16), "<!DOCTYPE html>\n");
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

TEST_F(HtmlExport, BytesThatAreNotUtf8AreReplacedWithAWarning) {
  ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
    TitleRecord t;
    t.TITLE_NO = 7;
    t.TITLE = "Caf\xE9";
    EXPECT_TRUE(cat.titles.add(t).ok());
  }));
  std::ostringstream out;
  // Called directly and not through export_text(), because the warnings come with the result. Bad
  // bytes do not make the export fail: ok stays true.
  const ExportResult r = export_catalogue(dir, ExportFormat::Html, out);
  ASSERT_TRUE(r.ok);
  const nlohmann::json data = data_of(out.str());
  ASSERT_TRUE(data.is_object()) << "the page's data is valid JSON";
  // The page holds the replacement character where the bad byte was; the warning names the title
  // by number and the field, so the record can be found and mended.
  EXPECT_EQ(data["titles"][0][1], "Caf\xEF\xBF\xBD");
  EXPECT_EQ(r.warnings,
            (std::vector<std::string>{"title number 7: title holds bytes that are not UTF-8, written as U+FFFD"}));
}

}  // namespace
}  // namespace kv::exchange::test
