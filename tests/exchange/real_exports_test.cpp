// Files written after the formats Discogs, Tellico and collectors' spreadsheets really have
// (tests/exchange/data): every field that has a home in the catalogue gets there, counted
// and compared against what Python's own csv and xml.etree read from the same file, and a
// catalogue of them goes through the JSON export and back byte for byte.
#include <cstdio>
#include <set>

#include "exchange/detail_values.hpp"
#include "exchange/fixture.hpp"
#include "exchange/times.hpp"

namespace kv::exchange::test {
namespace {

using namespace data;

// Ends in a slash, so file names are appended directly.
const std::string kData = std::string(KORVEN_SOURCE_DIR) + "/tests/exchange/data/";

// (record, field) -> value: "T2" a title, "S2.3" its third song, "L2.1" its first loan.
using Values = std::map<std::pair<std::string, std::string>, std::string>;

struct Parsed {
  std::vector<std::string> homes;  // the fields the format fills
  Values values;
};

// Undoes the escapes that keep tabs and newlines inside a value apart from the separators of the
// parse. Any other escaped character stands for itself. Going through in one pass matters: two
// backslashes and an n give one backslash and an n, not a newline. A lone backslash at the end is
// kept.
std::string unescaped(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      r += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      r += s[i];
    }
  }
  return r;
}

