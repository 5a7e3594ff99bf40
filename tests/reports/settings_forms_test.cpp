// The printer-code and label-spacing forms through the virtual terminal.
#include <gtest/gtest.h>

#include <string>

#include "data/records.hpp"
#include "reports/placed_texts.hpp"
#include "reports/settings.hpp"
#include "support/catalogue.hpp"

namespace kv::reports {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// Window corners on the 80x25 screen (both windows are centred).
constexpr int kPrintTop = 6, kPrintLeft = 21;      // 14 x 40
constexpr int kSpacingTop = 5, kSpacingLeft = 18;  // 17 x 45

class SettingsFormsTest : public test::CatalogueTest {
 protected:
  // Record 1 as it is in the file.
  SettingsRecord on_disk() {
    SettingsRecord stored;
    const Status s = cat.settings_file.get(1, stored);
    EXPECT_TRUE(s.ok()) << s.text();
    return stored;
  }
  // Stores r as record 1 and as the settings the program uses.
  void store(const SettingsRecord& r) {
    cat.settings = r;
    const Status s = cat.settings_file.put(1, r);
    ASSERT_TRUE(s.ok()) << s.text();
  }
  bool printer_codes() {
    return run([this] { reports::printer_codes(cat); });
  }
  bool label_spacing() {
    return run([this] { reports::label_spacing(cat); });
  }
  std::string at(int top, int left, int r, int c, int width) {
    return cells(top + r - 1, left + c - 1, width);
  }
};

TEST_F(SettingsFormsTest, PrinterCodesScreen) {
  EXPECT_FALSE(printer_codes());
  test::expect_texts([this](int r, int c, int w) { return cells(r, c, w); }, kPrintTop, kPrintLeft,
                     {
                         {2, 13, "Set Printer Codes"},
                         {14, 15, "[ F1 - Help ]"},
                         {7, 9, "Compress"},
                         {7, 18, "ON:"},
                         {8, 9, "Compress"},
                         {8, 18, "OFF:"},
                         {9, 9, "Bold"},
                         {9, 14, "ON:"},
                         {10, 9, "Bold"},
                         {10, 14, "OFF:"},
                         {11, 9, "LPI"},
                         {11, 13, "6:"},
                         {12, 9, "LPI"},
                         {12, 13, "8:"},
                         {5, 6, "    Record will be Changed    "},
                     });
  EXPECT_EQ(colors(kPrintTop + 6, kPrintLeft + 8), (ui::Colors{11, 1}));   // labels
  EXPECT_EQ(colors(kPrintTop + 4, kPrintLeft + 10), (ui::Colors{14, 1}));  // message
}

TEST_F(SettingsFormsTest, PrinterCodesAreWrittenAfterTheWalk) {
  SettingsRecord blank = cat.settings;
  blank.COMPRESS_ON = blank.COMPRESS_OFF = blank.BOLD_ON = blank.BOLD_OFF = "";
  blank.LPI6 = blank.LPI8 = "";
  ASSERT_NO_FATAL_FAILURE(store(blank));
  const char* typed[] = {"&k2S", "&k0S", "(s3B", "", "&l6D", "&l8D"};
  for (const char* t : typed) vt->type(t).keys({k::Enter});
  ASSERT_TRUE(printer_codes());
  EXPECT_EQ(cat.settings.COMPRESS_ON.str(), "&k2S") << "the settings in use are those written";
  EXPECT_EQ(cat.settings.LPI8.str(), "&l8D");
  const SettingsRecord r = on_disk();
  EXPECT_EQ(r.COMPRESS_ON.str(), "&k2S");
  EXPECT_EQ(r.COMPRESS_OFF.str(), "&k0S");
  EXPECT_EQ(r.BOLD_ON.str(), "(s3B");
  EXPECT_EQ(r.BOLD_OFF.padded(), std::string(10, ' '));  // a blank code stays blank
  EXPECT_EQ(r.LPI6.str(), "&l6D");
  EXPECT_EQ(r.LPI8.str(), "&l8D");
  EXPECT_EQ(r.HEADING.str(), "Test Catalogue");
}

// The stored codes hold control characters the screen shows as placeholders: walking
// past them must write the bytes back unchanged.
TEST_F(SettingsFormsTest, ControlCodesSurviveAWalkThrough) {
  const SettingsRecord before = on_disk();
  ASSERT_EQ(before.BOLD_ON.str(),
            "\x1B"
            "E");
  for (int i = 0; i < 6; ++i) vt->keys({k::Enter});
  ASSERT_TRUE(printer_codes());
  EXPECT_EQ(cat.settings.BOLD_ON.str(), before.BOLD_ON.str());
  const SettingsRecord after = on_disk();
  EXPECT_EQ(after.COMPRESS_ON.str(), before.COMPRESS_ON.str());
  EXPECT_EQ(after.COMPRESS_OFF.str(), before.COMPRESS_OFF.str());
  EXPECT_EQ(after.BOLD_ON.str(), before.BOLD_ON.str());
  EXPECT_EQ(after.BOLD_OFF.str(), before.BOLD_OFF.str());
  EXPECT_EQ(after.LPI6.str(), before.LPI6.str());
  EXPECT_EQ(after.LPI8.str(), before.LPI8.str());
}

// A stored control code edited on the form keeps its control characters.
TEST_F(SettingsFormsTest, EditedControlCodesKeepTheirControlCharacters) {
  vt->keys({k::Enter, k::Enter, k::End, 'x', k::Enter});  // BOLD_ON: ESC E becomes ESC E x
  vt->keys({k::End, k::Backspace, 'G', k::Enter, k::Enter, k::Enter});  // BOLD_OFF: ESC G
  ASSERT_TRUE(printer_codes());
  const SettingsRecord r = on_disk();
  EXPECT_EQ(r.BOLD_ON.str(), "\x1B" "Ex");
  EXPECT_EQ(r.BOLD_OFF.str(), "\x1B" "G");
  EXPECT_EQ(r.COMPRESS_ON.str(), "\x0F");
}

// The escape character is typed as Ctrl-V Esc, other control codes as Ctrl-letters.
TEST_F(SettingsFormsTest, ControlCodesAreTyped) {
  const int V = 22;  // Ctrl-V
  vt->keys({k::Del, V, k::Esc, '&', 'k', '2', 'S', k::Enter});  // COMPRESS_ON: ESC & k 2 S
  vt->keys({k::Del, 18, k::Enter});                            // COMPRESS_OFF: DC2 (Ctrl-R)
  for (int i = 0; i < 4; ++i) vt->keys({k::Enter});
  ASSERT_TRUE(printer_codes());
  const SettingsRecord r = on_disk();
  EXPECT_EQ(r.COMPRESS_ON.str(), "\x1B" "&k2S");
  EXPECT_EQ(r.COMPRESS_OFF.str(), "\x12");
  EXPECT_EQ(r.BOLD_ON.str(), "\x1B" "E");
}

TEST_F(SettingsFormsTest, LeavingWritesNothing) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"Esc back to the first field", {k::End, 'X', k::Esc}},
      {"Ctrl-Esc", {k::End, 'X', k::Enter, k::CtrlEsc}},
  };
  for (const auto& c : cases) {
    const SettingsRecord before = on_disk();
    cat.settings = before;
    vt->keys(c.keys);
    ASSERT_TRUE(printer_codes()) << c.name;
    EXPECT_EQ(on_disk().COMPRESS_ON.str(), before.COMPRESS_ON.str()) << c.name;
  }
}

