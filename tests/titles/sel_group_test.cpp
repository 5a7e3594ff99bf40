// The category and medium prompts of the one-group reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "engine/session.hpp"
#include "support/catalogue.hpp"
#include "titles/titles.hpp"

namespace kv::titles {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// One prompt: its procedure, its title and label, its table and its result field.
struct Prompt {
  const char* name;
  void (*procedure)();
  const char* title;
  int title_col;  // window column of the title
  const char* label;
  // Columns here count from 1 inside the window, so a field's screen column is `left() + col - 1`;
  // with left at 21, the category label at 5 lands on column 25.
  int label_col;
  int entry_col;
  // Full width including both borders: 39 leaves 37 cells between them.
  int cols;
  bool category;  // which lookup table it checks against
  // Called after the run, so it reads the global record as the procedure left it.
  std::function<std::string()> result;
};

// The test parameter is an index into `kPrompts`, so each test body runs once per prompt and takes
// its positions from that row.
class SelGroupTest : public test::CatalogueTest, public ::testing::WithParamInterface<int> {
 protected:
  static const Prompt& prompt();
  void fill(std::initializer_list<const char*> values) {
    // Fills only the table the current prompt checks against.
    for (const char* v : values) prompt().category ? add_category(v) : add_media(v);
  }
  // The window's top-left corner, found by its title.
  int top() const { return find_row(prompt().title) - 1; }
  // Works back from the title's screen column: a title found at 33 with `title_col` 13 gives 33 -
  // 13 + 1 = 21.
  int left() const { return find_col(top() + 1, prompt().title) - prompt().title_col + 1; }
};

const Prompt kPrompts[] = {
    {"Category", SEL_CAT, "Select Category", 13, "Category:", 5, 16, 39, true,
     [] { return TIT.CATEGORY.str(); }},
    {"Media", SEL_MEDIA, "Select Media", 10, "Media:", 7, 15, 30, false,
     [] { return TIT.MEDIA.str(); }},
};

const Prompt& SelGroupTest::prompt() {
  // No range check: the indexes given at the instantiation must stay within the table.
  return kPrompts[GetParam()];
}

TEST_P(SelGroupTest, WindowShowsItsFrameTitleAndPrompt) {
  vt->keys({VT::kSnapshot});
  // The result is ignored, because the script holds a snapshot and no key that would complete the
  // prompt.
  run(prompt().procedure);
  ASSERT_GT(top(), 0);
  const int cols = prompt().cols;
  const std::string h(static_cast<std::size_t>(cols - 2), ' ');
  std::string top_line = "╔", tee_line = "╠", bottom = "╚";
  // The line glyphs take several bytes each in UTF-8, so they are appended one by one; the count
  // constructor used for the blanks repeats a single char.
  for (int i = 0; i < cols - 2; ++i) top_line += "═", tee_line += "═", bottom += "═";
  EXPECT_EQ(cells(top(), left(), cols), top_line + "╗");
  EXPECT_EQ(cells(top() + 2, left(), cols), tee_line + "╣");
  EXPECT_EQ(cells(top() + 6, left(), cols), bottom + "╝");
  EXPECT_EQ(cells(top() + 3, left(), cols), "║" + h + "║");
  // Nine cells hold "Category:" exactly; "Media:" is shorter, so the test asks only that the text
  // starts with the label.
  EXPECT_EQ(cells(top() + 4, left() + prompt().label_col - 1, 9).find(prompt().label), 0u);
  EXPECT_EQ(colors(top() + 1, left() + 2), (ui::Colors{15, 4}));
  // Centred on the screen.
  EXPECT_EQ(top(), (25 - 7) / 2 + 1);
  // Integer division rounds down: 39 columns give 41 / 2 + 1 = 21, and 30 give 26.
  EXPECT_EQ(left(), (80 - cols) / 2 + 1);
}

TEST_P(SelGroupTest, ValueInTheTableCompletesThePrompt) {
  fill({"Blues", "Rock"});
  GLO.ACTION = 7;
  vt->type("rock").keys({k::Enter});
  ASSERT_TRUE(run(prompt().procedure));
  EXPECT_EQ(GLO.ACTION, action::Done);
  EXPECT_EQ(prompt().result(), "rock");  // as typed: the key ignores letter case
}

TEST_P(SelGroupTest, MissingValueOpensThePickerAndThePickCompletes) {
  // Jazz sits in the middle, so a picker opening on the first or last row would return the wrong
  // value.
  fill({"Blues", "Jazz", "Rock"});
  GLO.ACTION = 7;
  vt->type("Ja").keys({k::Enter, k::Enter});  // the picker opens at Jazz; Enter picks it
  ASSERT_TRUE(run(prompt().procedure));
  EXPECT_EQ(GLO.ACTION, action::Done);
  EXPECT_EQ(prompt().result(), "Jazz");
}

TEST_P(SelGroupTest, EscInThePickerLeavesTheCursorInThePrompt) {
  fill({"Blues", "Rock"});
  GLO.ACTION = 7;
  vt->type("Nothing").keys({k::Enter, k::Esc, VT::kSnapshot});
  // Esc closes just the picker, and the script then runs out with the prompt still open.
  EXPECT_FALSE(run(prompt().procedure));
  EXPECT_EQ(GLO.ACTION, 7);
  ASSERT_GT(top(), 0);
  EXPECT_EQ(vt->cursor_row(), top() + 4);
  // Back in the prompt, which keeps the text.
  EXPECT_EQ(vt->cursor_col(), left() + prompt().entry_col - 1);
  EXPECT_EQ(cells(top() + 4, left() + prompt().entry_col - 1, 7), "Nothing");
  EXPECT_EQ(prompt().result(), "");  // nothing passed the check
}

struct LeaveCase {
  const char* name;
  std::vector<int> keys;
};

TEST_P(SelGroupTest, LeavingKeepsTheCallersActionAndTheEarlierResult) {
  fill({"Blues", "Rock"});
  const LeaveCase cases[] = {
      {"Esc in the prompt", {k::Esc}},
      {"Ctrl-Esc", {k::CtrlEsc}},
      {"typed, then Esc", {'R', 'o', k::Esc}},
  };
  for (const auto& c : cases) {
    // Both fields are reset for every case, since the parameter decides which one `result()`
    // reads.
    TIT.CATEGORY = "Earlier";
    TIT.MEDIA = "Earlier";
    GLO.ACTION = 7;
    vt->keys(c.keys);
    ASSERT_TRUE(run(prompt().procedure)) << c.name;
    EXPECT_EQ(GLO.ACTION, 7) << c.name;
    EXPECT_EQ(prompt().result(), "Earlier") << c.name;
  }
}

// A new row in `kPrompts` is tested only once its index is added here; its name becomes part of
// the test name, so it must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Prompts, SelGroupTest, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kPrompts[info.param].name); });

}  // namespace
}  // namespace kv::titles
