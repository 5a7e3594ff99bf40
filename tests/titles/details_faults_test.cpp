// Disk faults under the writes of a title's details: a title added or changed with the
// details edited on its form, and details stored alone from the title lists. Every write,
// sync and file creation is made to fail in turn; each time the title and its details are
// stored together or neither is, the user sees the true error, and the catalogue opens
// again with nothing stored before lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "details/details.hpp"
#include "faults/fault_vfs.hpp"
#include "faults/integrity.hpp"
#include "support/catalogue.hpp"
#include "titles/fault_walk.hpp"
#include "support/start_up.hpp"
#include "titles/titles.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::titles {
namespace {

using namespace data;
namespace fs = std::filesystem;
namespace k = ui::key;
using VT = ui::VirtualTerminal;
using faults::Plan;

using Operation = testing::FaultOperation;

// Reads a title by its number and hands back its record number through recno, which the change
// form needs besides the record. A failed read marks the test as failed but does not end it; recno
// is then 0.
TitleRecord title_numbered(Catalogue& cat, int32_t number, int32_t* recno) {
  TitleRecord t = cleared<TitleRecord>();
  // The key lookup takes the number from the record itself, so it must be set before get.
  t.TITLE_NO = number;
  const Status s = cat.titles.get(TitleRecord::TITLE_NO_KEY, t);
  EXPECT_TRUE(s.ok()) << "title " << number << ": " << s.text();
  *recno = s.ok() ? cat.titles.pointer() : 0;
  return t;
}

// Title 2 has details; titles 1 and 3 have none.
const Operation kOperations[] = {
    {"AddWithDetails", {"Adding to KVTITLE", "Adding to KVDETAIL"},
     [](Catalogue& cat, VT& vt) -> std::function<void()> {
       TitleRecord title = cleared<TitleRecord>();
       // The set-up uses numbers 1 to 3, so 7 is free and the add meets no duplicate.
       title.TITLE_NO = 7;
       vt.type("Blue Train").keys({k::F3}).type("Blue Note").keys({k::CtrlEnter});
       vt.keys({k::Enter}).type("Artist").keys({k::Enter}).type("Jazz").keys({k::Enter}).type("CD");
       for (int i = 0; i < 7; ++i) vt.keys({k::Enter});
       // The title is captured by value because the procedure runs after this function has
       // returned; the catalogue outlives it and is taken by reference.
       return [&cat, title] { (void)title_form(cat, engine::Mode::Add, title, 0); };
     }},
    {"ChangeWithDetails", {"Changing KVTITLE", "Changing KVDETAIL"},
     [](Catalogue& cat, VT& vt) -> std::function<void()> {
       int32_t recno = 0;
       const TitleRecord t = title_numbered(cat, 2, &recno);
       // End moves behind the stored text, so the typing extends the title and the label instead
       // of replacing them.
       vt.keys({k::End}).type(" (Mono)").keys({k::F3, k::End}).type(" Records");
       vt.keys({k::CtrlEnter, k::CtrlEnter});
       return [&cat, t, recno] { (void)title_form(cat, engine::Mode::Change, t, recno); };
     }},
    {"DetailsAlone", {"Adding to KVDETAIL"},
     [](Catalogue& cat, VT& vt) -> std::function<void()> {
       int32_t recno = 0;
       // Title 3 has no details, so storing them adds a record, and an add is the one operation
       // text allowed here.
       const TitleRecord t = title_numbered(cat, 3, &recno);
       vt.type("Impulse!").keys({k::CtrlEnter});
       return [&cat, t] { details::edit_details(cat, t); };
     }},
};

// One test: an operation paired with a fault plan. Both pointers refer to elements of arrays that
// live as long as the program, so copies of a Walk stay valid.
struct Walk {
  const Operation* operation;
  const Plan* plan;
};
// gtest finds this by argument-dependent lookup and prints the two names instead of the raw bytes
// of the pointers.
void PrintTo(const Walk& w, std::ostream* os) { *os << w.operation->name << " " << w.plan->name; }

class DetailsFaults : public testing::FaultWalkTest<Walk> {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    faults::install();
    // The artist, category and medium that the add script types are stored beforehand, so the form
    // finds them in the catalogue.
    add_artist("Artist");
    add_category("Jazz");
    add_media("CD");
    for (int32_t n = 1; n <= 3; ++n)
      add_title("Title " + std::to_string(n), n, "Artist", "Jazz", "CD");
    DetailRecord d;
    d.TITLE_NO = 2;
    d.LABEL = "Atlantic";
    d.ADDED = "2001-01-01";
    ASSERT_TRUE(cat.details.add(d).ok());
    // Closes the catalogue and keeps all its files; a test must call restore before it reads
    // anything.
    keep_template();
  }
  // Every title and every details record, in record order.
  std::string dump() override {
    std::ostringstream out;
    // Starts the reading at the first record in file order. The record numbers go into the dump,
    // so a record that moved counts as a difference too.
    cat.titles.set_record_order();
    for (TitleRecord t; cat.titles.next(t).ok();)
      out << "T" << cat.titles.pointer() << "|" << t.TITLE_NO << "|" << t.TITLE.str() << "\n";
    cat.details.set_record_order();
    for (DetailRecord d; cat.details.next(d).ok();)
      out << "D" << cat.details.pointer() << "|" << d.TITLE_NO << "|" << d.LABEL.str() << "|"
          << d.ADDED.str() << "\n";
    return out.str();
  }
};

