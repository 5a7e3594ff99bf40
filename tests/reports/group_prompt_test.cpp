// The category and medium prompts of the one-group reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/records.hpp"
#include "reports/reports.hpp"
#include "support/catalogue.hpp"

namespace kv::reports {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// One prompt: its procedure, its title and label, its table.
struct Prompt {
  const char* name;
  std::string (*procedure)(Catalogue&);
  const char* title;
  int title_col;  // window column of the title
  const char* label;
  int label_col;
  int entry_col;
  int cols;
  bool category;  // which lookup table it checks against
};

class GroupPromptTest : public test::CatalogueTest, public ::testing::WithParamInterface<int> {
 protected:
  static const Prompt& prompt();
  void fill(std::initializer_list<const char*> values) {
    for (const char* v : values) prompt().category ? add_category(v) : add_media(v);
  }
  // Runs the prompt; true when it returned. chosen is what it returned, and holds "unset"
  // while it has not returned.
  bool choose() {
    chosen = "unset";
    return run([this] { chosen = prompt().procedure(cat); });
  }
  std::string chosen;
  // The window's top-left corner, found by its title.
  int top() const { return find_row(prompt().title) - 1; }
  int left() const { return find_col(top() + 1, prompt().title) - prompt().title_col + 1; }
};

const Prompt kPrompts[] = {
    {"Category", choose_category, "Select Category", 13, "Category:", 5, 16, 39, true},
    {"Media", choose_medium, "Select Media", 10, "Media:", 7, 15, 30, false},
};

const Prompt& GroupPromptTest::prompt() {
  return kPrompts[GetParam()];
}

TEST_P(GroupPromptTest, WindowShowsItsFrameTitleAndPrompt) {
  vt->keys({VT::kSnapshot});
  choose();
  ASSERT_GT(top(), 0);
  const int cols = prompt().cols;
  const std::string h(static_cast<std::size_t>(cols - 2), ' ');
  std::string top_line = "╔", tee_line = "╠", bottom = "╚";
  for (int i = 0; i < cols - 2; ++i) top_line += "═", tee_line += "═", bottom += "═";
  EXPECT_EQ(cells(top(), left(), cols), top_line + "╗");
  EXPECT_EQ(cells(top() + 2, left(), cols), tee_line + "╣");
  EXPECT_EQ(cells(top() + 6, left(), cols), bottom + "╝");
  EXPECT_EQ(cells(top() + 3, left(), cols), "║" + h + "║");
  EXPECT_EQ(cells(top() + 4, left() + prompt().label_col - 1, 9).find(prompt().label), 0u);
  EXPECT_EQ(colors(top() + 1, left() + 2), (ui::Colors{15, 4}));
  // Centred on the screen.
  EXPECT_EQ(top(), (25 - 7) / 2 + 1);
  EXPECT_EQ(left(), (80 - cols) / 2 + 1);
}

TEST_P(GroupPromptTest, ValueInTheTableCompletesThePrompt) {
  fill({"Blues", "Rock"});
  vt->type("rock").keys({k::Enter});
  ASSERT_TRUE(choose());
  EXPECT_EQ(chosen, "rock");  // as typed: the key ignores letter case
}

TEST_P(GroupPromptTest, MissingValueOpensThePickerAndThePickCompletes) {
  fill({"Blues", "Jazz", "Rock"});
  vt->type("Ja").keys({k::Enter, k::Enter});  // the picker opens at Jazz; Enter picks it
  ASSERT_TRUE(choose());
  EXPECT_EQ(chosen, "Jazz");
}

TEST_P(GroupPromptTest, EscInThePickerLeavesTheCursorInThePrompt) {
  fill({"Blues", "Rock"});
  vt->type("Nothing").keys({k::Enter, k::Esc, VT::kSnapshot});
  EXPECT_FALSE(choose()) << "the prompt still waits";
  ASSERT_GT(top(), 0);
  EXPECT_EQ(vt->cursor_row(), top() + 4);
  // Back in the prompt, which keeps the text.
  EXPECT_EQ(vt->cursor_col(), left() + prompt().entry_col - 1);
  EXPECT_EQ(cells(top() + 4, left() + prompt().entry_col - 1, 7), "Nothing");
  // Left from there: nothing passed the check.
  vt->type("Nothing").keys({k::Enter, k::Esc, k::Esc});
  ASSERT_TRUE(choose());
  EXPECT_EQ(chosen, "");
}

struct LeaveCase {
  const char* name;
  std::vector<int> keys;
};

// Leaving chooses nothing: blank, which the report takes as the blank group.
TEST_P(GroupPromptTest, LeavingChoosesNothing) {
  fill({"Blues", "Rock"});
  const LeaveCase cases[] = {
      {"Esc in the prompt", {k::Esc}},
      {"Ctrl-Esc", {k::CtrlEsc}},
      {"typed, then Esc", {'R', 'o', k::Esc}},
  };
  for (const auto& c : cases) {
    vt->keys(c.keys);
    ASSERT_TRUE(choose()) << c.name;
    EXPECT_EQ(chosen, "") << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Prompts, GroupPromptTest, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kPrompts[info.param].name); });

}  // namespace
}  // namespace kv::reports
