// Finding titles through the search index: the query language, the answers over a small
// catalogue, and the index kept in step with every write, rolled back with its unit and
// made again when it is missing, stale or rebuilt.
#include "data/search.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "data/connection.hpp"
#include "fixture.hpp"

namespace kv::data {
namespace {

using testing::kOk;
using testing::StoreTest;

// ---------------------------------------------------------------- the language

struct ParseCase {
  const char* text;
  // The terms expected, in the order typed. The whole list is compared, so a term too many, one
  // missing or two swapped fail as well.
  std::vector<SearchTerm> terms;
};

// The defaults give the term of a bare word, so a case spells out only what departs from it. The
// bounds low and high stay as a fresh SearchTerm has them.
SearchTerm word(const char* t, SearchField f = SearchField::Any, bool exclude = false,
                bool prefix = false) {
  SearchTerm s;
  s.field = f;
  s.exclude = exclude;
  s.prefix = prefix;
  s.text = t;
  return s;
}

// Both ends belong to the range: year:1970..1979 is expected as low 1970 and high 1979. The text
// stays unset, since a range compares numbers and not words.
SearchTerm range(SearchField f, long long low, long long high, bool exclude = false) {
  SearchTerm s;
  s.field = f;
  s.low = low;
  s.high = high;
  s.exclude = exclude;
  return s;
}

// Stands for an open upper end: year:>=1990 is expected as 1990 to kTop. A quarter of the largest
// long long leaves room to add to it without overflow.
constexpr long long kTop = LLONG_MAX / 4;
// Minutes and seconds in the unit of TOTAL_LENGTH: hundredths of a second counted from 1, which
// keeps 0 free for a title without a length. tv(45, 0) is 45 * 60 * 100 + 1 = 270001, and that
// second runs on to tv(45, 0) + 99 = 270100.
constexpr long long tv(long long m, long long s) { return (m * 60 + s) * 100 + 1; }

// A field name with nothing after it gives no term, as title: shows; loaned: is the exception and
// stands as a term with empty text. A name that is no field stays part of the word, colon
// included.
TEST(SearchParse, TermsFieldsPhrasesPrefixesRangesAndExclusions) {
  // A length range covers whole seconds. length:>60:00 starts at tv(60, 0) + 100 = 360101, the
  // first hundredth of 60:01, and length:<1:00:00 ends at tv(60, 0) - 1 = 360000, the last
  // hundredth of 59:59. A range open below starts at 1, not 0, so titles without a year or length
  // stay out of it.
  const ParseCase cases[] = {
      {"let it bleed", {word("let"), word("it"), word("bleed")}},
      {"  \"let it\"   bleed ", {word("let it"), word("bleed")}},
      {"blee*", {word("blee", SearchField::Any, false, true)}},
      {"\"let it b\"*", {word("let it b", SearchField::Any, false, true)}},
      {"-live", {word("live", SearchField::Any, true)}},
      {"artist:stones", {word("stones", SearchField::Artist)}},
      {"ARTIST:\"Rolling Stones\"", {word("Rolling Stones", SearchField::Artist)}},
      {"-song:angie", {word("angie", SearchField::Song, true)}},
      {"title: tag:live catno:SHVL", {word("live", SearchField::Tag), word("SHVL", SearchField::CatNo)}},
      {"author:jag* comment:x medium:cd category:rock label:emi barcode:123 ",
       {word("jag", SearchField::Author, false, true), word("x", SearchField::Comment),
        word("cd", SearchField::Medium), word("rock", SearchField::Category),
        word("emi", SearchField::Label), word("123", SearchField::Barcode)}},
      {"loaned:", {word("", SearchField::Loaned)}},
      {"loaned:ann", {word("ann", SearchField::Loaned)}},
      {"foo:bar", {word("foo:bar")}},  // not a field: a word like any other
      {"- -- !! ", {}},                // nothing to look for
      {"year:1970..1979", {range(SearchField::Year, 1970, 1979)}},
      {"year:1977", {range(SearchField::Year, 1977, 1977)}},
      {"year:>1990 year:<1960", {range(SearchField::Year, 1991, kTop), range(SearchField::Year, 1, 1959)}},
      {"year:>=1990 year:<=1960 -year:..1950", {range(SearchField::Year, 1990, kTop),
                                                range(SearchField::Year, 1, 1960),
                                                range(SearchField::Year, 1, 1950, true)}},
      {"length:>60:00", {range(SearchField::Length, tv(60, 0) + 100, kTop)}},
      {"length:40:00..50:00", {range(SearchField::Length, tv(40, 0), tv(50, 0) + 99)}},
      {"length:<1:00:00", {range(SearchField::Length, 1, tv(60, 0) - 1)}},
      {"length:45", {range(SearchField::Length, tv(45, 0), tv(45, 0) + 99)}},
      {"\u6771", {word("\u6771", SearchField::Any, false, true)}},  // one such character: a prefix
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that no term or message left by the case before can decide this one.
    SearchQuery q;
    std::string error;
    EXPECT_TRUE(parse_search(c.text, q, error)) << c.text << ": " << error;
    EXPECT_EQ(q.terms, c.terms) << c.text;
  }
}

// A malformed range must fail the parse as a whole; it is not taken as a plain word, unlike an
// unknown field name.
TEST(SearchParse, ABadRangeIsAnErrorNamingIt) {
  // Letters in a number, a range with neither end, seconds past 59, a year of five digits, a time
  // of four parts, and seconds written with one digit.
  for (const char* text : {"year:19x", "length:>abc", "year:..", "length:3:75", "year:12345",
                           "length:1:2:3:4", "length:1:5"}) {
    SearchQuery q;
    std::string error;
    EXPECT_FALSE(parse_search(text, q, error)) << text;
    // The message has to repeat what was typed after the field name. The cut is made at the first
    // colon, so a time keeps its own: for length:3:75 the part looked for is 3:75.
    EXPECT_NE(error.find(std::string(text).substr(std::string(text).find(':') + 1)), std::string::npos)
        << text << ": " << error;
    // A failed parse leaves no terms behind, so a caller cannot run half of a query by mistake.
    EXPECT_TRUE(q.terms.empty());
  }
}

// The expressions are in the FTS5 match syntax. The text goes in as a quoted string, with each
// quote inside it doubled, so that nothing typed is read as an operator. The prefix star has to
// stand after the closing quote; inside the quotes it would be part of the text. A column filter
// in braces comes first.
TEST(SearchParse, MatchExpressionsQuoteTheTextAndNameTheColumn) {
  EXPECT_EQ(search_match(word("say \"hi\"")), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(search_match(word("jag", SearchField::Author, false, true)), "{author} : \"jag\" *");
  EXPECT_EQ(search_match(word("x", SearchField::CatNo)), "{catno} : \"x\"");
}

// ---------------------------------------------------------------- answers

class Search : public StoreTest {
 protected:
  // Creates the files empty, so a test that builds on Search directly starts with no titles. A
  // fatal failure here makes the test body be skipped.
  void SetUp() override {
    for (Table* t : cat.tables()) ASSERT_EQ(t->create(), kOk) << t->layout().file;
  }

  // Adds a title and returns its number, by which songs, details and loans are tied to it. A year
  // or length of 0 stands for none. The check inside is an EXPECT because an ASSERT cannot be used
  // in a function that returns a value.
  int32_t add_title(const char* title, const char* artist, const char* medium = "CD",
                    int16_t year = 0, int32_t length = 0, const char* comment = "",
                    const char* category = "Rock") {
    TitleRecord t;
    t.TITLE = title;
    // Counted up before use, so the numbers run 1, 2, 3 in the order of adding. Tests below look
    // titles up by these numbers, so a title put in between shifts those after it.
    t.TITLE_NO = ++last_no;
    t.ARTIST = artist;
    t.MEDIA = medium;
    t.CATEGORY = category;
    t.COPYRIGHT = year;
    t.TOTAL_LENGTH = length;
    t.COMMENT = comment;
    EXPECT_EQ(cat.titles.add(t), kOk);
    return t.TITLE_NO;
  }
  // Does not check that title_no has a title; the random test below may add songs to a number
  // whose title has been deleted.
  void add_song(int32_t title_no, uint8_t no, const char* song, const char* author = "") {
    CutRecord c;
    c.TITLE_NO = title_no;
    c.CUT_NO = no;
    c.SONG_TITLE = song;
    c.AUTHOR = author;
    EXPECT_EQ(cat.songs.add(c), kOk);
  }

  // The titles of a query, in the order found.
  std::vector<std::string> find(const std::string& text) {
    SearchQuery q;
    std::string error;
    EXPECT_TRUE(parse_search(text, q, error)) << text << ": " << error;
    std::vector<SearchHit> hits;
    // No position and forward: from the first hit on. The limit of 100 is far above the few titles
    // of the fixture, so the whole answer comes in one page. A query without terms must also
    // return kOk, with no hits.
    EXPECT_EQ(search.page(q, nullptr, true, 100, hits), kOk) << text;
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.title.TITLE.str());
    return out;
  }

  // Paging over the titles of a query (SearchFixture's).
  void pages(const char* query, std::size_t titles);

  Catalogue cat;
  // Declared after cat, which it is built on: members are constructed in this order and destroyed
  // in reverse, so the catalogue outlives the search.
  TitleSearch search{cat};
  // The last title number given out. Deleting a title does not lower it, so a number is not used
  // twice.
  int32_t last_no = 0;
};

using Titles = std::vector<std::string>;

// Seven titles numbered 1 to 7 in the order added below, six of category Rock and one of Jazz. The
// tests rely on these numbers and counts, so a change here has to be carried into them.
class SearchFixture : public Search {
 protected:
  void SetUp() override {
    // A fatal failure inside a called function returns from that function alone; this wrapper
    // stops the rest of the setup too.
    ASSERT_NO_FATAL_FAILURE(Search::SetUp());
    const int32_t sticky = add_title("Sticky Fingers", "Rolling Stones", "LP", 1971, tv(46, 25));
    add_song(sticky, 1, "Brown Sugar", "Jagger/Richards");
    add_song(sticky, 2, "Wild Horses", "Jagger/Richards");
    const int32_t goats = add_title("Goats Head Soup", "Rolling Stones", "Cassette", 1973, tv(46, 56),
                                    "bought in Köln");
    add_song(goats, 1, "Angie", "Jagger/Richards");
    // Here the word live is in the comment alone, while Live Rust has it in its title. That tells
    // the query live, which finds both, from title:live.
    const int32_t live = add_title("Get Yer Ya-Ya's Out!", "Rolling Stones", "CD", 1970, tv(47, 0),
                                   "live at Madison Square Garden");
    add_song(live, 1, "Jumpin' Jack Flash", "Jagger/Richards");
    const int32_t kind = add_title("Kind of Blue", "Miles Davis", "LP", 1959, tv(45, 44), "", "Jazz");
    add_song(kind, 1, "So What", "Davis");
    const int32_t tokyo = add_title("\u6771\u4eac\u90fd\u5e81", "\u30c6\u30b9\u30c8", "CD", 2001);
    add_song(tokyo, 1, "\u0416\u0438\u0437\u043d\u044c", "");  // Жизнь
    add_title("Live Rust", "Neil Young", "CD", 1979, tv(62, 0), "", "Rock");
    // No year and no length: the title that year:<1960 must leave out, though 0 is less than 1960.
    add_title("\u00c9tude", "Caf\u00e9 Tacuba", "Cassette", 0, 0);
    DetailRecord d;
    d.TITLE_NO = kind;
    d.LABEL = "Columbia";
    // Several numbers in one field, one on each line; matched() is expected to show them joined by
    // a comma.
    d.CATALOG_NOS = "CL 1355\nCS 8163";
    d.TAGS = "modal\nclassic";
    d.BARCODE = "074646093520";
    ASSERT_EQ(cat.details.add(d), kOk);
    LoanRecord l;
    l.TITLE_NO = goats;
    l.BORROWER = "Ann Smith";
    l.LENT = "2026-12-01";
    ASSERT_EQ(cat.loans.add(l), kOk);
    // The same record is used again for a loan that has ended. It has to come second, since
    // RETURNED, once set, would stay in l and close the other loan as well.
    l.TITLE_NO = sticky;
    l.BORROWER = "Bob";
    l.RETURNED = "2026-12-20";  // back again
    ASSERT_EQ(cat.loans.add(l), kOk);
  }
};

TEST_F(SearchFixture, QueriesFindTheirTitlesInTitleOrder) {
  // Four characters, indexed as overlapping pairs: first and second, second and third, third and
  // fourth. A query of two neighbours is thus one of the pairs, and a single character is parsed
  // as a prefix of a pair. The last character begins no pair, so its case cannot be met by a
  // pair's prefix.
  const std::string tokyo = "\u6771\u4eac\u90fd\u5e81";
  // The titles are compared as a list, so their order counts and not just which are found.
  const struct {
    const char* query;
    Titles titles;
  } cases[] = {
      {"stones", {"Get Yer Ya-Ya's Out!", "Goats Head Soup", "Sticky Fingers"}},
      {"STONES angie", {"Goats Head Soup"}},               // words in different records
      {"angie stones live", {}},                           // all words must match
      {"live", {"Get Yer Ya-Ya's Out!", "Live Rust"}},     // comment, title
      {"title:live", {"Live Rust"}},
      {"artist:\"rolling stones\" -song:angie", {"Get Yer Ya-Ya's Out!", "Sticky Fingers"}},
      {"\"stones rolling\"", {}},                          // a phrase keeps its order
      {"\"wild horses\"", {"Sticky Fingers"}},
      {"song:horse", {}},                                  // words are whole
      {"song:hors*", {"Sticky Fingers"}},
      {"author:davis", {"Kind of Blue"}},
      {"jumpin jack", {"Get Yer Ya-Ya's Out!"}},           // punctuation is no word
      {"koln", {"Goats Head Soup"}},                       // accents fold
      {"ETUDE cafe", {"\u00c9tude"}},
      {"\u0436\u0418\u0417\u041d\u042c", {tokyo}},         // Cyrillic case folds
      {"\u4eac\u90fd", {tokyo}},                           // a word inside a run of pairs
      {"\u6771\u4eac\u90fd", {tokyo}},
      {"\u5e81", {tokyo}},                                 // its last character alone
      {"\u4eac", {tokyo}},                                 // a character inside it
      {"\u90fd\u4eac", {}},
      {"\uff34\uff25\uff33\uff34", {}},                    // wide Latin is not the katakana
      {"\u30c6\u30b9\u30c8", {tokyo}},
      {"medium:lp", {"Kind of Blue", "Sticky Fingers"}},
      {"category:jazz", {"Kind of Blue"}},
      {"label:columbia", {"Kind of Blue"}},
      {"catno:\"cs 8163\"", {"Kind of Blue"}},
      {"catno:8163 -tag:modal", {}},
      {"tag:classic", {"Kind of Blue"}},
      {"barcode:074646093520", {"Kind of Blue"}},
      {"loaned:", {"Goats Head Soup"}},                    // out now; Bob's came back
      {"loaned:smith", {"Goats Head Soup"}},
      {"loaned:bob", {}},
      {"stones -loaned:", {"Get Yer Ya-Ya's Out!", "Sticky Fingers"}},
      {"year:1970..1979", {"Get Yer Ya-Ya's Out!", "Goats Head Soup", "Live Rust", "Sticky Fingers"}},
      {"year:1970..1979 -stones", {"Live Rust"}},
      {"year:<1960", {"Kind of Blue"}},                    // a title without a year is in none
      {"length:>60:00", {"Live Rust"}},
      {"length:46:00..46:59 stones", {"Goats Head Soup", "Sticky Fingers"}},
      {"length:47", {"Get Yer Ya-Ya's Out!"}},
      {"-stones -davis -young", {"\u00c9tude", tokyo}},  // etude sorts before
      {"\"\"", {}},
      {"nothing", {}},
  };
  // Each way of finding them: driven by a rare word, and walking the titles in order.
  for (const int rare : {5000, 0}) {
    SCOPED_TRACE(rare ? "a rare word drives" : "the titles walked in order");
    // The threshold under which a word counts as rare. With 5000 the words of this small catalogue
    // are rare; with 0 none can be. The same table is run both ways because the way of finding
    // must not change the answer.
    search.rare_below(rare);
    for (const auto& c : cases) EXPECT_EQ(find(c.query), c.titles) << c.query;
  }
}

// No title holds the word nothing, so excluding it leaves all seven. A query of exclusions alone
// has no word to drive it, so it is run once, outside the loop.
TEST_F(SearchFixture, PagesGoForwardAndBackFromAPosition) {
  // Every title, walked in order; and the six of a word, driven by it or walked.
  ASSERT_NO_FATAL_FAILURE(pages("-nothing", 7));
  for (const int rare : {5000, 0}) {
    SCOPED_TRACE(rare);
    search.rare_below(rare);
    ASSERT_NO_FATAL_FAILURE(pages("category:rock", 6));
  }
}

// Takes the whole answer as the reference, then reads pages on both sides of its third hit and
// compares record numbers. The query has to find at least six titles, as all[5] is read.
void Search::pages(const char* query, std::size_t titles) {
  SearchQuery q;
  std::string error;
  ASSERT_TRUE(parse_search(query, q, error));
  std::vector<SearchHit> all, page;
  ASSERT_EQ(search.page(q, nullptr, true, 100, all), kOk);
  // Has to be fatal: the lines below index into all.
  ASSERT_EQ(all.size(), titles);
  // The key together with the record number, so that the position names one hit even if two titles
  // had the same key.
  SearchPosition at{all[2].key, all[2].recno};
  ASSERT_EQ(search.page(q, &at, true, 3, page), kOk);
  ASSERT_EQ(page.size(), 3u);
  // The hit at the position is not repeated: after all[2] the page holds all[3], all[4] and
  // all[5].
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page[static_cast<std::size_t>(i)].recno, all[static_cast<std::size_t>(3 + i)].recno);
  // Backward, five are asked for but only all[1] and all[0] lie before the position, so the page
  // comes back short without an error.
  ASSERT_EQ(search.page(q, &at, false, 5, page), kOk);
  ASSERT_EQ(page.size(), 2u);  // nearest first
  EXPECT_EQ(page[0].recno, all[1].recno);
  EXPECT_EQ(page[1].recno, all[0].recno);
  // Starts as true, so the check below passes only if any() itself writes false.
  bool found = true;
  SearchPosition last{all.back().key, all.back().recno};
  ASSERT_EQ(search.any(q, &last, true, found), kOk);
  EXPECT_FALSE(found);
}

TEST_F(SearchFixture, MatchedSaysWhatTheRowDoesNotShow) {
  // An empty line means that what the query matched already stands in the title's row. In the
  // second case stones is in the artist shown, so only horses needs a line, and it names the song.
  const struct {
    const char* query;
    const char* title;
    const char* line;
  } cases[] = {
      {"angie", "Goats Head Soup", "Song 1: Angie - Jagger/Richards"},
      {"stones horses", "Sticky Fingers", "Song 2: Wild Horses - Jagger/Richards"},
      {"stones", "Sticky Fingers", ""},  // the row shows the artist
      {"madison", "Get Yer Ya-Ya's Out!", "Comment: live at Madison Square Garden"},
      {"catno:1355", "Kind of Blue", "Cat. no: CL 1355, CS 8163"},
  };
  for (const auto& c : cases) {
    SearchQuery q;
    std::string error;
    ASSERT_TRUE(parse_search(c.query, q, error));
    std::vector<SearchHit> hits;
    ASSERT_EQ(search.page(q, nullptr, true, 10, hits), kOk);
    // The title wanted need not come first: stones finds three titles, and Sticky Fingers is the
    // last of them.
    const auto it = std::find_if(hits.begin(), hits.end(),
                                 [&](const SearchHit& h) { return h.title.TITLE.str() == c.title; });
    // Fatal, since the next line reads through the iterator.
    ASSERT_NE(it, hits.end()) << c.query;
    EXPECT_EQ(search.matched(q, it->title), c.line) << c.query;
  }
}

TEST_F(SearchFixture, EveryWriteIsFoundAtOnceAndAUnitRolledBackTakesItsWordsBack) {
  // a title changed
  TitleRecord t;
  // Number 1 is Sticky Fingers, the first title added; the get by key fills in the rest of the
  // record, so the put changes two fields and keeps the others.
  t.TITLE_NO = 1;
  ASSERT_EQ(cat.titles.get(TitleRecord::TITLE_NO_KEY, t), kOk);
  // Kept for the removal further down, after reads and writes in the other files.
  const int32_t recno = cat.titles.pointer();
  t.ARTIST = "The Stones";
  t.TITLE = "Sticky Fingers (Deluxe)";
  ASSERT_EQ(cat.titles.put(recno, t), kOk);
  EXPECT_EQ(find("deluxe"), Titles{"Sticky Fingers (Deluxe)"});
  // The new artist no longer has the word Rolling, so the old words must leave the index as the
  // new ones enter it.
  EXPECT_EQ(find("rolling"), (Titles{"Get Yer Ya-Ya's Out!", "Goats Head Soup"}));
  EXPECT_EQ(find("brown sugar"), Titles{"Sticky Fingers (Deluxe)"});  // its songs stay
  // a song deleted
  CutRecord c;
  c.TITLE_NO = 2;
  c.CUT_NO = 1;
  ASSERT_EQ(cat.songs.get(CutRecord::TITLE_NO_KEY, c), kOk);
  ASSERT_EQ(cat.songs.remove(cat.songs.pointer()), kOk);
  EXPECT_EQ(find("angie"), Titles{});
  // details changed
  DetailRecord d;
  // Number 4 is Kind of Blue, the one title with details.
  d.TITLE_NO = 4;
  ASSERT_EQ(cat.details.get(DetailRecord::TITLE_NO_KEY, d), kOk);
  d.LABEL = "Sony";
  ASSERT_EQ(cat.details.put(cat.details.pointer(), d), kOk);
  EXPECT_EQ(find("label:columbia"), Titles{});
  EXPECT_EQ(find("label:sony"), Titles{"Kind of Blue"});
  // a title deleted
  ASSERT_EQ(cat.titles.remove(recno), kOk);
  EXPECT_EQ(find("deluxe"), Titles{});
  // a unit rolled back: neither the records nor their words stay
  {
    // The unit is never committed, so the end of this block rolls it back.
    AtomicUnit unit(cat.store());
    const int32_t no = add_title("Exile on Main St.", "Rolling Stones");
    add_song(no, 1, "Tumbling Dice");
    // Within the unit its own writes are already found, before any commit.
    EXPECT_EQ(find("tumbling"), Titles{"Exile on Main St."});
  }
  EXPECT_EQ(find("tumbling"), Titles{});
  EXPECT_EQ(find("exile"), Titles{});
}

// The titles each of these words finds, over the whole catalogue.
std::map<std::string, std::vector<int32_t>> answers(TitleSearch& search) {
  // A word that finds nothing gets no entry, since out[w] is made only when there is a hit. The
  // record numbers keep the order found, so comparing two of these maps compares the order as
  // well.
  std::map<std::string, std::vector<int32_t>> out;
  for (const char* w : {"red", "blue", "green", "song", "one", "two", "three", "-red", "title:blue",
                        "song:green", "author:two", "re*"}) {
    SearchQuery q;
    std::string error;
    parse_search(w, q, error);
    std::vector<SearchHit> hits;
    // Above the number of titles there can be: the random test makes 400 steps and adds at most
    // one title in each.
    EXPECT_EQ(search.page(q, nullptr, true, 1000, hits), kOk);
    for (const auto& h : hits) out[w].push_back(h.recno);
  }
  return out;
}

TEST_F(Search, AnIndexKeptWriteByWriteAnswersAsOneMadeAfresh) {
  // A fixed seed, so a failing run can be repeated.
  std::mt19937 rng(23);
  const char* words[] = {"red", "blue", "green", "one", "two", "three"};
  auto text = [&] {
    return std::string(words[rng() % 6]) + " " + words[rng() % 6];
  };
  for (int step = 0; step < 400; ++step) {
    // Of the values 0 to 5, 0 and 1 add a title, 2 adds a song, 3 changes or deletes a title, and
    // 4 and 5 change or delete a song.
    const int what = static_cast<int>(rng() % 6);
    // The first five steps add titles whatever was drawn. That also keeps last_no above zero for
    // the remainders taken below.
    if (what <= 1 || last_no < 5) {
      add_title(text().c_str(), text().c_str());
    } else if (what == 2) {
      add_song(static_cast<int32_t>(1 + rng() % static_cast<unsigned>(last_no)),
               static_cast<uint8_t>(rng() % 256), ("song " + text()).c_str(), text().c_str());
    } else {
      // change or delete a title or a song picked by number
      const bool song = what >= 4;
      if (song) {
        CutRecord c;
        c.TITLE_NO = static_cast<int32_t>(1 + rng() % static_cast<unsigned>(last_no));
        // With the cut number left blank this stands before the songs of that title. If it has
        // none, next() goes on to a song of a later title, which serves as well; at the end of the
        // file the step does nothing.
        cat.songs.set_at(CutRecord::TITLE_NO_KEY, c);
        if (!cat.songs.next(c).ok()) continue;
        if (rng() % 2) {
          c.SONG_TITLE = text();
          (void)cat.songs.put(c);  // may repeat a key: then nothing is written
        } else {
          ASSERT_EQ(cat.songs.remove(), kOk);
        }
      } else {
        TitleRecord t;
        t.TITLE_NO = static_cast<int32_t>(1 + rng() % static_cast<unsigned>(last_no));
        // The title may have been deleted in an earlier step; then this step does nothing.
        if (!cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok()) continue;
        if (rng() % 3) {
          t.TITLE = text();
          t.ARTIST = text();
          ASSERT_EQ(cat.titles.put(cat.titles.pointer(), t), kOk);
        } else {
          ASSERT_EQ(cat.titles.remove(cat.titles.pointer()), kOk);
        }
      }
    }
  }
  const auto kept = answers(search);
  // Guards against comparing empty answers with empty answers. If red had found nothing, at()
  // would throw and fail the test too.
  ASSERT_FALSE(kept.at("red").empty());
  // made afresh: a rebuild of the keys makes the index again
  ASSERT_EQ(cat.songs.build_keys(), kOk);
  // The right side is what the index held after the single writes, the left what the rebuilt one
  // answers; the records did not change in between.
  EXPECT_EQ(answers(search), kept);
  // and the same after the catalogue is opened again
  ASSERT_EQ(cat.close(), kOk);
  for (Table* t : cat.tables()) ASSERT_EQ(t->open(), kOk);
  EXPECT_EQ(answers(search), kept);
}

// The plan SQLite makes of the statement a query runs, each step's detail on a line.
std::string plan(Catalogue& cat, TitleSearch& search, const char* text, bool positioned) {
  SearchQuery q;
  std::string error;
  EXPECT_TRUE(parse_search(text, q, error));
  // Gives the SQL without running it. The values it takes need not be bound, since only the plan
  // is asked for.
  const TitleSearch::Statement st = search.statement(q, positioned, true);
  // The store's own connection, on which its files are open under the names the statement uses.
  sqlite3* db = detail::Connection::of(cat.store())->db();
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + st.sql).c_str(), -1, &s, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  std::string out;
  while (s && sqlite3_step(s) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(s, 3)) + std::string("\n");
  // Also right when the prepare failed: s is then null, the loop is skipped and finalizing null
  // does nothing.
  sqlite3_finalize(s);
  return out;
}