TEST_F(SettingsFormsTest, LabelSpacingScreen) {
  EXPECT_FALSE(label_spacing());
  test::expect_texts([this](int r, int c, int w) { return cells(r, c, w); }, kSpacingTop,
                     kSpacingLeft,
                     {
                         {2, 13, "Printer Label Spacing"},
                         {17, 17, "[ F1 - Help ]"},
                         {17, 43, "k"},
                         {7, 6, "Small Label for Cassettes:"},
                         {9, 11, "Left Margin # of Spaces:"},
                         {10, 13, "Number of Lines/Label:"},
                         {12, 6, "Large Label for Cassettes:"},
                         {14, 11, "Left Margin # of Spaces:"},
                         {15, 13, "Number of Lines/Label:"},
                         {5, 9, "    Record will be Changed    "},
                         {9, 37, " 2"},
                         {10, 37, " 8"},
                         {14, 37, " 2"},
                         {15, 37, "32"},
                     });
  EXPECT_EQ(colors(kSpacingTop + 4, kSpacingLeft + 12), (ui::Colors{14, 4}));
  EXPECT_EQ(colors(kSpacingTop + 1, kSpacingLeft + 1), (ui::Colors{15, 4}));
}

TEST_F(SettingsFormsTest, LabelSpacingIsWritten) {
  // A small label of 0 lines and no margin is stored as entered.
  vt->type("0").keys({k::Enter}).type("0").keys({k::Enter});
  vt->type("5").keys({k::Enter}).type("9").keys({k::Enter});
  ASSERT_TRUE(label_spacing());
  EXPECT_EQ(cat.settings.LARGE_LINES, 9) << "the settings in use are those written";
  const SettingsRecord r = on_disk();
  EXPECT_EQ(r.SMALL_MARGIN, 0);
  EXPECT_EQ(r.SMALL_LINES, 0);
  EXPECT_EQ(r.LARGE_MARGIN, 5);
  EXPECT_EQ(r.LARGE_LINES, 9);
}

