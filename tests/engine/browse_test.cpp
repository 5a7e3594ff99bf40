// The page-table browse on a list of the test's own: 30 items, 7 of them with the same
// name, on a page of 5 rows.
#include "engine/browse.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/columns.hpp"
#include "engine_fixture.hpp"

namespace kv::engine::test {
namespace {

namespace k = ui::key;
using VT = ui::VirtualTerminal;

constexpr int kFirstRow = 4;  // screen row of list row 1
constexpr int kPage = 5;

class ItemList : public Browse<ItemRecord> {
 public:
  explicit ItemList(data::File<ItemRecord>& file, FirstPage first = FirstPage::OnEntry,
                    bool distinct = false)
      : Browse(describe(file, first, distinct)) {}

  // What the form does and what it says it did; without one the form is left at once.
  std::function<Outcome<ItemRecord>(Mode, const ItemRecord&, int32_t)> form_does;
  std::vector<Mode> form_modes;    // the mode of every form call
  std::vector<std::string> forms;  // every form call's record and number: "name recno"
  std::vector<std::string> told;   // stored(): "before>after", "-" for none
  int openings = 0;
  // The list ends before the first item whose name begins with this letter; 0: it holds
  // every item.
  char ends_at = 0;

 private:
  static Description describe(data::File<ItemRecord>& file, FirstPage first, bool distinct) {
    Description d;
    d.screen.rows = 11;
    d.screen.cols = 24;
    d.screen.row = 1;
    d.screen.col = 1;
    d.screen.add(ui::frame(1, 1, 11, 24)).add(ui::text(2, 3, "Find:"));
    d.file = &file;
    d.key = ItemRecord::NAME_KEY;
    d.area = {.row = kFirstRow, .col = 2, .rows = kPage, .cols = 22};
    d.fields = {.row = 11, .col = 23};
    d.columns = {
        {.col = 3, .width = 12, .text = [](const ItemRecord& r) { return r.NAME.str(); }},
        {.col = 17, .width = 4, .text = [](const ItemRecord& r) { return std::to_string(r.NO); }},
    };
    d.locator = Locator{.row = 2, .col = 9, .limit = 12};
    d.locate_value = [](ItemRecord& r, std::string_view v) { r.NAME = v; };
    d.first_page = first;
    d.distinct = distinct;
    return d;
  }
  void opening() override { ++openings; }
  bool belongs(const ItemRecord& rec) override {
    return ends_at == 0 || rec.NAME.str().empty() || rec.NAME.str()[0] != ends_at;
  }
  void position_end() override {
    if (ends_at == 0) return Browse::position_end();
    ItemRecord end;
    end.NAME = std::string(1, ends_at);
    file().set_at(ItemRecord::NAME_KEY, end, 0);
  }
  Outcome<ItemRecord> form(Mode mode, const ItemRecord& rec, int32_t recno) override {
    form_modes.push_back(mode);
    forms.push_back(rec.NAME.str() + " " + std::to_string(recno));
    if (form_does) return form_does(mode, rec, recno);
    return {};
  }
  void stored(const ItemRecord* before, const ItemRecord* after) override {
    told.push_back((before ? before->NAME.str() : "-") + ">" + (after ? after->NAME.str() : "-"));
  }
};

class BrowseTest : public EngineTest {
 protected:
  // A01..A10 (numbers 1 to 10), seven items named Same (11 to 17), Z18..Z30.
  void thirty() {
    for (int i = 1; i <= 30; ++i) {
      const std::string n = std::to_string(i);
      add(i <= 10 ? 'A' + std::string(i < 10 ? "0" : "") + n : i <= 17 ? "Same" : "Z" + n, i);
    }
  }
  // The numbers shown on the list rows of a screen, top to bottom.
  static std::vector<int> numbers(const ui::Grid& g) {
    std::vector<int> out;
    for (int r = kFirstRow; r < kFirstRow + kPage; ++r) {
      const std::string t(data::trim_right(VT::text(g, r, 17, 4)));
      if (!t.empty()) out.push_back(std::stoi(t));
    }
    return out;
  }
  // The names shown on the list rows of a screen, top to bottom.
  static std::vector<std::string> names(const ui::Grid& g) {
    std::vector<std::string> out;
    for (int r = kFirstRow; r < kFirstRow + kPage; ++r) {
      const std::string t(data::trim_right(VT::text(g, r, 3, 12)));
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }
  // The list row (1 up) in the bar's colours, 0 for none.
  static int bar(const ui::Grid& g) {
    for (int r = kFirstRow; r < kFirstRow + kPage; ++r)
      if (g[r - 1][2].colors.fg == 15) return r - kFirstRow + 1;
    return 0;
  }
};

TEST_F(BrowseTest, FirstPageShowsTheFirstEntriesInKeyOrderWithTheBarOnTheFirst) {
  thirty();
  vt->keys({VT::kSnapshot});
  ItemList list(items);
  EXPECT_FALSE(run([&] { list.run(); }));
  ASSERT_EQ(vt->snapshots().size(), 2u);
  EXPECT_EQ(block(vt->snapshots()[0], 1, 1, 11, 24),
            "╔══════════════════════╗\n"
            "║ Find:                ║\n"
            "║                      ║\n"
            "║ A01           1      ║\n"
            "║ A02           2      ║\n"
            "║ A03           3      ║\n"
            "║ A04           4      ║\n"
            "║ A05           5      ║\n"
            "║                      ║\n"
            "║                      ║\n"
            "╚══════════════════════╝");
  EXPECT_EQ(bar(vt->snapshots()[0]), 1);
  EXPECT_EQ(vt->snapshots()[0][3][22].colors.fg, 15) << "the bar is as wide as the list area";
  EXPECT_EQ(vt->snapshots()[0][3][23].colors.fg, 7) << "and no wider";
}

TEST_F(BrowseTest, EveryPageRoutineWalksTheKeyWithoutSkippingOrRepeatingEqualNames) {
  thirty();
  const struct {
    int key;
    std::vector<int> shown;
    int bar;
  } steps[] = {
      {k::PgDn, {6, 7, 8, 9, 10}, 1},       // page_forward after after_bottom
      {k::PgDn, {11, 12, 13, 14, 15}, 1},   // into the group of equal names
      {k::PgDn, {16, 17, 18, 19, 20}, 1},   // out of it, in record-number order
      {k::PgUp, {11, 12, 13, 14, 15}, 1},   // page_backward after before_top
      {k::End, {11, 12, 13, 14, 15}, 5},    // the list field moves the bar itself
      {k::Down, {12, 13, 14, 15, 16}, 5},   // step_forward: scrolls by one row
      {k::Home, {12, 13, 14, 15, 16}, 1},
      {k::Up, {11, 12, 13, 14, 15}, 1},     // step_backward inside the group
      {k::CtrlPgDn, {26, 27, 28, 29, 30}, 5},  // end_page, bar on its last entry
      {k::PgDn, {26, 27, 28, 29, 30}, 5},   // nothing after the last page
      {k::Down, {26, 27, 28, 29, 30}, 5},
      {k::CtrlPgUp, {1, 2, 3, 4, 5}, 1},    // top_page
      {k::PgUp, {1, 2, 3, 4, 5}, 1},        // nothing before the first
      {k::Up, {1, 2, 3, 4, 5}, 1},
  };
  for (const auto& s : steps) vt->keys({s.key, VT::kSnapshot});
  ItemList list(items);
  run([&] { list.run(); });
  ASSERT_EQ(vt->snapshots().size(), std::size(steps) + 1);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(numbers(vt->snapshots()[i]), steps[i].shown) << "step " << i + 1;
    EXPECT_EQ(bar(vt->snapshots()[i]), steps[i].bar) << "step " << i + 1;
  }
}

TEST_F(BrowseTest, LocatorFindsTheFirstEntryAtOrAfterItsTextOnceTypingPauses) {
  thirty();
  vt->type("s").snapshot().type("a").pause().snapshot();  // one search, for "sa"
  vt->type("mez").pause().snapshot();                     // after the Same group: Z18
  vt->keys({k::Backspace, k::Backspace}).pause().snapshot();  // "sam"
  vt->keys({k::Left}).snapshot();                         // any other key empties it
  vt->type("zz").pause().snapshot();                      // beyond the last: the last page
  vt->keys({k::Left}).type("a02").pause().snapshot();
  ItemList list(items);
  run([&] { list.run(); });
  const auto& s = vt->snapshots();
  ASSERT_GE(s.size(), 7u);
  EXPECT_EQ(VT::text(s[0], 2, 9, 12), "s           ");
  EXPECT_EQ(numbers(s[0]), (std::vector<int>{1, 2, 3, 4, 5})) << "no search while typing goes on";
  EXPECT_EQ(numbers(s[1]), (std::vector<int>{11, 12, 13, 14, 15})) << "letter case is ignored";
  EXPECT_EQ(bar(s[1]), 1);
  EXPECT_EQ(VT::text(s[2], 2, 9, 12), "samez       ");
  EXPECT_EQ(numbers(s[2]), (std::vector<int>{18, 19, 20, 21, 22}));
  EXPECT_EQ(VT::text(s[3], 2, 9, 12), "sam         ");
  EXPECT_EQ(numbers(s[3]), (std::vector<int>{11, 12, 13, 14, 15}));
  EXPECT_EQ(VT::text(s[4], 2, 9, 12), "            ");
  EXPECT_EQ(numbers(s[4]), (std::vector<int>{11, 12, 13, 14, 15})) << "and searches nothing";
  EXPECT_EQ(numbers(s[5]), (std::vector<int>{26, 27, 28, 29, 30}));
  EXPECT_EQ(bar(s[5]), 5) << "the last entry highlighted";
  EXPECT_EQ(numbers(s[6]), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(bar(s[6]), 1);
}

// A picker opens at the first entry from the caller's key value on (letter case ignored,
// the first of equal names), whatever record of the file was read last.
TEST_F(BrowseTest, APickerOpensAtTheCallersValueAndEnterReturnsTheHighlightedEntry) {
  thirty();
  const struct {
    const char* near;
    std::vector<int> shown;
    int picked;  // after Down and Enter
  } cases[] = {
      {"same", {11, 12, 13, 14, 15}, 12},
      {"A07", {7, 8, 9, 10, 11}, 8},
      {"B", {11, 12, 13, 14, 15}, 12},  // between two names: the next one
      {"", {1, 2, 3, 4, 5}, 2},
      {"zz", {26, 27, 28, 29, 30}, 27},  // beyond the last: the last page, from its top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.near);
    (void)stored(28);  // the file's current record is none of those
    ItemRecord near;
    near.NAME = c.near;
    near.NO = 28;  // the number is no part of the key: it places nothing
    const std::size_t shots = vt->snapshots().size();
    vt->keys({VT::kSnapshot, k::Down, k::Enter});
    ItemList list(items);
    std::optional<ItemRecord> picked;
    ASSERT_TRUE(run([&] { picked = list.pick(near); }));
    ASSERT_EQ(vt->snapshots().size(), shots + 1);
    EXPECT_EQ(numbers(vt->snapshots().back()), c.shown);
    EXPECT_EQ(bar(vt->snapshots().back()), 1);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->NO, c.picked) << "the picked item, as stored";
    EXPECT_EQ(picked->NAME.str(), stored(c.picked).NAME.str());
    EXPECT_TRUE(list.form_modes.empty()) << "Enter in a picker opens no form";
  }
}

// A list of the distinct names: every page routine, the locator and the picker show each
// name once, however many records hold it (letter case folded as the key folds it), as
// its first record spells it, from whichever side the list comes to it.
TEST_F(BrowseTest, ADistinctListShowsEveryValueOnceInEveryPageRoutine) {
  int no = 0;
  for (const char* n : {"Ann", "Bob", "bob", "BOB", "Cy", "Dee", "Dee", "Eve", "Fay", "Fay", "Gus",
                        "Hal", "Hal", "Hal"})
    add(n, ++no);
  using Names = std::vector<std::string>;
  const Names first{"Ann", "Bob", "Cy", "Dee", "Eve"}, last{"Dee", "Eve", "Fay", "Gus", "Hal"};
  const struct {
    std::vector<int> keys;
    Names shown;
    int bar;
  } steps[] = {
      {{}, first, 1},
      {{k::PgDn}, last, 1},        // three more names: the page advances by three
      {{k::PgUp}, first, 1},
      {{k::End, k::Down}, {"Bob", "Cy", "Dee", "Eve", "Fay"}, 5},
      {{k::Home, k::Up}, first, 1},
      {{k::Up}, first, 1},         // nothing before the first name
      {{k::CtrlPgDn}, last, 5},    // from the last record of the last name backward
      {{k::Home, k::Up}, {"Cy", "Dee", "Eve", "Fay", "Gus"}, 1},
      {{k::End, k::Down}, last, 5},
      {{k::Down}, last, 5},        // nothing after the last
      {{k::CtrlPgUp}, first, 1},
      {{'b', 'o', VT::kPause}, {"Bob", "Cy", "Dee", "Eve", "Fay"}, 1},
      {{k::Left, 'f', VT::kPause}, last, 3},  // among the last names: the last page
  };
  for (const auto& s : steps) {
    vt->keys(s.keys);
    vt->snapshot();
  }
  ItemList list(items, ItemList::FirstPage::OnEntry, true);
  run([&] { list.run(); });
  ASSERT_EQ(vt->snapshots().size(), std::size(steps) + 1);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(names(vt->snapshots()[i]), steps[i].shown) << "step " << i + 1;
    EXPECT_EQ(bar(vt->snapshots()[i]), steps[i].bar) << "step " << i + 1;
  }

