// The details form of a title through the virtual terminal: opened from the title lists'
// More menu (F6), its fields and their rules, and what it stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/calendar.hpp"
#include "data/records.hpp"
#include "details/details.hpp"
#include "support/catalogue.hpp"
#include "titles/titles.hpp"

namespace kv::details {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// The form's window: 23 rows by 78 columns, centred, so window row r is screen row r + 1
// and window column c screen column c + 1.
constexpr int kTop = 2;
constexpr int kLeft = 2;
constexpr int kMessageRow = kTop + 5;

// The fields in the order the form visits them.
enum Field {
  kLabel,
  kCatalogNos,
  kBarcode,
  kReleased,
  kDiscs,
  kCountry,
  kFormat,
  kMediaCond,
  kSleeveCond,
  kRating,
  kAdded,
  kBought,
  kPrice,
  kCurrency,
  kWhereBought,
  kLocation,
  kTags,
  kDiscogsId,
  kMbId,
  kFullTitle,
  kFullArtist,
};

class DetailsFormTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    add_title("Giant Steps", 1, "John Coltrane");
  }
  // The stored title numbered number.
  TitleRecord title(int32_t number) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = number;
    EXPECT_TRUE(cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok()) << "title " << number;
    return t;
  }
  // Runs the details form of title number until it returns or the keys run out.
  bool edit(int32_t number) {
    const TitleRecord t = title(number);
    return run([&] { edit_details(cat, t); });
  }
  // Keys that go from the first field to field f.
  void go_to(Field f) {
    for (int i = 0; i < f; ++i) vt->keys({k::Enter});
  }
  // The message line of a screen, without its blanks.
  static std::string message(const ui::Grid& g) {
    const std::string line = VT::text(g, kMessageRow, kLeft + 24, 30);
    const auto first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : std::string(trim_right(line.substr(first)));
  }
  DetailRecord stored(int32_t number, bool* found = nullptr) {
    return details_of(cat, number, found);
  }
};

// A collector's details of Giant Steps, every field filled.
DetailRecord full(int32_t number) {
  DetailRecord d;
  d.TITLE_NO = number;
  d.LABEL = "Atlantic";
  d.CATALOG_NOS = "SD 1311\nATL 1311";
  d.BARCODE = "075678155529";
  d.RELEASED = "1960-01";
  d.COUNTRY = "US";
  d.FORMAT = "LP, Album, Stereo";
  d.DISCS = 1;
  d.MEDIA_COND = "VG+";
  d.SLEEVE_COND = "G";
  d.RATING = 5;
  d.ADDED = "2021-03-04";
  d.BOUGHT = "2021-02-27";
  d.PRICE = 2450;
  d.CURRENCY = "EUR";
  d.WHERE_BOUGHT = "Record fair";
  d.LOCATION = "Shelf 3, box 2";
  d.TAGS = "jazz\nhard bop";
  d.DISCOGS_ID = "1234567";
  d.MB_ID = "0a1b2c3d-0000-4000-8000-000000000001";
  d.FULL_TITLE = "Giant Steps (Original Atlantic Recording, Remastered, With Alternate Takes)";
  d.FULL_ARTIST = "John Coltrane Quartet";
  return d;
}