// Below nine lines a large label's title block alone fills it: the height is refused.
TEST_F(SettingsFormsTest, LargeLabelBelowNineLinesIsRefused) {
  struct Low {
    const char* typed;
    const char* shown;  // a number entry shows 0 as blanks
  };
  for (const auto [low, shown] : {Low{"8", " 8"}, Low{"0", "  "}}) {
    ASSERT_NO_FATAL_FAILURE(store(on_disk()));
    const int beeps = vt->beeps();
    vt->keys({k::Enter, k::Enter, k::Enter}).type(low).keys({k::Enter}).snapshot();
    vt->type("12").keys({k::Enter});  // the field waits for a better height
    ASSERT_TRUE(label_spacing()) << low;
    EXPECT_EQ(at(kSpacingTop, kSpacingLeft, 5, 9, 30), "  LARGE LABEL NEEDS 9 LINES   ") << low;
    EXPECT_EQ(at(kSpacingTop, kSpacingLeft, 15, 37, 2), shown) << low;
    EXPECT_GT(vt->beeps(), beeps) << low;
    EXPECT_EQ(on_disk().LARGE_LINES, 12) << low;
    SettingsRecord r = on_disk();
    r.LARGE_LINES = 32;
    ASSERT_NO_FATAL_FAILURE(store(r));
  }
}

// A low height already stored is caught by the walk through all fields (Ctrl-Enter).
TEST_F(SettingsFormsTest, StoredLowLargeLabelStopsTheWalk) {
  SettingsRecord r = on_disk();
  r.LARGE_LINES = 6;
  ASSERT_NO_FATAL_FAILURE(store(r));
  vt->type("7").keys({k::CtrlEnter, VT::kSnapshot, k::CtrlEsc});
  ASSERT_TRUE(label_spacing());
  EXPECT_EQ(VT::text(vt->snapshots().back(), kSpacingTop + 4, kSpacingLeft + 8, 30),
            "  LARGE LABEL NEEDS 9 LINES   ");
  // Left without writing: the values the walk took stay in use for this run.
  EXPECT_EQ(cat.settings.SMALL_MARGIN, 7);
  EXPECT_EQ(on_disk().SMALL_MARGIN, 2);
  EXPECT_EQ(on_disk().LARGE_LINES, 6);
}

}  // namespace
}  // namespace kv::reports