  // As a picker: opened in a group, one row for it; Down goes to the next name.
  ItemRecord near;
  near.NAME = "bob";
  vt->keys({VT::kSnapshot, k::Down, k::Enter});
  ItemList picker(items, ItemList::FirstPage::OnEntry, true);
  std::optional<ItemRecord> picked;
  ASSERT_TRUE(run([&] { picked = picker.pick(near); }));
  EXPECT_EQ(names(vt->snapshots().back()), (Names{"Bob", "Cy", "Dee", "Eve", "Fay"}));
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->NAME.str(), "Cy");
}

TEST_F(BrowseTest, LeavingAPickerWithEscPicksNothing) {
  thirty();
  vt->keys({k::Down, k::Esc});
  ItemList list(items);
  std::optional<ItemRecord> picked = ItemRecord{};
  ASSERT_TRUE(run([&] { picked = list.pick(ItemRecord{}); }));
  EXPECT_FALSE(picked.has_value());
}

TEST_F(BrowseTest, FormsAreCalledByModeOnTheHighlightedEntryAndStoredTellsWhatTheyDid) {
  thirty();
  ItemList list(items);
  list.form_does = [this](Mode mode, ItemRecord rec, int32_t recno) {
    Outcome<ItemRecord> o;
    o.recno = recno;
    if (mode == Mode::Add) {
      rec.NAME = "B00";
      rec.NO = 31;
      EXPECT_TRUE(items.add(rec).ok());
      o.recno = items.pointer();
      o.done = Done::Added;
    } else if (mode == Mode::Change) {
      rec.NAME = "Zz";
      EXPECT_TRUE(items.put(recno, rec).ok());
      o.done = Done::Changed;
    } else {
      EXPECT_TRUE(items.remove(recno).ok());
      o.done = Done::Deleted;
    }
    o.record = rec;
    return o;
  };
  vt->keys({k::Ins, VT::kSnapshot, k::Enter, VT::kSnapshot, k::Up, k::Del, VT::kSnapshot});
  run([&] { list.run(); });
  EXPECT_EQ(list.form_modes, (std::vector<Mode>{Mode::Add, Mode::Change, Mode::Delete}));
  EXPECT_EQ(list.forms, (std::vector<std::string>{" 0", "B00 31", "Z30 30"}))
      << "an add starts blank, without a number; the others get the highlighted entry";
  EXPECT_EQ(list.told, (std::vector<std::string>{"->B00", "B00>Zz", "Z30>-"}));
  const auto& s = vt->snapshots();
  EXPECT_EQ(numbers(s[0]), (std::vector<int>{31, 11, 12, 13, 14})) << "the page at the new item";
  EXPECT_EQ(bar(s[0]), 1);
  EXPECT_EQ(numbers(s[1]), (std::vector<int>{27, 28, 29, 30, 31})) << "the changed item at its new place";
  EXPECT_EQ(bar(s[1]), 5);
  // Built again from its first entry; fewer than a page after it, so the last page.
  EXPECT_EQ(numbers(s[2]), (std::vector<int>{26, 27, 28, 29, 31}));
  EXPECT_EQ(bar(s[2]), 4) << "the bar stays on its row";
  EXPECT_EQ(items.records(), 30);
  EXPECT_EQ(stored(31).NAME.str(), "Zz");
}

