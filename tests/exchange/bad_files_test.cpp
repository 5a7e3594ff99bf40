// Malformed files: one clear message with its place, and the catalogue as it was.
#include "exchange/fixture.hpp"

namespace kv::exchange::test {
namespace {

// Feeds the import malformed CSV, XML, zip and JSON files and checks the exact error and that
// nothing in the catalogue's folder changed. Each test takes folder(dir) before the import and
// compares it afterwards, so the input files must be written where that listing does not see them.
// The large table covers one fault per file; the later tests cover title numbers given twice in a
// backup and a file that does not exist.
class BadFiles : public ExchangeTest {};

// One faulty file and the error it must give. The message is matched as a prefix, so it may stop
// where wording from elsewhere begins, as the one for syntax.json does.
struct Bad {
  const char* name;
  std::string bytes;
  std::string message;  // after "FILE, "
  Format format = Format::Auto;
};

// A sound zip with the wrong member, so the import gets past opening the archive and fails on what
// it holds.
std::string zip_without_tellico() { return zipped("readme.txt", "not the collection"); }

const std::string kTellicoHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tellico xmlns=\"http://periapsis.org/tellico/\" syntaxVersion=\"11\">\n";

TEST_F(BadFiles, EachGetsOneMessageWithItsPlaceAndChangesNothing) {
  // In the CSV cases "column" has two meanings. For quoting and encoding it is a position in the
  // line: in "T"x the x is column 4. For a bad value it is the number of the field: "nineteen" in
  // T,nineteen is column 2, though it starts at the third character. An unclosed quote is placed
  // where it opened, not where the file ended.
  const std::vector<Bad> cases = {
      {"unbalanced.csv", "title,artist\n\"Open,A\nNext,B\n",
       "line 2, column 1: quoted field is not closed (unbalanced quotes?)"},
      {"after-quote.csv", "title,artist\n\"T\"x,A\n",
       "line 2, column 4: text after the closing quote of a field (unbalanced quotes?)"},
      {"header.csv", "name,colour\nx,y\n",
       "line 1: the header fits no format: a spreadsheet needs a column for the title (\"title\" "
       "or \"album\"), a Discogs export begins \"Catalog#,Artist,Title\""},
      {"empty.csv", "", "line 1: the file is empty"},
      {"length.csv", "title,song,length\nT,S,4:25\nT,R,four minutes\n",
       "line 3, column 3: length \"four minutes\" is no time"},
      {"year.csv", "title,year\nT,nineteen\n", "line 2, column 2: year \"nineteen\" is no year"},
      {"song-number.csv", "title,no,song\nT,100,S\n",
       "line 2, column 2: song number 100 is out of range (1 to 99)"},
      {"repeated.csv", "title,no,song\nT,1,S\nT,1,R\n",
       "line 3: song number 1 repeats an earlier song of this title"},
      {"fields.csv", "title,artist\nT,A,extra\n",
       "line 2, column 3: more fields than the header names (3 where it has 2)"},
      {"bom-invalid.csv", "\xEF\xBB\xBF" "title\nZo\xEB\n",
       "line 2, column 3: invalid UTF-8 (the file is declared UTF-8)"},
      {"discogs.csv",
       "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,Date "
       "Added,Collection Media Condition,Collection Sleeve Condition,Collection Notes\n"
       "X,A,T,L,LP,,nineteen,1,F,,,,\n",
       "line 2, column 7: Released \"nineteen\" is no year"},
      {"not-discogs.csv", "title\nT\n",
       "line 1: the header is not a Discogs collection export's (Catalog#, Artist, Title, Label, "
       "Format, ..., release_id, ...)",
       Format::Discogs},
      {"broken.xml", kTellicoHead + " <collection type=\"4\">\n  <entry>\n   <title>T</titel>\n",
       "line 5, column 14: XML is not well formed: mismatched tag"},
      {"books.xml", kTellicoHead + " <collection type=\"2\">\n </collection>\n</tellico>\n",
       "line 3: the collection is not a music collection (type 2; music is type 4)"},
      {"other.xml", "<?xml version=\"1.0\"?>\n<library/>\n",
       "line 2: not a Tellico file: the root element is <library>"},
      {"invalid.xml", kTellicoHead + " <collection type=\"4\"><entry><title>Zo\xEB</title>",
       "line 3, column 39: invalid UTF-8 (the file is declared UTF-8)"},
      {"track.xml",
       kTellicoHead + " <collection type=\"4\">\n  <entry>\n   <tracks><track><column>S</column>"
                      "<column>A</column><column>long</column></track></tracks>\n"
                      "  </entry>\n </collection>\n</tellico>\n",
       "line 5: length \"long\" is no time"},
      {"nozip.tc", zip_without_tellico(), "the zip file holds no tellico.xml"},
      {"damaged.tc", std::string("PK\x03\x04", 4) + "garbage", "not a readable zip file"},
      {"syntax.json", "{\"format\": \"korven-catalogue\",\n \"version\": 1,\n \"titles\": [}\n",
       "line 3, column 13: JSON is not well formed: "},
      {"foreign.json", "{\"name\": \"something else\"}", "line 1: not a korven-export JSON file"},
      {"later.json", "{\"format\": \"korven-catalogue\", \"version\": 9, \"titles\": []}",
       "line 1: the file is of a later version (9) than this korven-import reads (2)"},
      {"invalid.json", "{\"format\": \"korven-catalogue\", \"version\": 1,\n\"artists\": [\"\xE9\"]}",
       "line 2, column 14: invalid UTF-8 (the file is declared UTF-8)"},
      {"types.json",
       "{\"format\": \"korven-catalogue\", \"version\": 1, \"titles\": [{\"title\": \"A\"}, "
       "{\"title\": \"B\", \"songs\": [{\"cut_no\": 1}, {\"cut_no\": \"two\"}]}]}",
       "title 2, song 2: \"cut_no\" is not a whole number"},
  };
  // The catalogue holds a title first, so that a failed import which emptied or replaced it would
  // show.
  ASSERT_TRUE(import({write("start.csv", "title,artist,song\nKept,A,S\n")}).ok);
  const auto before = folder(dir);
  for (const Bad& c : cases) {
    const std::string path = write(c.name, c.bytes);
    ImportOptions options;
    // not-discogs.csv depends on this: its "title" header would pass as a plain spreadsheet under
    // Auto.
    options.format = c.format;
    const auto r = import({path}, options);
    EXPECT_FALSE(r.ok) << c.name;
    // A message that begins with a place follows the path after a comma, one about the file as a
    // whole after a colon: "nozip.tc: the zip file holds no tellico.xml".
    const bool placed = c.message.rfind("line", 0) == 0 || c.message.rfind("title", 0) == 0;
    const std::string expected = path + (placed ? ", " : ": ") + c.message;
    EXPECT_EQ(r.error.substr(0, expected.size()), expected) << c.name << ": " << r.error;
    EXPECT_EQ(folder(dir), before) << c.name;
    // None of these files may leave a notice beside its error.
    EXPECT_TRUE(r.notices.empty()) << c.name;
  }
  EXPECT_EQ(titles().size(), 1u);
}

TEST_F(BadFiles, TitleNumbersOfABackupMustNotRepeat) {
  const auto before = folder(dir);
  const std::string path =
      write("numbers.json",
            "{\"format\": \"korven-catalogue\", \"version\": 1, \"titles\": [{\"title_no\": 4, "
            "\"title\": \"A\"}, {\"title_no\": 4, \"title\": \"B\"}]}");
  const auto r = import({path});
  EXPECT_FALSE(r.ok);
  // The place counts titles in the file from 1 and has nothing to do with title_no: the second
  // title is at fault, and the first is named as the holder of number 4.
  EXPECT_EQ(r.error, path + ", title 2: title number 4 is taken already (title 1)");
  EXPECT_EQ(folder(dir), before);
}

// Past the numbers the import remembers with their places, a repeat is still refused.
TEST_F(BadFiles, TitleNumbersMustNotRepeatHoweverLongTheFile) {
  const auto before = folder(dir);
  const int n = 70000;
  std::string json = "{\"format\": \"korven-catalogue\", \"version\": 1, \"titles\": [";
  // Every title in the loop ends with a comma; the one added after it closes the list, which keeps
  // the JSON well formed.
  for (int i = 1; i <= n; ++i) json += "{\"title_no\": " + std::to_string(i) + ", \"title\": \"T\"},";
  json += "{\"title_no\": " + std::to_string(n - 1) + ", \"title\": \"Again\"}]}";
  const std::string path = write("long.json", json);
  const auto r = import({path});
  EXPECT_FALSE(r.ok);
  // Title 70001 repeats number 69999. Unlike the short file's error, this one must end without the
  // place of the earlier title, as the whole text is compared.
  EXPECT_EQ(r.error, path + ", title " + std::to_string(n + 1) + ": title number " +
                         std::to_string(n - 1) + " is taken already");
  // 70000 good titles came before the repeat, and none of them may remain.
  EXPECT_EQ(folder(dir), before);
}

TEST_F(BadFiles, AFileThatCannotBeReadIsNamed) {
  const auto r = import({(root / "missing.csv").string()});
  EXPECT_FALSE(r.ok);
  // The reason is the system's own text for a missing file; there is no line to name.
  EXPECT_EQ(r.error, (root / "missing.csv").string() + ": cannot be read (No such file or directory)");
}

}  // namespace
}  // namespace kv::exchange::test