// The two ways of finding titles as SQLite plans them: a rare word's titles looked up by
// number (TITLE_NO_KEY) and sorted; common words walked along TITLE_KEY, which a
// position seeks into, every term a probe of the index bounded to the title's rows.
TEST_F(SearchFixture, EachWayIsPlannedAsItIsMeant) {
  // rare_below has not been called yet, so this runs with the threshold a TitleSearch starts with,
  // under which a word of three titles is rare.
  const std::string driven = plan(cat, search, "stones", true);
  EXPECT_NE(driven.find("TITLE_NO_KEY"), std::string::npos) << driven;
  EXPECT_NE(driven.find("kv_search VIRTUAL TABLE"), std::string::npos) << driven;
  search.rare_below(0);
  const std::string walked = plan(cat, search, "stones -angie", true);
  // SQLite's wording for an index on an expression with a lower bound. The bound comes from the
  // position, so a later page seeks to its start instead of reading all the titles before it.
  EXPECT_NE(walked.find("USING INDEX TITLE_KEY (<expr>>?)"), std::string::npos) << walked;
  EXPECT_EQ(walked.find("TEMP B-TREE"), std::string::npos) << "no sort: the walk is in order\n" << walked;
  // The index is asked once more for each title walked, instead of first collecting all the titles
  // of a word.
  EXPECT_NE(walked.find("CORRELATED SCALAR SUBQUERY"), std::string::npos) << walked;
}

