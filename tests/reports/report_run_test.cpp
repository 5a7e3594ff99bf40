// The pace of a running report: what it shows and where it looks for keys follows the
// screen's clock, not the number of records; its output is complete whenever it waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "engine/report_run.hpp"
#include "reports/reports.hpp"
#include "support/catalogue.hpp"
#include "ui/pace.hpp"
#include "ui/screen.hpp"

namespace kv::reports {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

constexpr int kTitles = 1000;  // about 80 KB of report: more than one buffer

// The virtual terminal, noting at every key read how much of the report file is written
// and what the message bar says.
class WatchingTerminal : public VT {
 public:
  struct Seen {
    std::uintmax_t bytes;
    std::string bar;
  };
  int read_key() override {
    std::error_code ec;
    const auto n = std::filesystem::file_size("out.txt", ec);
    seen.push_back({ec ? 0 : n, text(25)});
    return VT::read_key();
  }
  std::vector<Seen> seen;
};

class ReportRunTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    auto t = std::make_unique<WatchingTerminal>();
    watch = t.get();
    vt = watch;
    ui::use_backend(std::move(t));
    ASSERT_TRUE(cat.titles.stream().ok());
    for (int i = 0; i < kTitles; ++i) add_title('T' + std::to_string(1000 + i), i + 1, "A", "Rock", "CD");
    ASSERT_TRUE(cat.titles.flush().ok());
  }
  // Output to a file (File, the name, the ready window's key); the tests add what is typed
  // while the report prints.
  void to_file() { vt->keys({k::Right, k::Right, k::Enter}).type("out.txt").keys({k::Enter, ' '}); }

  // The progress counters in a frame of the screen, or -1 where no progress window is.
  static long long counter(const ui::Grid& g, int screen_row) {
    if (VT::text(g, 10, 30, 23) != "Printing in Progress...") return -1;
    std::string digits = VT::text(g, screen_row, 50, 7);
    std::erase_if(digits, [](char c) { return c == ',' || c == ' '; });
    return std::stoll(digits);
  }
  // The frames that show the progress window, with their reviewed and printed counters.
  std::vector<std::pair<long long, long long>> progress() const {
    std::vector<std::pair<long long, long long>> out;
    for (const auto& g : vt->frames())
      if (counter(g, 13) >= 0) out.emplace_back(counter(g, 13), counter(g, 14));
    return out;
  }

  WatchingTerminal* watch = nullptr;
};

TEST_F(ReportRunTest, CountersAreRedrawnByTheClockAndShowTrueCountsAtTheEnd) {
  // The clock stands still: the counters are drawn as the window opens, at their first
  // change and before the final key, not for each of the 2,000 changes.
  vt->record_frames();
  to_file();
  vt->keys({VT::kPause, ' '});
  ASSERT_TRUE(run([this] { category_report(cat); }));
  const auto frozen = progress();
  ASSERT_FALSE(frozen.empty());
  EXPECT_LE(frozen.size(), 4u);
  EXPECT_EQ(frozen.back(), std::make_pair(1000LL, 1000LL));
  EXPECT_EQ(VT::text(vt->frames().back(), 12, 50, 7), "  1,000");
}

TEST_F(ReportRunTest, ClockThatMovesOnRedrawsTheCountersAsTheyGrow) {
  // Every reading of the clock a tenth of a second later: the counters are drawn at each
  // reading, which comes once in kClockEvery of the 2,000 changes (not at each), and every
  // drawing shows counts that only grow, printed never ahead of reviewed.
  vt->clock_step(ui::Pace::kReadable);
  vt->record_frames();
  to_file();
  vt->keys({VT::kPause, ' '});
  ASSERT_TRUE(run([this] { category_report(cat); }));
  const auto moving = progress();
  constexpr std::size_t kReadings = 2u * kTitles / engine::ReportRun::kClockEvery;
  EXPECT_GE(moving.size(), kReadings);
  EXPECT_LE(moving.size(), kReadings + 4);
  for (std::size_t i = 1; i < moving.size(); ++i) {
    EXPECT_GE(moving[i].first, moving[i - 1].first);
    EXPECT_GE(moving[i].second, moving[i - 1].second);
    EXPECT_LE(moving[i].second, moving[i].first);
  }
  EXPECT_EQ(moving.back(), std::make_pair(1000LL, 1000LL));
}

TEST_F(ReportRunTest, WaitingKeysAreLookedForAtThePaceOfTheClock) {
  to_file();
  vt->keys({VT::kPause, ' '});
  ASSERT_TRUE(run([this] { category_report(cat); }));
  const int frozen = vt->peeks();
  // Once, after the first section; the report has over a thousand sections.
  EXPECT_LE(frozen, 2);
  EXPECT_GE(frozen, 1);

  // A clock that moves on: looked for at every reading of it, once in kClockEvery of the
  // report's sections (over a thousand: a detail line per title and the group's).
  vt->clock_step(ui::Pace::kReadable);
  to_file();
  vt->keys({k::Del, 'Y', k::Enter, ' ', VT::kPause, ' '});  // replaces the file
  ASSERT_TRUE(run([this] { category_report(cat); }));
  const int moving = vt->peeks() - frozen;
  EXPECT_GE(moving, kTitles / engine::ReportRun::kClockEvery);
  EXPECT_LE(moving, (kTitles + 20) / engine::ReportRun::kClockEvery + 2);
}

TEST_F(ReportRunTest, AKeyTypedAheadOfAScreenPageIsSeenAtTheNextSection) {
  // On the screen, the first page pauses; the user continues and types Esc at once: the
  // report looks at once (the clock stands still) and stops with its message.
  vt->keys({k::Right, k::Enter, VT::kPause, ' ', k::Esc, VT::kSnapshot, ' '});
  ASSERT_TRUE(run([this] { category_report(cat); }));
  ASSERT_FALSE(vt->snapshots().empty());
  EXPECT_NE(VT::text(vt->snapshots().front(), 25).find("Aborted; press any key."),
            std::string::npos)
      << VT::text(vt->snapshots().front(), 25);
}

TEST_F(ReportRunTest, OutputIsWrittenOutBeforeEveryWaitForTheUser) {
  // A key typed while printing pauses the report after its first section; the final key
  // comes after the grand total. At both waits the file holds all that was printed.
  to_file();
  vt->keys({'x', ' ', VT::kPause, ' '});
  ASSERT_TRUE(run([this] { category_report(cat); }));
  std::error_code ec;
  const auto total = std::filesystem::file_size("out.txt", ec);
  ASSERT_FALSE(ec);
  std::ifstream in("out.txt", std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uintmax_t> waits;  // file sizes at the waits of the message bar
  for (const auto& s : watch->seen)
    if (s.bar.find("Press any key to continue.") != std::string::npos) waits.push_back(s.bytes);
  ASSERT_EQ(waits.size(), 2u);
  // One CR, the page header and the category line.
  const std::string category = "Category:  Rock                \r\n\r";
  EXPECT_EQ(waits[0], content.find(category) + category.size());
  // Everything but the last page footer, which the finish prints after the key: the last
  // page holds 35 titles and the total.
  const std::string last_footer = '\r' + std::string(51 - 37, '\n') + "\r\n\r\f\r";
  EXPECT_TRUE(content.ends_with(last_footer));
  EXPECT_EQ(waits[1], total - last_footer.size());
}

}  // namespace
}  // namespace kv::reports