// A change after which the entry no longer belongs to the list takes it off the page as a
// delete does: the page is built again from its first entry and the bar keeps its row.
TEST_F(BrowseTest, AnEntryChangedOutOfTheListLeavesItAsADeletedOneDoes) {
  thirty();
  ItemList list(items);
  list.ends_at = 'Z';  // A01 to Same
  list.form_does = [this](Mode, ItemRecord rec, int32_t recno) {
    rec.NAME = "Zz";
    EXPECT_TRUE(items.put(recno, rec).ok());
    return Outcome<ItemRecord>{Done::Changed, rec, recno};
  };
  vt->keys({k::Down, k::Down, k::Enter, VT::kSnapshot, k::Home, k::Enter, VT::kSnapshot,
            k::PgDn, k::PgDn, k::End, k::Enter, VT::kSnapshot});
  run([&] { list.run(); });
  EXPECT_EQ(list.told, (std::vector<std::string>{"A03>-", "A01>-", "Same>-"}));
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(numbers(s[0]), (std::vector<int>{1, 2, 4, 5, 6}));
  EXPECT_EQ(bar(s[0]), 3);
  EXPECT_EQ(numbers(s[1]), (std::vector<int>{2, 4, 5, 6, 7})) << "the first entry left";
  EXPECT_EQ(bar(s[1]), 1);
  // The last entry left the last page: as after deleting it, the last page ends with the
  // entry before it, the bar on its row.
  EXPECT_EQ(numbers(s[2]), (std::vector<int>{12, 13, 14, 15, 16}));
  EXPECT_EQ(bar(s[2]), 5);
}