// The file as independent_parse.py reads it.
::testing::AssertionResult parse_independently(const std::string& kind, const std::string& file,
                                               Parsed& parsed) {
  const std::string python = KORVEN_PYTHON;
  // Without an interpreter the test fails instead of being skipped, so a run cannot pass with the
  // comparison left undone.
  if (python.empty()) {
    return ::testing::AssertionFailure() << "python3 is needed for this test (not found by CMake)";
  }
  const std::string command = "'" + python + "' '" + kData + "independent_parse.py' " + kind +
                              " '" + kData + file + "'";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return ::testing::AssertionFailure() << "cannot run " << command;
  std::string text;
  char buf[4096];
  // The output is read to its end before pclose, which waits for the script: a script blocked on a
  // full pipe would never exit.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  // This is a wait status, not the bare exit code: on Linux a script that exits with 1 shows up as
  // 256.
  if (const int status = ::pclose(p); status != 0) {
    return ::testing::AssertionFailure() << command << " failed (" << status << ")";
  }
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t nl = text.find('\n', at);
    // On a last line without a newline, nl is npos; the count is then still larger than what is
    // left, and substr stops at the end of the text.
    const std::string line = text.substr(at, nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    const std::size_t tab = line.find('\t');
    // The HOMES line has a single tab, so it must be taken out before the check below, which
    // demands two.
    if (line.rfind("HOMES\t", 0) == 0) {
      const std::string names = line.substr(6);
      // For "title,artist" the first round takes 0 to 5 and goes on from 6; the second finds no
      // comma, takes the rest and stops. At least one name is added, so homes that are still empty
      // after the loop mean that no HOMES line came.
      for (std::size_t from = 0;;) {
        const std::size_t comma = names.find(',', from);
        parsed.homes.push_back(names.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      continue;
    }
    // If the first tab is missing, tab + 1 wraps round to 0 and this search proves nothing, which
    // is why the condition tests both positions.
    const std::size_t tab2 = line.find('\t', tab + 1);
    if (tab == std::string::npos || tab2 == std::string::npos) {
      return ::testing::AssertionFailure() << "a line of the parse is not record, field, value: " << line;
    }
    // A line of S2.3, length and 03:10 becomes the key (S2.3, length) with the value 03:10. If a
    // key comes twice, the later line wins.
    parsed.values[{line.substr(0, tab), line.substr(tab + 1, tab2 - tab - 1)}] =
        unescaped(line.substr(tab2 + 1));
  }
  if (parsed.homes.empty()) return ::testing::AssertionFailure() << "the parse names no fields";
  return ::testing::AssertionSuccess();
}

// What the catalogue holds, under the names the export gives the fields.
Values stored_values(const std::vector<StoredTitle>& all) {
  Values v;
  // An empty value is not stored, so a blank field and a missing one look the same to the
  // comparison.
  auto put = [&](const std::string& record, const char* field, const std::string& value) {
    if (!value.empty()) v[{record, field}] = value;
  };
  // Zero stands for "not given" in these number fields and becomes an empty text, which put then
  // drops.
  auto number = [](long n) { return n == 0 ? std::string() : std::to_string(n); };
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Records are numbered by their position, counted from 1, and not by TITLE_NO or CUT_NO. The
    // keys match only if the script numbers its records in the order in which titles() returns
    // them.
    const std::string n = std::to_string(i + 1), t = "T" + n;
    const TitleRecord& r = all[i].title;
    put(t, "title", r.TITLE.str());
    put(t, "artist", r.ARTIST.str());
    put(t, "category", r.CATEGORY.str());
    put(t, "media", r.MEDIA.str());
    put(t, "copyright", number(r.COPYRIGHT));
    put(t, "comment", r.COMMENT.str());
    if (const auto& d = all[i].details) {
      put(t, "label", d->LABEL.str());
      put(t, "catalog_nos", d->CATALOG_NOS.str());
      put(t, "barcode", d->BARCODE.str());
      put(t, "released", d->RELEASED.str());
      put(t, "country", d->COUNTRY.str());
      put(t, "format", d->FORMAT.str());
      put(t, "discs", number(d->DISCS));
      put(t, "media_cond", d->MEDIA_COND.str());
      put(t, "sleeve_cond", d->SLEEVE_COND.str());
      put(t, "rating", number(d->RATING));
      put(t, "added", d->ADDED.str());
      put(t, "bought", d->BOUGHT.str());
      put(t, "price", price_text(d->PRICE));
      put(t, "currency", d->CURRENCY.str());
      put(t, "where_bought", d->WHERE_BOUGHT.str());
      put(t, "location", d->LOCATION.str());
      put(t, "tags", d->TAGS.str());
      put(t, "discogs_id", d->DISCOGS_ID.str());
      put(t, "mb_id", d->MB_ID.str());
      put(t, "full_title", d->FULL_TITLE.str());
      put(t, "full_artist", d->FULL_ARTIST.str());
    }
    for (std::size_t k = 0; k < all[i].songs.size(); ++k) {
      const CutRecord& s = all[i].songs[k];
      const std::string sr = "S" + n + "." + std::to_string(k + 1);
      put(sr, "song_title", s.SONG_TITLE.str());
      put(sr, "author", s.AUTHOR.str());
      put(sr, "length", s.LENGTH ? song_length_text(s.LENGTH) : "");
      // A song's details are a list of their own, joined by CUT_NO; a song without a matching
      // record just adds no such fields.
      for (const SongDetailRecord& sd : all[i].song_details) {
        if (sd.CUT_NO != s.CUT_NO) continue;
        put(sr, "disc", number(sd.DISC));
        put(sr, "song_artist", sd.ARTIST.str());
        put(sr, "song_full_title", sd.FULL_TITLE.str());
      }
    }
    for (std::size_t k = 0; k < all[i].loans.size(); ++k) {
      const LoanRecord& l = all[i].loans[k];
      const std::string lr = "L" + n + "." + std::to_string(k + 1);
      put(lr, "borrower", l.BORROWER.str());
      put(lr, "lent", l.LENT.str());
      put(lr, "due", l.DUE.str());
      put(lr, "returned", l.RETURNED.str());
    }
  }
  return v;
}

class RealExports : public ExchangeTest {
 protected:
  // Imports file and compares the catalogue, field by field, with the independent parse:
  // the same fields hold a value, and the same value, except for those in mapped (which
  // the import maps by its tables, so only their presence is compared).
  void import_and_count(const std::string& kind, const std::string& file,
                        const std::set<std::string>& mapped, ImportResult& r) {
    Parsed want;
    ASSERT_TRUE(parse_independently(kind, file, want));
    // The result leaves through a parameter because the ASSERT macros return without a value and
    // so need a void function.
    r = import({kData + file});
    ASSERT_TRUE(r.ok) << r.error;
    const std::set<std::string> homes(want.homes.begin(), want.homes.end());
    Values got;
    for (const auto& [key, value] : stored_values(titles())) {
      // Fields the format does not fill are left out here, or values the import sets by itself
      // would count as surplus. It also means that a field missing from the HOMES line is not
      // checked at all.
      if (homes.count(key.second)) got[key] = value;
    }
    std::map<std::string, int> want_count, got_count;
    for (const auto& [key, value] : want.values) ++want_count[key.second];
    for (const auto& [key, value] : got) ++got_count[key.second];
    // The totals give a short picture of which field is off; the loops below then name the single
    // records. Mapped fields are counted like the others.
    EXPECT_EQ(got_count, want_count) << "values of each field";
    for (const auto& [key, value] : want.values) {
      const std::string where = key.first + " " + key.second;
      const auto it = got.find(key);
      if (it == got.end()) {
        ADD_FAILURE() << where << ": \"" << value << "\" is not in the catalogue";
      } else if (!mapped.count(key.second)) {
        EXPECT_EQ(it->second, value) << where;
      }
    }
    // The loop above finds values that were lost or changed; this one finds values that the import
    // put where the file has none.
    for (const auto& [key, value] : got) {
      EXPECT_TRUE(want.values.count(key)) << key.first << " " << key.second << ": \"" << value
                                          << "\" is in the catalogue but not in the file";
    }
    // Two empty sets would agree in everything above, so a parse that yields next to nothing has
    // to fail here.
    EXPECT_GE(want.values.size(), 40u) << "the fixture is meant to fill many fields";
  }
};

TEST_F(RealExports, ADiscogsCollectionExport) {
  ImportResult r;
  ASSERT_NO_FATAL_FAILURE(import_and_count("discogs", "discogs-collection.csv", {"media"}, r));
  // The import was given only the path, so the format is its own finding.
  EXPECT_EQ(r.files.at(0).info.format, Format::Discogs);
  EXPECT_EQ(r.summary.titles, 8);
  EXPECT_EQ(r.summary.values_left_out, 1);
  const auto t = titles();
  // The media is compared only for presence above, so one mapped value is checked here. NOISE_RED
  // is not among the stored values at all and would otherwise go unseen.
  EXPECT_EQ(t.at(2).title.MEDIA.str(), "CD");
  EXPECT_EQ(t.at(5).title.NOISE_RED.str(), "B");
  // The whole list is compared, so an additional notice or another order fails too.
  EXPECT_EQ(notice_texts(r),
            (std::vector<std::string>{
                "line 3, column 12: Collection Sleeve Condition \"Generic\" is no grade (M, NM, "
                "VG+, VG, G+, G, F, P): not imported",
                "line 4: comment: 1 character the catalogue cannot hold (a line break, tab or other "
                "control character) replaced by a blank",
                "line 9: title cut to 40 characters (\"e la vie d'un artiste\" left out), kept "
                "whole in the details",
                "line 9: artist cut to 30 characters (\"éal\" left out), kept whole in the "
                "details",
                "line 9: comment cut to 72 characters (\"e comment field\" left out)"}));
}

TEST_F(RealExports, ATellicoMusicCollectionWithLoansAndASecondDisc) {
  ImportResult r;
  // Nothing is mapped here: each value must match the script's text exactly.
  ASSERT_NO_FATAL_FAILURE(import_and_count("tellico", "tellico-music.xml", {}, r));
  EXPECT_EQ(r.summary.titles, 4);
  EXPECT_EQ(r.summary.songs, 10);
  EXPECT_EQ(r.summary.loans, 2);
  const auto t = titles();
  ASSERT_EQ(t.size(), 4u);
  // Disc 2's songs are numbered on after disc 1's.
  ASSERT_EQ(t[1].songs.size(), 5u);
  // Index 2 is the third song; its number is 3, where counting anew on the second disc would give
  // 1.
  EXPECT_EQ(t[1].songs[2].CUT_NO, 3);
  EXPECT_EQ(t[1].songs[2].SONG_TITLE.str(), "Hey You");
  ASSERT_TRUE(t[0].details.has_value());
  // Empty fields never enter the comparison as values, so the blanks that matter are asserted one
  // by one.
  EXPECT_EQ(t[0].details->CURRENCY.str(), "") << "a bare $ names no currency";
  ASSERT_TRUE(t[1].details.has_value());
  EXPECT_EQ(t[1].details->CURRENCY.str(), "EUR");
  EXPECT_EQ(t[0].loans.at(0).RETURNED.str(), "") << "Tellico's loans are out";
  // The user field "nr.:s" of entries 1 and 2 is passed over without a word.
  EXPECT_EQ(notice_texts(r),
            (std::vector<std::string>{
                "line 109: genres after the first are not imported: Progressive Rock",
                "line 206: the note of the loan to Ashley Stephenson (entry 1) is not imported: "
                "Bring it back with the booklet"}));
}

TEST_F(RealExports, ARecordSpreadsheet) {
  ImportResult r;
  ASSERT_NO_FATAL_FAILURE(import_and_count("sheet", "record-sheet.csv", {}, r));
  EXPECT_EQ(r.files.at(0).info.format, Format::Csv);
  EXPECT_EQ(r.summary.titles, 7);
  const auto t = titles();
  EXPECT_EQ(t.at(0).details->CURRENCY.str(), "");
  EXPECT_EQ(t.at(1).details->CURRENCY.str(), "EUR");
  EXPECT_EQ(t.at(4).details->CURRENCY.str(), "GBP");
  // The expected digit is the UPC one. The 1st, 3rd, 5th and so on of the first eleven digits add
  // up to 28, times 3 is 84; the others add 20, making 104, and 6 is missing to the next ten.
  EXPECT_EQ(notice_texts(r),
            (std::vector<std::string>{"line 8, column 10: barcode 724384186328 has the check digit "
                                      "8 where 6 was expected: kept as it is"}));
}

TEST_F(RealExports, TheirCatalogueGoesThroughTheJsonExportAndBackByteForByte) {
  const auto r = import({kData + "discogs-collection.csv", kData + "tellico-music.xml",
                         kData + "record-sheet.csv"});
  ASSERT_TRUE(r.ok) << r.error;
  const std::string first = export_text(ExportFormat::Json);
  // Equal exports would prove little if these parts were absent, so their presence is checked
  // first.
  for (const char* field : {"\"details\"", "\"loans\"", "\"song_artist\"", "\"full_title\""}) {
    EXPECT_NE(first.find(field), std::string::npos) << field;
  }
  const std::filesystem::path copy = root / "restored";
  ASSERT_TRUE(new_catalogue(copy));
  const auto back = import_into(copy, {write("backup.json", first)});
  ASSERT_TRUE(back.ok) << back.error;
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(back.notices.empty()) << notice_texts(back).front();
  EXPECT_EQ(export_text(ExportFormat::Json, copy), first);
  // And through the CSV: the same records.
  const std::string csv = export_text(ExportFormat::Csv);
  const std::filesystem::path from_csv = root / "from-csv";
  ASSERT_TRUE(new_catalogue(from_csv));
  ASSERT_TRUE(import_into(from_csv, {write("backup.csv", csv)}).ok);
  // The catalogue restored from CSV is compared through its JSON, so a value that the CSV dropped
  // but the JSON holds shows up as a difference.
  EXPECT_EQ(export_text(ExportFormat::Json, from_csv), first);
}

}  // namespace
}  // namespace kv::exchange::test
