// Disk faults under the title form and the copy: every write, sync and file creation of
// an add, a change, a delete of a title with its songs and a copy is made to fail in turn
// (an I/O error, a full disk, a power cut). Each time the operation is all or nothing,
// the user sees the true error with the operation's text, nothing stored before is lost,
// and the catalogue opens again. A power cut after the operation returned loses nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "faults/fault_vfs.hpp"
#include "faults/integrity.hpp"
#include "support/catalogue.hpp"
#include "titles/fault_walk.hpp"
#include "support/start_up.hpp"
#include "support/stop.hpp"
#include "titles/titles.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::titles {
namespace {

using namespace data;
namespace fs = std::filesystem;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

const char* const kFiles[] = {"KVDEF.DAT", "KVTITLE.DAT", "KVCUT.DAT",
                              "KVART.DAT", "KVCAT.DAT",   "KVMEDIA.DAT"};

using Operation = testing::FaultOperation;

// The stored title with this number, as a list hands it over: the record and its number.
struct Read {
  TitleRecord title;
  int32_t recno = 0;
};
Read title_numbered(Catalogue& cat, int32_t number) {
  Read r;
  r.title = cleared<TitleRecord>();
  r.title.TITLE_NO = number;
  const Status s = cat.titles.get(TitleRecord::TITLE_NO_KEY, r.title);
  EXPECT_TRUE(s.ok()) << "title " << number << ": " << s.text();
  r.recno = s.ok() ? cat.titles.pointer() : 0;
  return r;
}

using faults::Plan;

// Title 5 has three songs; every title has a few.
const Operation kOperations[] = {
    {"Add", {"Adding to KVTITLE"},
     [](Catalogue& cat, VT& vt) -> std::function<void()> {
       TitleRecord title = cleared<TitleRecord>();
       title.TITLE_NO = 7;
       vt.type("Giant Steps").keys({k::Enter}).type("Artist").keys({k::Enter}).type("Jazz");
       vt.keys({k::Enter}).type("CD");
       for (int i = 0; i < 7; ++i) vt.keys({k::Enter});
       return [&cat, title] { (void)title_form(cat, engine::Mode::Add, title, 0); };
     }},
    {"Change", {"Changing KVTITLE"},
     [](Catalogue& cat, VT& vt) -> std::function<void()> {
       const Read r = title_numbered(cat, 5);
       vt.keys({k::End});
       for (int i = 0; i < 40; ++i) vt.keys({k::Backspace});
       vt.type("Changed").keys({k::CtrlEnter});
       return [&cat, r] { (void)title_form(cat, engine::Mode::Change, r.title, r.recno); };
     }},
    {"DeleteWithSongs", {"Deleting from KVTITLE"},
     [](Catalogue& cat, VT& vt) -> std::function<void()> {
       const Read r = title_numbered(cat, 5);
       vt.keys({k::Enter});
       return [&cat, r] { (void)title_form(cat, engine::Mode::Delete, r.title, r.recno); };
     }},
    // The copy names the file whose add failed: the title's or a song's.
    {"Copy", {"Adding to KVTITLE", "Adding to KVCUT"},
     [](Catalogue& cat, VT& vt) -> std::function<void()> {
       const Read r = title_numbered(cat, 5);
       vt.keys({k::Enter});  // the title form of the copy is left by the keys that follow
       return [&cat, r] { (void)copy_title(cat, r.title, r.recno); };
     }},
};

struct Walk {
  const Operation* operation;
  const Plan* plan;
};

void PrintTo(const Walk& w, std::ostream* os) { *os << w.operation->name << " " << w.plan->name; }

class WriteFaults : public testing::FaultWalkTest<Walk> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    faults::install();
    add_artist("Artist");
    add_category("Jazz");
    add_media("CD");
    for (int32_t n = 1; n <= 6; ++n) {
      add_title("Title " + std::to_string(n), n, "Artist", "Jazz", "CD");
      for (int s = 1; s <= 3; ++s) add_song(n, s, "Song " + std::to_string(s), 300 + s);
    }
    keep_template({std::begin(kFiles), std::end(kFiles)});
  }
  // Every title and song, in record order, field by field.
  std::string dump() override {
    std::ostringstream out;
    cat.titles.set_record_order();
    for (TitleRecord t; cat.titles.next(t).ok();)
      out << "T" << cat.titles.pointer() << "|" << t.TITLE_NO << "|" << t.TITLE.str() << "|"
          << t.ARTIST.str() << "|" << t.CATEGORY.str() << "|" << t.MEDIA.str() << "|"
          << t.TAPE_SOURCE.str() << "|" << t.TOTAL_LENGTH << "\n";
    cat.songs.set_record_order();
    for (CutRecord c; cat.songs.next(c).ok();)
      out << "S" << cat.songs.pointer() << "|" << c.TITLE_NO << "|" << int(c.CUT_NO) << "|"
          << c.SONG_TITLE.str() << "|" << c.LENGTH << "\n";
    return out.str();
  }
};

TEST_P(WriteFaults, EachOperationIsAllOrNothingAndTellsTheTrueError) {
  const Operation& op = *GetParam().operation;
  const Plan& plan = *GetParam().plan;

  // The catalogue before and after the operation done without a fault.
  restore();
  const std::string before = dump();
  EXPECT_EQ(attempt(op), "");
  const std::string after = reopen({std::begin(kFiles), std::end(kFiles)});
  ASSERT_NE(after, before) << "the operation changes the catalogue";

  int failed = 0, undone = 0;
  std::string shown;
  const int points = faults::walk(
      plan.op, plan.fault, [&](const std::function<void()>& arm) { shown = attempt(op, arm); },
      [&](int n, bool fired) {
        SCOPED_TRACE(std::string(plan.name) + " at operation " + std::to_string(n));
        const std::string now = reopen({std::begin(kFiles), std::end(kFiles)});
        if (!fired || shown.empty()) {
          EXPECT_EQ(now, after) << "a write the screen confirmed is on disk";
          EXPECT_TRUE(fired || shown.empty()) << shown;
          return;
        }
        ++failed;
        bool told = false;
        for (const auto& t : op.texts) told = told || shown == std::string("Error: ") + plan.error + " " + t;
        EXPECT_TRUE(told) << shown;
        // A failure after the commit point (while the journal is being retired) may leave
        // the change made: the screens show what the files hold. Never a part of it.
        EXPECT_TRUE(now == before || now == after) << "all or nothing, and nothing earlier lost";
        undone += now == before;
      },
      500);
  ASSERT_LT(points, 500) << "the operation never ran to its end";
  RecordProperty("fault_points", points);
  EXPECT_GT(failed, 0) << "some fault reached the user";
  EXPECT_GT(undone, 0) << "some failed operation was taken back whole";

  if (plan.fault == faults::Fault::PowerCut) {
    // The power goes the moment the operation has returned: nothing it confirmed is lost.
    EXPECT_EQ(attempt(op, [] { faults::arm(faults::Op::Any, 1 << 30, faults::Fault::PowerCut); }),
              "");
    faults::cut_power_now();
    faults::restore_after_power_cut();
    EXPECT_EQ(reopen({std::begin(kFiles), std::end(kFiles)}), after);
  }
}

std::vector<Walk> walks() {
  std::vector<Walk> out;
  for (const auto& o : kOperations)
    for (const auto& p : faults::kPlans) out.push_back({&o, &p});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Walks, WriteFaults, ::testing::ValuesIn(walks()),
                         [](const ::testing::TestParamInfo<Walk>& i) {
                           return std::string(i.param.operation->name) + "_" + i.param.plan->name;
                         });

}  // namespace
}  // namespace kv::titles