TEST_F(BrowseTest, AnAbandonedFormTellsNothingAndLeavesThePage) {
  thirty();
  ItemList list(items);  // the form is left at once: Abandoned
  vt->keys({k::PgDn, k::Enter, k::Ins, k::Del, VT::kSnapshot});
  run([&] { list.run(); });
  EXPECT_EQ(list.form_modes.size(), 3u);
  EXPECT_TRUE(list.told.empty());
  EXPECT_EQ(numbers(vt->snapshots()[0]), (std::vector<int>{6, 7, 8, 9, 10}));
  EXPECT_EQ(items.records(), 30);
}

// A form left without storing may still have changed records through a screen it opened
// (a rename in a picker): the page is read again after it, whatever its mode, and the bar
// keeps its row.
TEST_F(BrowseTest, AnAbandonedFormLeavesThePageReadAgainFromTheFile) {
  thirty();
  ItemList list(items);
  int calls = 0;
  list.form_does = [this, &calls](Mode, const ItemRecord&, int32_t) {
    ++calls;
    for (int32_t recno = 6; recno <= 10; ++recno) {
      ItemRecord rec = stored(recno);
      rec.NO = calls * 100 + recno;
      EXPECT_TRUE(items.put(recno, rec).ok());
    }
    return Outcome<ItemRecord>{};  // Abandoned
  };
  vt->keys({k::PgDn, k::Down, k::Enter, VT::kSnapshot, k::Ins, VT::kSnapshot, k::Del, VT::kSnapshot});
  run([&] { list.run(); });
  EXPECT_EQ(list.form_modes, (std::vector<Mode>{Mode::Change, Mode::Add, Mode::Delete}));
  EXPECT_TRUE(list.told.empty()) << "nothing was stored by the form";
  const auto& s = vt->snapshots();
  ASSERT_EQ(s.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    const int n = (i + 1) * 100;
    EXPECT_EQ(numbers(s[i]), (std::vector<int>{n + 6, n + 7, n + 8, n + 9, n + 10})) << i;
    EXPECT_EQ(bar(s[i]), 2) << i;
  }
  EXPECT_EQ(items.records(), 30);
}