TEST_F(DetailsFormTest, ShowsTheTitleAndEveryFieldOfItsDetails) {
  ASSERT_TRUE(cat.details.add(full(1)).ok());
  vt->keys({VT::kSnapshot});
  EXPECT_FALSE(edit(1));
  const ui::Grid& g = vt->snapshots()[0];
  std::string window;
  for (int r = kTop; r < kTop + 23; ++r) window += VT::text(g, r, kLeft, 78) + "\n";
  // The free memory at the bottom right, blanked here to compare the rest.
  const std::string memory = VT::text(g, kTop + 22, kLeft + 70, 6);
  window.replace(window.rfind(memory), memory.size(), std::string(6, ' '));
  EXPECT_EQ(window,
            "╔════════════════════════════════════════════════════════════════════════════╗\n"
            "║                                  Details                                   ║\n"
            "║        Title: Giant Steps                                                  ║\n"
            "║       Artist: John Coltrane                                                ║\n"
            "╠════════════════════════════════════════════════════════════════════════════╣\n"
            "║                           Record will be Changed                           ║\n"
            "║        Label: Atlantic                                                     ║\n"
            "║ Catalogue No: SD 1311; ATL 1311                                            ║\n"
            "║      Barcode: 075678155529     Released: 1960-01      Discs:   1           ║\n"
            "║      Country: US                                                           ║\n"
            "║       Format: LP, Album, Stereo                                            ║\n"
            "║   Media Cond: None M NM VG+ VG G+ G F P                                    ║\n"
            "║  Sleeve Cond: None M NM VG+ VG G+ G F P                                    ║\n"
            "║       Rating: 5    Date Added: 2021-03-04    Bought: 2021-02-27            ║\n"
            "║        Price: 24.50         Currency: EUR                                  ║\n"
            "║ Where Bought: Record fair                                                  ║\n"
            "║     Location: Shelf 3, box 2                                               ║\n"
            "║         Tags: jazz; hard bop                                               ║\n"
            "║   Discogs Id: 1234567                                                      ║\n"
            "║  MusicBrainz: 0a1b2c3d-0000-4000-8000-000000000001                         ║\n"
            "║   Full Title: Giant Steps (Original Atlantic Recording, Remastered, With A ║\n"
            "║  Full Artist: John Coltrane Quartet                                        ║\n"
            "╚═══════════════════════════════[ F1 - Help ]════════════════════════        ╝\n");
  EXPECT_NE(memory.find_first_of("0123456789"), std::string::npos) << memory;
  EXPECT_EQ(memory.size(), 6u) << "five columns and k: " << memory;
  EXPECT_EQ(memory.back(), 'k');
  // The grades chosen carry the mark; labels light cyan, the message yellow, on blue.
  const auto colours = [&](int window_row, int window_col) {
    return g[kTop + window_row - 2][kLeft + window_col - 2].colors;
  };
  EXPECT_NE(colours(12, 27), colours(12, 17)) << "VG+ is marked, None is not";
  EXPECT_NE(colours(13, 37), colours(13, 17)) << "G is marked";
  EXPECT_EQ(colours(7, 10), (ui::Colors{11, 1}));
  EXPECT_EQ(colours(6, 30), (ui::Colors{14, 1}));
  EXPECT_EQ(colours(2, 36), (ui::Colors{15, 1}));
}

