// The output device window: printer, screen, or a file name that is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "reports/reports.hpp"
#include "support/catalogue.hpp"
#include "ui/help.hpp"
#include "ui/screen.hpp"

namespace kv::reports {
namespace {

namespace k = ui::key;
using VT = ui::VirtualTerminal;

// The window stands at row 9, column 13: window cell (r, c) is screen cell (8 + r, 12 + c).
constexpr int kRow = 8;
constexpr int kCol = 12;

class DevicePromptTest : public test::CatalogueTest {
 protected:
  std::string snap(std::size_t i, int r, int c, int width) const {
    return VT::text(vt->snapshots().at(i), r, c, width);
  }
  void choose_file(const std::string& name) {
    vt->keys({k::Right, k::Right, k::Enter}).type(name).keys({k::Enter});
  }
  static std::string content(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Runs the window; true when it returned. device is what it returned, and holds
  // "unset" while the window has not returned.
  bool choose() {
    device = "unset";
    return run([this] { device = choose_device(cat); });
  }
  std::optional<std::string> device;
};

TEST_F(DevicePromptTest, WindowShowsItsItemsAndTheHighlightedItemsDescription) {
  vt->keys(
      {VT::kSnapshot, k::Right, VT::kSnapshot, k::Right, VT::kSnapshot, k::Enter, VT::kSnapshot});
  choose();
  ASSERT_EQ(vt->snapshots().size(), 5u);
  EXPECT_EQ(
      snap(0, kRow + 1, kCol + 1, 56), "╔" + [] {
        std::string s;
        for (int i = 0; i < 54; ++i) s += "═";
        return s;
      }() + "╗");
  EXPECT_EQ(snap(0, kRow + 4, kCol + 7, 17), "Output Report to:");
  EXPECT_EQ(snap(0, kRow + 7, kCol + 22, 13), "[ F1 - Help ]");  // its own topic, HLP_DEVICE
  EXPECT_EQ(snap(0, kRow + 4, kCol + 26, 9), " Printer ");
  EXPECT_EQ(snap(0, kRow + 4, kCol + 36, 8), " Screen ");
  EXPECT_EQ(snap(0, kRow + 4, kCol + 45, 6), " File ");
  const char* descriptions[] = {" Send Report to the Printer. ", "Display Report to the Screen.",
                                "   Save Report to a File.    "};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(snap(static_cast<std::size_t>(i), kRow + 2, kCol + 15, 29), descriptions[i]) << i;
  }
  EXPECT_EQ(snap(2, kRow + 6, kCol + 5, 16), std::string(16, ' '));
  EXPECT_EQ(snap(3, kRow + 6, kCol + 5, 16), "Enter file name:");
  EXPECT_EQ(vt->snapshots()[0][kRow + 3][kCol + 2].colors, (ui::Colors{7, 4}));
}

struct DeviceCase {
  const char* name;
  std::vector<int> keys;
  std::optional<std::string> device;  // none: cancelled
};

TEST_F(DevicePromptTest, PrinterScreenAndCancel) {
  const DeviceCase cases[] = {
      {"printer", {k::Enter}, "LPT1"},
      {"screen", {k::Right, k::Enter}, "CON"},
      {"Esc on the menu", {k::Esc}, std::nullopt},
      {"Esc on the file name, then on the menu", {k::Left, k::Enter, 'x', k::Esc, k::Esc}, std::nullopt},
  };
  for (const auto& c : cases) {
    vt->keys(c.keys);
    ASSERT_TRUE(choose()) << c.name;
    EXPECT_EQ(device, c.device) << c.name;
  }
}

struct NameCase {
  const char* typed;
  bool accepted;
};

TEST_F(DevicePromptTest, DataFileExtensionIsRefusedInAnyLetterCase) {
  const NameCase cases[] = {
      {"X.DAT", false},
      {"kvtitle.dat", false},
      {"X.DATA", false},
      {"a.Dat.txt", false},
      {"+LIST.DAT", false},
      {"./KVTITLE.DAT", false},
      {"../a.b/kvcut.dat", false},
      {"a.b/out.txt", true},
      {"DATES", true},
      {"DATES.TXT", true},
      {"out.d", true},
  };
  for (const auto& c : cases) {
    const int beeps = vt->beeps();
    choose_file(c.typed);
    // Refused: the error window waits for a key, then Esc twice cancels.
    if (!c.accepted) vt->keys({VT::kSnapshot, 'q', k::Esc, k::Esc});
    ASSERT_TRUE(choose()) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(device, c.typed);
      EXPECT_FALSE(std::filesystem::exists(c.typed)) << "created before the report prints";
    } else {
      EXPECT_EQ(device, std::nullopt) << c.typed;
      EXPECT_EQ(vt->beeps(), beeps + 1) << c.typed;
      const std::size_t s = vt->snapshots().size() - 1;
      EXPECT_EQ(snap(s, 16, 27 + 11, 6), "ERROR!");
      EXPECT_EQ(snap(s, 17, 27 + 3, 22), "File extenstion '.DAT'");
      EXPECT_EQ(snap(s, 18, 27 + 7, 15), "is NOT allowed.");
      EXPECT_EQ(snap(s, 19, 27 + 7, 14), "Press any key.");
      EXPECT_EQ(vt->snapshots()[s][14][26].ch, U'╔');
    }
  }
}

TEST_F(DevicePromptTest, APdfIsNotAppendedTo) {
  const struct {
    const char* typed;
    bool accepted;
  } cases[] = {{"+report.pdf", false}, {"+REPORT.Pdf", false}, {"report.pdf", true}, {"+report.txt", true}};
  for (const auto& c : cases) {
    const int beeps = vt->beeps();
    choose_file(c.typed);
    if (!c.accepted) vt->keys({VT::kSnapshot, 'q', k::Esc, k::Esc});
    ASSERT_TRUE(choose()) << c.typed;
    EXPECT_EQ(device.has_value(), c.accepted) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(device, c.typed);
      continue;
    }
    EXPECT_EQ(vt->beeps(), beeps + 1) << c.typed;
    const std::size_t s = vt->snapshots().size() - 1;
    EXPECT_EQ(snap(s, 16, 27 + 11, 6), "ERROR!");
    EXPECT_EQ(snap(s, 17, 27 + 2, 25), "A PDF cannot be added to:");
    EXPECT_EQ(snap(s, 18, 27 + 5, 18), "leave out the '+'.");
  }
}

