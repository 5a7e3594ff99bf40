// A failure nobody foresaw never ends the program: it is shown in the stop box, and the
// user goes on from the main menu.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/app.hpp"
#include "data/catalogue.hpp"
#include "support/catalogue.hpp"
#include "ui/stop.hpp"

namespace kv::app {
namespace {

namespace k = ui::key;
using VT = ui::VirtualTerminal;

// A terminal that fails once, with a standard-library exception, when it is to show a
// screen holding the text.
class FailingTerminal : public VT {
 public:
  explicit FailingTerminal(std::string text) : text_(std::move(text)) {}
  void present(const ui::Grid& grid, int row, int col) override {
    if (!failed_) {
      for (int r = 1; r <= ui::kRows; ++r) {
        if (VT::text(grid, r).find(text_) == std::string::npos) continue;
        failed_ = true;
        throw std::runtime_error("terminal write failed");
      }
    }
    VT::present(grid, row, col);
  }

 private:
  std::string text_;
  bool failed_ = false;
};

class UnexpectedFailureTest : public test::CatalogueTest {
 protected:
  bool shows(const ui::Grid& g, const std::string& text) const {
    for (int r = 1; r <= ui::kRows; ++r)
      if (VT::text(g, r).find(text) != std::string::npos) return true;
    return false;
  }
};

// The progress window of a report is drawn outside any field: the failure there unwinds
// the report, and the main menu starts again once the user has read the stop box.
TEST_F(UnexpectedFailureTest, FailureOutsideAFieldShowsTheStopBoxAndTheMainMenuGoesOn) {
  auto failing = std::make_unique<FailingTerminal>("Printing in Progress...");
  vt = failing.get();
  ui::use_backend(std::move(failing));
  add_title("Abbey Road", 1, "Beatles", "Rock", "CD");
  // Print Reports, Print By Category, File "out.txt", the ready window's key.
  vt->keys({k::Down, k::Down, k::Down, k::Enter, k::Enter, k::Right, k::Right, k::Enter})
      .type("out.txt")
      .keys({k::Enter, ' ', VT::kSnapshot, k::Enter, VT::kSnapshot, k::CtrlEsc});
  EXPECT_TRUE(run([this] { app::run_main(cat); }));
  ASSERT_EQ(vt->snapshots().size(), 2u);
  EXPECT_TRUE(shows(vt->snapshots()[0], "Program Stop"));
  EXPECT_TRUE(shows(vt->snapshots()[0], "Unexpected Error: terminal write failed"));
  EXPECT_TRUE(shows(vt->snapshots()[1], " List Titles by Title "));
  EXPECT_FALSE(shows(vt->snapshots()[1], " Print By Category "));
  EXPECT_FALSE(shows(vt->snapshots()[1], "Program Stop"));
}

TEST_F(UnexpectedFailureTest, EscInTheStopBoxEndsTheProgram) {
  auto failing = std::make_unique<FailingTerminal>("Printing in Progress...");
  vt = failing.get();
  ui::use_backend(std::move(failing));
  vt->keys({k::Down, k::Down, k::Down, k::Enter, k::Enter, k::Right, k::Right, k::Enter})
      .type("out.txt")
      .keys({k::Enter, ' ', k::Esc});
  EXPECT_THROW(app::run_main(cat), ui::ProgramEnd);
}

}  // namespace
}  // namespace kv::app
