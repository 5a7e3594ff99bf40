// Disk faults under an import: every write, sync and file creation of an import into a
// catalogue that holds titles already is made to fail in turn (an I/O error, a full disk,
// a power cut). The import, details and loans included, is all or nothing, its error
// names the true cause, and the titles stored before are kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_vfs.hpp"
#include "fixture.hpp"

namespace kv::exchange {
namespace {

namespace fs = std::filesystem;

using faults::Plan;

class ImportFaults : public test::ExchangeTest, public ::testing::WithParamInterface<Plan> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExchangeTest::SetUp());
    faults::install();
    const auto r = import({write("before.csv", "title,artist,media\nOld A,X,CD\nOld B,Y,LP\n")});
    ASSERT_TRUE(r.ok) << r.error;
    template_ = root / "template";
    fs::copy(dir, template_, fs::copy_options::recursive);
    // Details, a song's details and a loan go into the same unit as their titles.
    input_ = write("new.csv", "title,artist,category,media,label,lent to,date lent,song,disc\n"
                              "New A,Z,Jazz,CD,EMI,Anna,2024-01-02,s,2\nNew B,Z,Jazz,CD,,,,,\n"
                              "New C,W,Pop,CASSETTE,Pye,,,,\n");
  }
  void TearDown() override {
    faults::disarm();
    ExchangeTest::TearDown();
  }
  void restore() {
    fs::remove_all(dir);
    fs::copy(template_, dir, fs::copy_options::recursive);
  }
  // The catalogue's titles with their fields, as one text.
  std::string held() {
    std::string out;
    for (const auto& t : titles()) {
      out += std::to_string(t.title.TITLE_NO) + "|" + t.title.TITLE.str() + "|" +
             t.title.ARTIST.str() + "|" + t.title.CATEGORY.str() + "|" + t.title.MEDIA.str() + "\n";
      if (t.details) out += "  label " + t.details->LABEL.str() + "\n";
      for (const auto& sd : t.song_details) out += "  disc " + std::to_string(sd.DISC) + "\n";
      for (const auto& l : t.loans) out += "  lent to " + l.BORROWER.str() + "\n";
    }
    for (const auto& a : artists()) out += "artist " + a + "\n";
    for (const auto& c : categories()) out += "category " + c + "\n";
    for (const auto& m : media()) out += "media " + m + "\n";
    return out;
  }

  fs::path template_;
  std::string input_;
};

TEST_P(ImportFaults, AnImportIsAllOrNothingAndTellsTheTrueError) {
  const Plan& plan = GetParam();
  restore();
  const std::string before = held();
  ASSERT_TRUE(import({input_}).ok);
  const std::string after = held();
  ASSERT_NE(before, after);

  int failed = 0;
  ImportResult r;
  const int points = faults::walk(
      plan.op, plan.fault,
      [&](const std::function<void()>& arm) {
        restore();
        arm();
        r = import({input_});
      },
      [&](int n, bool fired) {
        SCOPED_TRACE(std::string(plan.name) + " at operation " + std::to_string(n));
        const std::string now = held();
        if (!fired || r.ok) {
          EXPECT_TRUE(r.ok || fired) << r.error;
          EXPECT_EQ(now, after) << "an import that reported success is on disk";
          return;
        }
        ++failed;
        EXPECT_NE(r.error.find(std::string("Error: ") + plan.error), std::string::npos) << r.error;
        if (plan.fault != faults::Fault::PowerCut) {
          // Rolled back before it returned: the files are as they were, byte for byte, and
          // no journal is left for the next start to roll back.
          EXPECT_EQ(folder(dir), folder(template_)) << r.error;
        }
        EXPECT_TRUE(now == before || now == after) << "all or nothing: " << r.error;
      },
      2000);
  ASSERT_LT(points, 2000) << "the import never ran to its end";
  RecordProperty("fault_points", points);
  EXPECT_GT(failed, 0);

  if (plan.fault == faults::Fault::PowerCut) {
    // The power goes the moment the import has returned: nothing it reported is lost.
    restore();
    faults::arm(faults::Op::Any, 1 << 30, faults::Fault::PowerCut);
    EXPECT_TRUE(import({input_}).ok);
    faults::cut_power_now();
    faults::restore_after_power_cut();
    EXPECT_EQ(held(), after);
  }
}

// A disk that stays full, as a real one does: the import's writes fail from one of them
// on, also those that would take it back. It is rolled back before it returns: the files
// are as they were, byte for byte, and no journal is left for the next start to play back.
TEST_F(ImportFaults, ADiskThatStaysFullLeavesTheFilesAsTheyWere) {
  restore();
  const auto before = folder(dir);
  int failed = 0;
  ImportResult r;
  faults::walk(
      faults::Op::Write, faults::Fault::StaysFull,
      [&](const std::function<void()>& arm) {
        restore();
        arm();
        r = import({input_});
      },
      [&](int n, bool fired) {
        if (!fired || r.ok) return;
        SCOPED_TRACE("full from write " + std::to_string(n));
        ++failed;
        EXPECT_NE(r.error.find("Error: DISK FULL"), std::string::npos) << r.error;
        EXPECT_EQ(folder(dir), before) << r.error;
      },
      2000);
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Walks, ImportFaults, ::testing::ValuesIn(faults::kPlans),
                         [](const ::testing::TestParamInfo<Plan>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kv::exchange