TEST_F(BrowseTest, AnEmptyListOffersTheFormAtOnceAndEndsWhenItIsAbandoned) {
  ItemList list(items);
  ASSERT_TRUE(run([&] { list.run(); }));
  EXPECT_EQ(list.form_modes, (std::vector<Mode>{Mode::Add}));
}

TEST_F(BrowseTest, TheFirstPageCanWaitForTheListsOpening) {
  thirty();
  ItemList list(items, ItemList::FirstPage::AfterOpening);
  vt->keys({VT::kSnapshot, k::PgDn, VT::kSnapshot, k::Esc});
  ASSERT_TRUE(run([&] { list.run(); }));
  EXPECT_EQ(list.openings, 1) << "once, however often the list comes back to field 1";
  EXPECT_EQ(numbers(vt->snapshots()[0]), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(numbers(vt->snapshots()[1]), (std::vector<int>{6, 7, 8, 9, 10}));
}

// Every row of the list shows its entry laid out in its columns, whatever the row held
// before: names of wide characters that fill their column, straddle its edge or stop
// short of it, scrolled in from either end, paged, and drawn over rows that held other
// text (a form, here one that draws wide characters over the whole list and is left).
TEST_F(BrowseTest, EveryRowShowsItsEntryInItsColumnsAfterEveryKey) {
  const std::string wide[] = {"中文字幕中文字幕中文字幕",
                              "a中文字幕中文字幕中文字",
                              "ab中文字幕中文",
                              "中x",
                              "abcdefghijkl",
                              "z"};
  std::vector<std::string> names(31);
  for (int i = 1; i <= 30; ++i) {
    names[i] = wide[i % std::size(wide)];
    add(names[i], i);
  }
  ItemList list(items);
  list.form_does = [](Mode, const ItemRecord&, int32_t) {
    // Over the list area (columns 2 to 23) only, every other row a column further right.
    for (int r = kFirstRow; r < kFirstRow + kPage; ++r)
      ui::show(r, r % 2 ? 2 : 3, r % 2 ? "中文字幕中文字幕中文字" : "中文字幕中文字幕中文x");
    return Outcome<ItemRecord>{};  // and left
  };
  const struct {
    int key;
    bool drawn;  // the key draws the page's rows (a form left over them draws nothing)
  } keys[] = {{k::End, true},  {k::Down, true}, {k::Down, true},     {k::Ins, false},
              {k::PgDn, true}, {k::Home, true}, {k::Up, true},       {k::Up, true},
              {k::PgUp, true}, {k::Ins, false}, {k::CtrlPgDn, true}, {k::Up, true},
              {k::Home, true}, {k::Up, true},   {k::Ins, false},     {k::CtrlPgUp, true}};
  vt->keys({VT::kSnapshot});
  for (const auto& k : keys) vt->keys({k.key, VT::kSnapshot});
  run([&] { list.run(); });
  ASSERT_EQ(vt->snapshots().size(), std::size(keys) + 2);
  for (std::size_t i = 0; i + 1 < vt->snapshots().size(); ++i) {
    if (i > 0 && !keys[i - 1].drawn) continue;
    const ui::Grid& g = vt->snapshots()[i];
    SCOPED_TRACE("after key " + std::to_string(i));
    ASSERT_EQ(numbers(g).size(), static_cast<std::size_t>(kPage));
    for (int r = kFirstRow; r < kFirstRow + kPage; ++r) {
      const int no = std::stoi(std::string(data::trim_right(VT::text(g, r, 17, 4))));
      const std::string n = std::to_string(no);
      EXPECT_EQ(VT::text(g, r, 1, 24),
                "║ " + base::fit_columns(names[no], 12) + "  " + base::fit_columns(n, 4) + "   ║")
          << "row " << r;
      for (int c = 1; c <= ui::kCols; ++c) {
        const bool tail = g[r - 1][c - 1].ch == ui::kWideTail;
        const bool lead_before =
            c > 1 && g[r - 1][c - 2].ch != ui::kWideTail && ui::cell_width(g[r - 1][c - 2].ch) == 2;
        EXPECT_EQ(tail, lead_before) << "row " << r << " col " << c << ": half a character";
      }
    }
  }
}

}  // namespace
}  // namespace kv::engine::test