TEST_F(DevicePromptTest, F1ShowsWhichPrinterSettingFitsWhichPrinter) {
  ui::help_file(std::string(KORVEN_SOURCE_DIR) + "/help/KORVEN.HLP");
  vt->keys({k::F1, VT::kSnapshot, k::Esc, k::Esc, k::Esc});
  EXPECT_TRUE(choose());
  ASSERT_FALSE(vt->snapshots().empty());
  std::string shown;
  for (int r = 1; r <= ui::kRows; ++r) shown += VT::text(vt->snapshots().back(), r, 1, ui::kCols) + "\n";
  EXPECT_NE(shown.find("OUTPUT OF A REPORT"), std::string::npos) << shown;
  EXPECT_NE(shown.find("printer = pdf"), std::string::npos) << shown;
  ui::help_file("");
}

// A name longer than the field's 30 characters is never cut to another name: Enter keeps
// it whole in the field, beeps and says why on the window's message line, until the user
// has shortened it; then the 30 characters the user sees are the name.
TEST_F(DevicePromptTest, ANameOverThirtyCharactersIsRefusedNotCut) {
  const std::string thirty = "reports/by-category-2024-06.tx";  // 30 characters
  const std::string longer = "  " + thirty + "t-final";
  const std::string wide = "\u6708\u5831" + std::string(29, 'x');  // 31 characters, 33 cells
  for (const std::string& typed : {longer, wide}) {
    const int beeps = vt->beeps();
    choose_file(typed);
    vt->keys({VT::kSnapshot, k::Esc, k::Esc});
    ASSERT_TRUE(choose()) << typed;
    EXPECT_EQ(device, std::nullopt) << "nothing was chosen: " << typed;
    EXPECT_EQ(vt->beeps(), beeps + 1) << typed;
    const std::size_t s = vt->snapshots().size() - 1;
    EXPECT_EQ(snap(s, kRow + 2, kCol + 15, 29), " File name over 30 characters") << typed;
    EXPECT_EQ(snap(s, kRow + 6, kCol + 5, 16), "Enter file name:") << typed;
  }
  // Shortened with Backspace (erasing from its end), the name is taken as shown.
  choose_file(longer);
  vt->keys({k::Backspace, k::Backspace, k::Backspace, k::Backspace, k::Backspace, k::Backspace,
            k::Backspace, k::Enter});
  ASSERT_TRUE(choose());
  EXPECT_EQ(device, thirty);
  // Exactly 30 characters, blanks around them not counting, go straight through.
  choose_file(" " + thirty + " ");
  ASSERT_TRUE(choose());
  EXPECT_EQ(device, thirty);
}

