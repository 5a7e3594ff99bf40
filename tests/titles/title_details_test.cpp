// The details of a title opened from the title form (F3): edited there and stored with the
// title, in its unit, or not at all.
#include <gtest/gtest.h>

#include <string>

#include "base/calendar.hpp"
#include "data/records.hpp"
#include "details/details.hpp"
#include "engine/outcome.hpp"
#include "support/catalogue.hpp"
#include "titles/titles.hpp"

namespace kv::titles {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

class TitleDetailsTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    add_artist("Artist");
    add_category("Jazz");
    add_media("CD");
    recno_ = add_title("Giant Steps", 1, "Artist", "Jazz", "CD");
  }
  TitleRecord load(int32_t recno) {
    TitleRecord t;
    EXPECT_TRUE(cat.titles.get(recno, t).ok()) << "record " << recno;
    return t;
  }
  bool form(engine::Mode mode, const TitleRecord& title, int32_t recno) {
    outcome = {};
    return run([&] { outcome = title_form(cat, mode, title, recno); });
  }
  bool add(int32_t number) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = number;
    return form(engine::Mode::Add, t, 0);
  }
  bool change() { return form(engine::Mode::Change, load(recno_), recno_); }
  void store_label(int32_t number, const std::string& label) {
    DetailRecord d;
    d.TITLE_NO = number;
    d.LABEL = label;
    d.ADDED = "2001-01-01";
    ASSERT_TRUE(cat.details.add(d).ok());
  }
  // Whether a screen shows the details form.
  static bool shows_details(const ui::Grid& g) {
    for (int r = 1; r <= ui::kRows; ++r)
      if (VT::text(g, r).find("Catalogue No:") != std::string::npos) return true;
    return false;
  }
  static std::string row_with(const ui::Grid& g, const std::string& text) {
    for (int r = 1; r <= ui::kRows; ++r)
      if (VT::text(g, r).find(text) != std::string::npos) return VT::text(g, r);
    return "";
  }

  int32_t recno_ = 0;
  engine::Outcome<TitleRecord> outcome;
};

// A new title's details are typed before the title is stored, and stored with it under
// its number; the title's number is the one the details get.
TEST_F(TitleDetailsTest, AnAddedTitleIsStoredWithItsDetails) {
  vt->type("Blue Train").keys({k::F3, VT::kSnapshot});
  vt->type("Blue Note").keys({k::CtrlEnter, VT::kSnapshot});
  vt->keys({k::Enter}).type("Artist").keys({k::Enter}).type("Jazz").keys({k::Enter}).type("CD");
  for (int i = 0; i < 7; ++i) vt->keys({k::Enter});
  ASSERT_TRUE(add(2));
  ASSERT_EQ(outcome.done, engine::Done::Added);
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 2u);
  ASSERT_TRUE(shows_details(s[0]));
  EXPECT_NE(row_with(s[0], "Title:").find("Blue Train"), std::string::npos)
      << "the details form shows the title as typed";
  EXPECT_NE(row_with(s[0], "Record will be").find("Added"), std::string::npos);
  EXPECT_FALSE(shows_details(s[1])) << "back on the title form";
  EXPECT_EQ(load(outcome.recno).TITLE.str(), "Blue Train");
  bool found = false;
  const DetailRecord d = details::details_of(cat, 2, &found);
  ASSERT_TRUE(found) << "stored under the new title's number";
  EXPECT_EQ(d.LABEL.str(), "Blue Note");
  EXPECT_EQ(d.ADDED.str(), base::iso_today());
  EXPECT_EQ(cat.details.records(), 1);
}

// Details edited on the form are stored only when the title is: leaving the title form
// leaves them out, as it leaves the title.
TEST_F(TitleDetailsTest, DetailsGoOnlyWithTheTitle) {
  // An add abandoned after the details were edited.
  vt->type("Blue Train").keys({k::F3}).type("Blue Note").keys({k::CtrlEnter});
  vt->keys({k::Up, k::Esc});
  ASSERT_TRUE(add(2));
  EXPECT_TRUE(outcome.abandoned());
  EXPECT_EQ(cat.titles.records(), 1);
  EXPECT_EQ(cat.details.records(), 0);

  // A change abandoned with Ctrl-Esc.
  store_label(1, "Atlantic");
  vt->keys({k::F3, k::Del}).type("Impulse").keys({k::CtrlEnter, k::CtrlEsc});
  ASSERT_TRUE(change());
  EXPECT_TRUE(outcome.abandoned());
  EXPECT_EQ(details::details_of(cat, 1).LABEL.str(), "Atlantic");

  // Details left on their form with Esc are not taken: the title alone is changed.
  vt->keys({k::F3, k::Del}).type("Impulse").keys({k::Esc}).keys({k::CtrlEnter});
  ASSERT_TRUE(change());
  EXPECT_EQ(outcome.done, engine::Done::Changed);
  EXPECT_EQ(details::details_of(cat, 1).LABEL.str(), "Atlantic");
}

// A changed title's details are its stored ones, changed with the title; a second F3 shows
// what the first one left.
TEST_F(TitleDetailsTest, AChangedTitlesDetailsAreChangedWithIt) {
  store_label(1, "Atlantic");
  vt->keys({k::End}).type(" (Deluxe)").keys({k::F3, VT::kSnapshot});
  vt->keys({k::End}).type(" Records").keys({k::CtrlEnter});
  vt->keys({k::F3, VT::kSnapshot, k::CtrlEnter});
  vt->keys({k::CtrlEnter});
  ASSERT_TRUE(change());
  ASSERT_EQ(outcome.done, engine::Done::Changed);
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NE(row_with(s[0], "Record will be").find("Changed"), std::string::npos);
  EXPECT_NE(row_with(s[0], "Title:").find("Giant Steps (Deluxe)"), std::string::npos);
  EXPECT_NE(row_with(s[0], "Label:").find("Atlantic"), std::string::npos);
  EXPECT_NE(row_with(s[1], "Label:").find("Atlantic Records"), std::string::npos)
      << "the edits so far";
  EXPECT_EQ(load(recno_).TITLE.str(), "Giant Steps (Deluxe)");
  const DetailRecord d = details::details_of(cat, 1);
  EXPECT_EQ(d.LABEL.str(), "Atlantic Records");
  EXPECT_EQ(d.ADDED.str(), "2001-01-01") << "the date added stays";
  EXPECT_EQ(cat.details.records(), 1);
}

// F3 does nothing on a title being deleted, whose details go with it; the form's key line
// stays as it was in every mode.
TEST_F(TitleDetailsTest, ADeletedTitleOpensNoDetailsAndTakesThemAlong) {
  store_label(1, "Atlantic");
  vt->keys({k::F3, VT::kSnapshot, k::Enter});
  ASSERT_TRUE(form(engine::Mode::Delete, load(recno_), recno_));
  EXPECT_EQ(outcome.done, engine::Done::Deleted);
  EXPECT_FALSE(shows_details(vt->snapshots()[0]));
  EXPECT_NE(row_with(vt->snapshots()[0], "[ F1 - Help ]")
                .find("[ F1 - Help ]     [ F2 - Add Song Titles ]"),
            std::string::npos)
      << "the key line as it was";
  EXPECT_EQ(cat.details.records(), 0);
}

}  // namespace
}  // namespace kv::titles