TEST_P(DetailsFaults, ATitleAndItsDetailsAreStoredTogetherOrNeither) {
  const Operation& op = *GetParam().operation;
  const Plan& plan = *GetParam().plan;

  restore();
  const std::string before = dump();
  // A run without a fault must show no stop box; its result is the state a completed operation has
  // to leave.
  EXPECT_EQ(attempt(op), "");
  const std::string after = reopen({"KVTITLE.DAT", "KVDETAIL.DAT"});
  // Were the two dumps equal, the all-or-nothing check below could not tell a change taken back
  // from one stored.
  ASSERT_NE(after, before) << "the operation changes the catalogue";

  int failed = 0, undone = 0, details_failed = 0;
  std::string shown;
  // The first callback runs the operation on a fresh copy of the template with the fault armed;
  // the second judges what is left on disk. They share shown, so the order matters.
  const int points = faults::walk(
      plan.op, plan.fault, [&](const std::function<void()>& arm) { shown = attempt(op, arm); },
      [&](int n, bool fired) {
        SCOPED_TRACE(std::string(plan.name) + " at operation " + std::to_string(n));
        const std::string now = reopen({"KVTITLE.DAT", "KVDETAIL.DAT"});
        // Either the fault was not reached or the user saw no error. In both cases the change
        // counts as confirmed and must be there after reopening.
        if (!fired || shown.empty()) {
          EXPECT_EQ(now, after) << "a write the screen confirmed is on disk";
          EXPECT_TRUE(fired || shown.empty()) << shown;
          return;
        }
        ++failed;
        bool told = false;
        // The whole text must match, the plan's error followed by one of the operation's texts, so
        // a stop box with another cause does not pass.
        for (const auto& t : op.texts)
          told = told || shown == std::string("Error: ") + plan.error + " " + t;
        EXPECT_TRUE(told) << shown;
        // An error may also be reported after the change has reached the disk, so the finished
        // state is accepted as well; a title without its details is not.
        EXPECT_TRUE(now == before || now == after) << "all or nothing:\n" << now;
        // Adds 1 when the comparison holds and 0 otherwise.
        undone += now == before;
        // The details' own write failed: the title's write before it was taken back too.
        details_failed += now == before && shown.find("KVDETAIL") != std::string::npos;
      },
      500);
  // Reaching the limit of 500 would mean the walk was cut off with later operations untested.
  ASSERT_LT(points, 500) << "the operation never ran to its end";
  EXPECT_GT(failed, 0) << "some fault reached the user";
  EXPECT_GT(undone, 0) << "some failed operation was taken back whole";
  // Asked of write faults alone; the other plans need not hit the details' own write.
  if (plan.op == faults::Op::Write) {
    EXPECT_GT(details_failed, 0) << "some fault reached the details' own write";
  }
}

std::vector<Walk> walks() {
  std::vector<Walk> out;
  // Iterating by reference matters: the addresses taken must be those of the array elements, not
  // of loop copies.
  for (const auto& o : kOperations)
    for (const auto& p : faults::kPlans) out.push_back({&o, &p});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Walks, DetailsFaults, ::testing::ValuesIn(walks()),
                         [](const ::testing::TestParamInfo<Walk>& i) {
                           return std::string(i.param.operation->name) + "_" + i.param.plan->name;
                         });

}  // namespace
}  // namespace kv::titles