// Every field typed is stored as the record's field, and shown again when the form opens
// next: from F6, Details in either title list, on the highlighted title.
TEST_F(DetailsFormTest, DetailsTypedFromTheMoreMenuOfEitherListAreStoredAndShownAgain) {
  add_title("Blue Train", 2, "John Coltrane");
  add_title("A Love Supreme", 3, "John Coltrane");
  for (const titles::TitleOrder order :
       {titles::TitleOrder::ByTitle, titles::TitleOrder::ByArtist}) {
    SCOPED_TRACE(order == titles::TitleOrder::ByTitle ? "by title" : "by artist");
    cat.details.set_record_order();
    for (DetailRecord d; cat.details.next(d).ok();) ASSERT_TRUE(cat.details.remove().ok());
    // Blue Train is the second title in either order: by title after A Love Supreme, by
    // artist (all three of one) in record order after Giant Steps.
    const int32_t second = 2;
    vt->keys({k::Down, k::F6, VT::kSnapshot, k::Enter, VT::kSnapshot});
    vt->type("Atlantic").keys({k::Enter}).type("SD 1317; SD-1317").keys({k::Enter});
    vt->type("075678155529").keys({k::Enter}).type("1958-01").keys({k::Enter});
    vt->type("1").keys({k::Enter}).type("US").keys({k::Enter});
    vt->type("LP, Album, Mono").keys({k::Enter});
    vt->type("N").keys({k::Enter}).type("V").type("V").keys({k::Enter});
    vt->type("4").keys({k::Enter}).type("2021-03-04").keys({k::Enter});
    vt->type("2021-02-27").keys({k::Enter}).type("24,5").keys({k::Enter});
    vt->type("eur").keys({k::Enter}).type("Record fair").keys({k::Enter});
    vt->type("Shelf 3").keys({k::Enter}).type(" jazz ;hard bop;; ").keys({k::Enter});
    vt->type("1234567").keys({k::Enter}).type("0a1b2c3d-0000-4000-8000-000000000001");
    vt->keys({k::Enter});
    const std::string long_title(120, 'x');
    vt->type(long_title).keys({k::Enter}).type("John William Coltrane").keys({k::Enter});
    // Back in the list: open the details again, and leave them.
    vt->keys({k::F6, k::Enter, VT::kSnapshot, k::Esc, k::Esc});
    const std::size_t before = vt->snapshots().size();
    ASSERT_TRUE(run([&] { titles::title_list(cat, order); }));
    ASSERT_EQ(vt->snapshots().size(), before + 3);
    const ui::Grid* snaps = &vt->snapshots()[before];
    EXPECT_EQ(VT::text(snaps[0], 23, 19, 9), "F6 - More") << "the key text of the list";
    // The More menu, centred on the list, offers the title's actions.
    for (const char* item : {" Details ", " Lend/Return ", " Loan History "}) {
      bool offered = false;
      for (int r = 10; r <= 16; ++r)
        offered = offered || VT::text(snaps[0], r, 30, 22).find(item) != std::string::npos;
      EXPECT_TRUE(offered) << "the More menu offers" << item;
    }
    EXPECT_EQ(trim_right(VT::text(snaps[1], kTop + 2, kLeft + 16, 40)), title(second).TITLE.str())
        << "the highlighted title's details";
    EXPECT_EQ(message(snaps[1]), "Record will be Added");

    bool found = false;
    const DetailRecord d = stored(second, &found);
    ASSERT_TRUE(found) << "stored under the highlighted title's number";
    EXPECT_EQ(cat.details.records(), 1);
    EXPECT_EQ(d.LABEL.str(), "Atlantic");
    EXPECT_EQ(d.CATALOG_NOS.str(), "SD 1317\nSD-1317");
    EXPECT_EQ(d.BARCODE.str(), "075678155529");
    EXPECT_EQ(d.RELEASED.str(), "1958-01");
    EXPECT_EQ(d.DISCS, 1);
    EXPECT_EQ(d.COUNTRY.str(), "US");
    EXPECT_EQ(d.FORMAT.str(), "LP, Album, Mono");
    EXPECT_EQ(d.MEDIA_COND.str(), "NM");
    EXPECT_EQ(d.SLEEVE_COND.str(), "VG");
    EXPECT_EQ(d.RATING, 4);
    EXPECT_EQ(d.ADDED.str(), "2021-03-04");
    EXPECT_EQ(d.BOUGHT.str(), "2021-02-27");
    EXPECT_EQ(d.PRICE, 2450);
    EXPECT_EQ(d.CURRENCY.str(), "EUR");
    EXPECT_EQ(d.WHERE_BOUGHT.str(), "Record fair");
    EXPECT_EQ(d.LOCATION.str(), "Shelf 3");
    EXPECT_EQ(d.TAGS.str(), "jazz\nhard bop");
    EXPECT_EQ(d.DISCOGS_ID.str(), "1234567");
    EXPECT_EQ(d.MB_ID.str(), "0a1b2c3d-0000-4000-8000-000000000001");
    EXPECT_EQ(d.FULL_TITLE.str(), long_title) << "more than the line shows";
    EXPECT_EQ(d.FULL_ARTIST.str(), "John William Coltrane");

    const ui::Grid& again = snaps[2];
    EXPECT_EQ(message(again), "Record will be Changed");
    EXPECT_EQ(VT::text(again, kTop + 7, kLeft + 16, 18), "SD 1317; SD-1317  ");
    EXPECT_EQ(VT::text(again, kTop + 14, kLeft + 16, 10), "24.50     ");
    EXPECT_EQ(VT::text(again, kTop + 17, kLeft + 16, 16), "jazz; hard bop  ");
    EXPECT_EQ(VT::text(again, kTop + 20, kLeft + 16, 60), std::string(60, 'x'));
  }
}