// The catalogue's own files (the store's anchor and journals, the printer setting, the help
// file) are refused like the data files, by any name that reaches them.
TEST_F(DevicePromptTest, TheCataloguesOwnFilesAreRefused) {
  ASSERT_TRUE(std::filesystem::exists("KORVEN.LCK"));
  std::filesystem::create_symlink("KVTITLE.DAT", "titles.txt");
  std::filesystem::create_hard_link("KORVEN.LCK", "anchor.txt");
  { std::ofstream("KORVEN.INI") << "printer = lp\n"; }
  std::filesystem::create_symlink("KORVEN.INI", "ini.txt");
  std::filesystem::create_symlink("KVCUT.DAT-journal", "later.txt");  // made by a commit
  std::filesystem::create_directory("sub");
  std::filesystem::create_symlink("../KVTITLE.DAT", "sub/up.txt");
  const NameCase cases[] = {
      {"later.txt", false},    {"sub/up.txt", false},         {"sub/../later.txt", false},
      {"KORVEN.LCK", false},   {"korven.lck", false},         {"./KORVEN.LCK", false},
      {"+KORVEN.LCK", false},  {" KORVEN.LCK", false},        {"KORVEN.LCK-journal", false},
      {"KORVEN.INI", false},   {"../other/Korven.Hlp", false}, {"titles.txt", false},
      {"anchor.txt", false},   {"ini.txt", false},            {"KORVEN.TXT", true},
      {"LCK.txt", true},
  };
  for (const auto& c : cases) {
    const int beeps = vt->beeps();
    choose_file(c.typed);
    if (!c.accepted) vt->keys({VT::kSnapshot, 'q', k::Esc, k::Esc});
    ASSERT_TRUE(choose()) << c.typed;
    EXPECT_EQ(device.has_value(), c.accepted) << c.typed;
    if (!c.accepted) {
      EXPECT_EQ(vt->beeps(), beeps + 1) << c.typed;
      const std::size_t s = vt->snapshots().size() - 1;
      EXPECT_EQ(snap(s, 16, 27 + 11, 6), "ERROR!") << c.typed;
      EXPECT_EQ(snap(s, 17, 27 + 2, 24), "The catalogue's own file") << c.typed;
      EXPECT_EQ(snap(s, 18, 27 + 7, 15), "is NOT allowed.") << c.typed;
    }
  }
  EXPECT_GT(std::filesystem::file_size("KORVEN.LCK"), 0u) << "nothing was written to it";
}

// One name for the test, the question and the report: the name without the blanks
// around it. An existing file typed with a blank in front is asked about as well.
TEST_F(DevicePromptTest, ANameWithBlanksAroundItIsTestedAndKeptWithoutThem) {
  { std::ofstream("old.txt") << "keep"; }
  choose_file("  old.txt");
  vt->keys({VT::kSnapshot, 'Y', k::Enter});
  ASSERT_TRUE(choose());
  ASSERT_EQ(vt->snapshots().size(), 1u) << "the replace question was asked";
  EXPECT_EQ(VT::text(vt->snapshots().back(), 18, 21 + 8, 20), "Replace File? (Y/N):");
  EXPECT_EQ(device, "old.txt");
  EXPECT_EQ(content("old.txt"), "keep");
}