// Runs sql on the file at path with a plain connection.
void exec_on(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // Copied before the buffer is freed, so that everything is released by the time the ASSERT at
  // the end may return.
  const std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

TEST_F(SearchFixture, AMissingOrStaleIndexIsMadeAgainAsTheCatalogueOpens) {
  const Titles stones{"Get Yer Ya-Ya's Out!", "Goats Head Soup", "Sticky Fingers"};
  const struct {
    const char* name;
    const char* sql;
  } cases[] = {
      // a catalogue of a version without the index
      {"no index", "DROP TABLE kv_search_data; DROP TABLE kv_search_idx; DROP TABLE kv_search_config;"
                   "PRAGMA writable_schema=ON; DELETE FROM sqlite_schema WHERE name = 'kv_search';"
                   "PRAGMA writable_schema=OFF; DELETE FROM meta WHERE name = 'search'"},
      // made under another folding rule
      {"another rule", "UPDATE meta SET value = 'old-rule|1' WHERE name = 'search'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Closed first, because the file is then changed through a connection the store knows nothing
    // of; what is checked is the work done at the next open.
    ASSERT_EQ(cat.close(), kOk);
    // A comment changed behind the index's back: found only by an index made again.
    ASSERT_NO_FATAL_FAILURE(exec_on(cat.titles.table().layout().path(),
                                    std::string(c.sql) + "; UPDATE records SET \"COMMENT\" = "
                                                         "'zebra' WHERE \"TITLE_NO\" = 4"));
    for (Table* t : cat.tables()) ASSERT_EQ(t->open(), kOk) << t->layout().file;
    EXPECT_EQ(find("stones"), stones);
    // This word comes from the songs and the next from the details, so an index made again from
    // the titles file alone would miss them.
    EXPECT_EQ(find("angie"), Titles{"Goats Head Soup"});
    EXPECT_EQ(find("tag:modal"), Titles{"Kind of Blue"});
    EXPECT_EQ(find("zebra"), Titles{"Kind of Blue"});
  }
}

}  // namespace
}  // namespace kv::data