// The stored value of a field, as text.
std::string value_of(const DetailRecord& d, Field f) {
  switch (f) {
    case kBarcode: return d.BARCODE.str();
    case kReleased: return d.RELEASED.str();
    case kDiscs: return std::to_string(d.DISCS);
    case kMediaCond: return d.MEDIA_COND.str();
    case kSleeveCond: return d.SLEEVE_COND.str();
    case kRating: return std::to_string(d.RATING);
    case kAdded: return d.ADDED.str();
    case kBought: return d.BOUGHT.str();
    case kPrice: return std::to_string(d.PRICE);
    case kCurrency: return d.CURRENCY.str();
    default: return "(no rule)";
  }
}

// Each rule of a field: what it takes, what it refuses (the message on the message line,
// and the form is not stored while the value stands), what it only warns of.
TEST_F(DetailsFormTest, FieldRules) {
  enum Result { kTaken, kRefused };
  const struct Case {
    Field field;
    std::vector<int> keys;  // typed into the field before Enter
    Result result;
    const char* message;  // on the message line after the field ("" for the mode's)
    const char* stored;   // the field's value as stored, when taken
  } cases[] = {
      {kReleased, {'1', '9', '7', '7'}, kTaken, "", "1977"},
      {kReleased, {'1', '9', '7', '7', '-', '0', '5'}, kTaken, "", "1977-05"},
      {kReleased, {'1', '9', '7', '7', '-', '0', '5', '-', '1', '3'}, kTaken, "", "1977-05-13"},
      {kReleased, {'1', '9', '7', '7', '-', '1', '3'}, kRefused, "Release date: YYYY[-MM[-DD]]",
       ""},
      {kReleased, {'7', '7'}, kRefused, "Release date: YYYY[-MM[-DD]]", ""},
      {kReleased, {'1', '9', '7', '7', '-', '0', '2', '-', '3', '0'}, kRefused,
       "Release date: YYYY[-MM[-DD]]", ""},
      {kReleased, {'M', 'a', 'y', ' ', '7', '7'}, kRefused, "Release date: YYYY[-MM[-DD]]", ""},
      {kAdded, {'2', '0', '2', '4', '-', '0', '2', '-', '2', '9'}, kTaken, "", "2024-02-29"},
      {kAdded, {'2', '0', '2', '3', '-', '0', '2', '-', '2', '9'}, kRefused,
       "Date must be YYYY-MM-DD", ""},
      {kAdded, {'2', '0', '2', '4', '-', '5', '-', '1'}, kRefused, "Date must be YYYY-MM-DD", ""},
      {kAdded, {'2', '0', '2', '4'}, kRefused, "Date must be YYYY-MM-DD", ""},
      {kBought, {'2', '0', '2', '4', '-', '0', '5', '-', '1', '3'}, kTaken, "", "2024-05-13"},
      {kBought, {'1', '3', '/', '0', '5', '/', '2', '4'}, kRefused, "Date must be YYYY-MM-DD", ""},
      {kRating, {'5'}, kTaken, "", "5"},
      {kRating, {'0'}, kTaken, "", "0"},
      {kRating, {'6'}, kRefused, "Rating is 0 to 5", ""},
      {kRating, {'9'}, kRefused, "Rating is 0 to 5", ""},
      {kDiscs, {'2', '5', '5'}, kTaken, "", "255"},
      {kDiscs, {'2', '5', '6'}, kRefused, "At most 255 discs", ""},
      // A barcode is kept as typed; a wrong check digit is only told.
      {kBarcode, {'4', '0', '0', '6', '3', '8', '1', '3', '3', '3', '9', '3', '1'}, kTaken, "",
       "4006381333931"},
      {kBarcode, {'4', '0', '0', '6', '3', '8', '1', '3', '3', '3', '9', '3', '2'}, kTaken,
       "EAN-13 check digit should be 1", "4006381333932"},
      {kBarcode, {'0', '3', '6', '0', '0', '0', '2', '9', '1', '4', '5', '2'}, kTaken, "",
       "036000291452"},
      {kBarcode, {'0', '3', '6', '0', '0', '0', '2', '9', '1', '4', '5', '3'}, kTaken,
       "UPC-A check digit should be 2", "036000291453"},
      {kBarcode, {'0', ' ', '3', '6', '0', '0', '0', ' ', '2', '9', '1', '4', '5', '2'}, kTaken, "",
       "0 36000 291452"},
      {kBarcode, {'1', '2', '3', '4', '5', '6', '7', '0'}, kTaken, "Not an EAN-13 or UPC-A code",
       "12345670"},
      // The grades, chosen with their first letter (or Left and Right) from None.
      {kMediaCond, {}, kTaken, "", ""},
      {kMediaCond, {'M'}, kTaken, "", "M"},
      {kMediaCond, {'N'}, kTaken, "", "NM"},
      {kMediaCond, {'V'}, kTaken, "", "VG+"},
      {kMediaCond, {'V', 'V'}, kTaken, "", "VG"},
      {kMediaCond, {'G'}, kTaken, "", "G+"},
      {kMediaCond, {'G', 'G'}, kTaken, "", "G"},
      {kMediaCond, {k::Left}, kTaken, "", "P"},
      {kMediaCond, {'V', k::Home}, kTaken, "", ""},
      {kSleeveCond, {'F'}, kTaken, "", "F"},
      {kSleeveCond, {k::Right, k::Right}, kTaken, "", "NM"},
      {kPrice, {'2', '4', ',', '5'}, kTaken, "", "2450"},
      {kPrice, {'9', '.', '9', '9'}, kTaken, "", "999"},
      {kPrice, {'a', 'b', 'c'}, kRefused, "Price as 12.50", ""},
      {kPrice, {'1', '2', '.', '3', '4', '5'}, kRefused, "Price as 12.50", ""},
      {kCurrency, {'e', 'u', 'r'}, kTaken, "", "EUR"},
      {kCurrency, {'U', 'S'}, kRefused, "Currency: 3 letters (EUR)", ""},
      {kCurrency, {'E', '1', 'R'}, kRefused, "Currency: 3 letters (EUR)", ""},
  };
  int32_t number = 10;
  for (const Case& c : cases) {
    ++number;
    add_title("Title " + std::to_string(number), number);
    SCOPED_TRACE(number);
    const std::size_t snaps = vt->snapshots().size();  // the case's own follow
    go_to(c.field);
    vt->keys(c.keys).keys({k::Enter, VT::kSnapshot, k::CtrlEnter});
    const bool returned = edit(number);
    ASSERT_GT(vt->snapshots().size(), snaps);
    const std::string want = *c.message ? c.message : "Record will be Added";
    EXPECT_EQ(message(vt->snapshots()[snaps]), want);
    bool found = false;
    const DetailRecord d = stored(number, &found);
    if (c.result == kRefused) {
      EXPECT_FALSE(returned) << "the form waits in the field";
      EXPECT_FALSE(found) << "nothing is stored";
    } else {
      EXPECT_TRUE(returned);
      EXPECT_EQ(value_of(d, c.field), c.stored);
      EXPECT_EQ(found, !blank(d)) << "details are stored unless they are blank";
    }
  }
}