// "con" and "lpt1" typed as a file name are the screen and the printer, in any letter
// case and with a "+" in front, and are never asked about as files.
TEST_F(DevicePromptTest, DeviceNamesTypedAsAFileNameAreTheDevicesInAnyLetterCase) {
  { std::ofstream("con") << "a file named con"; }
  const std::pair<const char*, const char*> cases[] = {
      {"con", "CON"}, {"+CON", "CON"}, {"Con ", "CON"}, {"lpt1", "LPT1"}, {"+ Lpt1", "LPT1"}};
  for (const auto& [typed, device] : cases) {
    const int beeps = vt->beeps();
    choose_file(typed);
    ASSERT_TRUE(choose()) << typed;
    EXPECT_EQ(this->device, device) << typed;
    EXPECT_EQ(vt->beeps(), beeps) << typed << ": no question";
  }
}

TEST_F(DevicePromptTest, BlankFileNameStaysOnTheEntry) {
  vt->keys({k::Right, k::Right, k::Enter, k::Enter, VT::kSnapshot});
  EXPECT_FALSE(choose());
  EXPECT_EQ(vt->cursor_row(), kRow + 6);
  EXPECT_EQ(vt->beeps(), 0);
}

struct ReplaceCase {
  const char* name;
  std::vector<int> answer;
  bool accepted;
};

TEST_F(DevicePromptTest, ExistingFileIsReplacedOnlyAfterYes) {
  const ReplaceCase cases[] = {
      {"Enter keeps N", {k::Enter}, false},
      {"N", {k::Del, 'N', k::Enter}, false},
      {"other letter", {k::Del, 'x', k::Enter}, false},
      {"Y", {k::Del, 'Y', k::Enter}, true},
      {"small y", {k::Del, 'y', k::Enter}, true},
      {"Y typed over the preset", {'Y', k::Enter}, true},
      {"y typed over the preset", {'y', k::Enter}, true},
      {"Y, then N over it", {'Y', 'N', k::Enter}, false},
  };
  { std::ofstream("old.txt") << "keep"; }
  for (const auto& c : cases) {
    const int beeps = vt->beeps();
    choose_file("old.txt");
    vt->keys({VT::kSnapshot}).keys(c.answer);
    if (!c.accepted) vt->keys({VT::kSnapshot, k::Esc, k::Esc});
    ASSERT_TRUE(choose()) << c.name;
    EXPECT_EQ(vt->beeps(), beeps + 1) << c.name;
    const auto& warning = vt->snapshots().at(vt->snapshots().size() - (c.accepted ? 1 : 2));
    EXPECT_EQ(VT::text(warning, 16, 21 + 4, 10), "WARNING ! ") << c.name;
    EXPECT_TRUE(warning[15][25].colors.blink);
    EXPECT_EQ(VT::text(warning, 16, 21 + 14, 22), "File already exists...");
    EXPECT_EQ(VT::text(warning, 18, 21 + 8, 20), "Replace File? (Y/N):");
    EXPECT_EQ(VT::text(warning, 18, 21 + 30, 1), "N");
    EXPECT_EQ(device, c.accepted ? std::optional<std::string>("old.txt") : std::nullopt) << c.name;
    if (!c.accepted) {
      // Back on the file name, which is still shown.
      EXPECT_EQ(snap(vt->snapshots().size() - 1, kRow + 6, kCol + 23, 7), "old.txt") << c.name;
    }
    EXPECT_EQ(content("old.txt"), "keep") << "replaced before the report prints";
  }
}

TEST_F(DevicePromptTest, AppendNameKeepsItsPlusAndIsNotQuestioned) {
  { std::ofstream("log.txt") << "keep"; }
  choose_file("+log.txt");
  ASSERT_TRUE(choose());
  EXPECT_EQ(device, "+log.txt");
  EXPECT_EQ(vt->beeps(), 0);
}

}  // namespace
}  // namespace kv::reports