// What is stored: nothing for details left blank or abandoned; today's date as the date
// added when details are first stored, unless one is given; a record blanked is deleted.
TEST_F(DetailsFormTest, WhatIsStoredAndWhen) {
  vt->type("Atlantic").keys({k::Esc});  // back to the first field: left
  ASSERT_TRUE(edit(1));
  EXPECT_EQ(cat.details.records(), 0) << "Esc stores nothing";
  vt->type("Atlantic").keys({k::CtrlEsc});
  ASSERT_TRUE(edit(1));
  EXPECT_EQ(cat.details.records(), 0) << "nor does Ctrl-Esc";
  vt->keys({k::CtrlEnter});
  ASSERT_TRUE(edit(1));
  EXPECT_EQ(cat.details.records(), 0) << "blank details are not stored";

  vt->type("Atlantic").keys({k::CtrlEnter});
  ASSERT_TRUE(edit(1));
  bool found = false;
  DetailRecord d = stored(1, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(d.LABEL.str(), "Atlantic");
  EXPECT_EQ(d.ADDED.str(), base::iso_today()) << "the day they were first stored";

  // A change keeps the date added as stored, and a date given is kept.
  ASSERT_TRUE(cat.details.get(DetailRecord::TITLE_NO_KEY, d).ok());
  d.ADDED = "2001-01-01";
  ASSERT_TRUE(cat.details.put(cat.details.pointer(), d).ok());
  vt->keys({k::End}).type(" Records").keys({k::CtrlEnter});
  ASSERT_TRUE(edit(1));
  d = stored(1);
  EXPECT_EQ(d.LABEL.str(), "Atlantic Records");
  EXPECT_EQ(d.ADDED.str(), "2001-01-01");

  add_title("Blue Train", 2);
  go_to(kAdded);
  vt->type("1999-12-31").keys({k::CtrlEnter});
  ASSERT_TRUE(edit(2));
  EXPECT_EQ(stored(2).ADDED.str(), "1999-12-31") << "a date added given when first stored";

  // Every field blanked: the title has no details any more.
  vt->keys({k::Del});
  go_to(kAdded);
  vt->keys({k::Del, k::CtrlEnter});
  ASSERT_TRUE(edit(1));
  stored(1, &found);
  EXPECT_FALSE(found) << "details blanked are deleted";
  EXPECT_EQ(cat.details.records(), 1);
}

// Catalogue numbers and tags are typed on one line and stored one a line; what does not
// fit is cut, and the message line says so.
TEST_F(DetailsFormTest, ListsSayWhatWasCut) {
  const std::string long_number(35, '7');
  std::string eleven;
  for (int i = 1; i <= 11; ++i) eleven += "tag" + std::to_string(i) + ";";
  go_to(kCatalogNos);
  vt->type("SD 1311; " + long_number).keys({k::Enter, VT::kSnapshot});
  go_to(static_cast<Field>(kTags - kCatalogNos - 1));
  vt->type(eleven).keys({k::Enter, VT::kSnapshot, k::CtrlEnter});
  ASSERT_TRUE(edit(1));
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(message(s[0]), "Catalogue no. cut to 30 chars");
  EXPECT_EQ(VT::text(s[0], kTop + 7, kLeft + 16, 42),
            "SD 1311; " + long_number.substr(0, 30) + "   ")
      << "the line shows what is kept";
  EXPECT_EQ(message(s[1]), "Only 10 tags kept");
  const DetailRecord d = stored(1);
  EXPECT_EQ(d.CATALOG_NOS.str(), "SD 1311\n" + long_number.substr(0, 30));
  EXPECT_EQ(data::list_values(d.TAGS).size(), 10u);
  EXPECT_EQ(data::list_values(d.TAGS).back(), "tag10");
}

// A value stored with a semicolon in it (an import's) is kept as it is while its line is
// left as shown.
TEST_F(DetailsFormTest, AListLeftAsShownKeepsItsStoredValues) {
  DetailRecord d = full(1);
  d.CATALOG_NOS = "AB;12\nCD 34";
  d.PRICE = -250;  // a price no form would take, imported
  ASSERT_TRUE(cat.details.add(d).ok());
  vt->type("Label").keys({k::CtrlEnter});
  ASSERT_TRUE(edit(1));
  const DetailRecord after = stored(1);
  EXPECT_EQ(after.LABEL.str(), "Label");
  EXPECT_EQ(after.CATALOG_NOS.str(), "AB;12\nCD 34");
  EXPECT_EQ(after.PRICE, -250);
  EXPECT_EQ(after.TAGS.str(), "jazz\nhard bop");

  // A condition that is no grade is offered after the grades, and kept.
  ASSERT_TRUE(cat.details.get(DetailRecord::TITLE_NO_KEY, d).ok());
  d.MEDIA_COND = "Min";
  ASSERT_TRUE(cat.details.put(cat.details.pointer(), d).ok());
  vt->keys({VT::kSnapshot, k::CtrlEnter});
  ASSERT_TRUE(edit(1));
  EXPECT_EQ(VT::text(vt->snapshots().back(), kTop + 11, kLeft + 16, 30),
            "None M NM VG+ VG G+ G F P Min ");
  EXPECT_EQ(stored(1).MEDIA_COND.str(), "Min");
}

}  // namespace
}  // namespace kv::details
