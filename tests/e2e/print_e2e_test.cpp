// Printing for printers of today through the real program: the report by categories to a
// file named .pdf, and the large label with songs to a printer that takes PDF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"
#include "print/poppler.hpp"

namespace kv::e2e {
namespace {

using namespace data;
namespace fs = std::filesystem;
namespace pdf = print::test;

// Supplies a catalogue with two titles, the first with three songs, along with the program's
// settings file and a count of the jobs its printer command received.
class Printing : public CatalogueE2E {
 protected:
  void catalogue() {
    ASSERT_TRUE(init());
    // A fatal assertion inside the lambda returns from the lambda only; the macro around the call
    // makes catalogue() stop as well.
    ASSERT_NO_FATAL_FAILURE(with_files([](Catalogue& cat) {
      SettingsRecord settings;
      // The record is read, changed in one field and put back, so the other settings keep their
      // values.
      ASSERT_TRUE(cat.settings_file.get(1, settings).ok());
      settings.LARGE_LINES = 32;
      ASSERT_TRUE(cat.settings_file.put(1, settings).ok());
      int32_t number = 0;
      for (const auto* name : {"Abbey Road", "Kind of Blue"}) {
        TitleRecord title;
        title.TITLE = name;
        // Counted up before use: "Abbey Road" is 1 and "Kind of Blue" is 2, which the choices of
        // artist and category below rely on.
        title.TITLE_NO = ++number;
        title.ARTIST = number == 1 ? "Beatles" : "Miles Davis";
        title.CATEGORY = number == 1 ? "Rock" : "Jazz";
        title.MEDIA = "CASSETTE";
        title.NOISE_RED = "Dbx";
        const Status added = cat.titles.add(title);
        ASSERT_TRUE(added.ok()) << added.text();
      }
      for (int n = 1; n <= 3; ++n) {
        CutRecord song;
        song.TITLE_NO = 1;
        song.CUT_NO = static_cast<uint8_t>(n);
        song.SONG_TITLE = "Song " + std::to_string(n);
        song.LENGTH = 300 + n;
        const Status added = cat.songs.add(song);
        ASSERT_TRUE(added.ok()) << added.text();
      }
    }));
  }
  // Replaces the whole file, so all settings of a test go into one call.
  void ini(const std::string& text) { std::ofstream(dir / "KORVEN.INI") << text; }
  // Counts job0, job1 and so on up to the first gap, the same numbering the save-job script uses.
  int jobs() const {
    int n = 0;
    while (fs::exists(dir / ("job" + std::to_string(n)))) ++n;
    return n;
  }
};

TEST_F(Printing, ReportByCategoriesToAPdfFileFromTheScreens) {
  ASSERT_NO_FATAL_FAILURE(catalogue());
  ini("paper = a4\n");
  start();
  ASSERT_NO_FATAL_FAILURE(print_by_category_to("bycat.pdf"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  const fs::path file = dir / "bycat.pdf";
  EXPECT_EQ(pdf::info(file, "Pages"), "1");
  // A4 is 210 by 297 mm; at 72 points to 25.4 mm that is 595.276 by 841.89.
  EXPECT_EQ(pdf::info(file, "Page size"), "595.276 x 841.89 pts (A4)");
  EXPECT_EQ(pdf::info(file, "Title"), "Report by Categories");
  const std::string text = pdf::page_text(file, 1, 7.2);
  // The newline in front pins the text to the start of its line, so exactly 30 blanks must come
  // before the heading.
  EXPECT_NE(text.find("\n" + std::string(3 + 27, ' ') + "Report by Categories\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n   Category:  Jazz\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n       Kind of Blue                             CASSETTE   Dbx"), std::string::npos) << text;
  EXPECT_NE(text.find("Total Number of Titles:      2"), std::string::npos) << text;
}

TEST_F(Printing, F4WithAPdfPrinterIsOneJobOfAValidPdf) {
  ASSERT_NO_FATAL_FAILURE(catalogue());
  // A printer command that keeps each job it is given in a file of its own.
  std::ofstream(dir / "save-job") << "#!/bin/sh\nn=0\nwhile [ -e job$n ]; do n=$((n+1)); done\ncat > job$n\n";
  // A newly written file has no execute permission, and the printer command is run as ./save-job.
  fs::permissions(dir / "save-job", fs::perms::owner_all);
  ini("printer = pdf:./save-job\npaper = letter\n");
  start();
  ASSERT_TRUE(wait(" Quit "));
  keys({"Enter"});
  ASSERT_TRUE(wait("Kind of Blue"));
  keys({"F4"});
  ASSERT_TRUE(wait("Ready to Print..."));
  keys({"Space"});
  // Waits for a text to go away, which a wait for a text to appear cannot express.
  ASSERT_TRUE(t->wait_for("the ready window to close", [](const std::string& s) {
    return s.find("Ready to Print...") == std::string::npos;
  }));
  ASSERT_TRUE(wait("Abbey Road"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  // Starting the printer command once more, even with no input, would leave a second file and make
  // this 2.
  ASSERT_EQ(jobs(), 1) << "the probe is not a job of its own";
  const fs::path job = dir / "job0";
  EXPECT_EQ(pdf::info(job, "Pages"), "1");
  EXPECT_EQ(pdf::info(job, "Page size"), "612 x 792 pts (letter)");
  EXPECT_EQ(pdf::info(job, "Title"), "Cassette Label: Abbey Road");
  const auto boxes = pdf::cut_boxes(job, 1);
  // Fatal, because boxes[0] is read next.
  ASSERT_EQ(boxes.size(), 1u);
  // Four inches at 72 points each are 288.
  EXPECT_NEAR(boxes[0].h, 288.0, 0.05) << "a cassette insert of four inches";
  const std::string text = pdf::page_text(job, 1, 72.0 / 17.1);
  EXPECT_NE(text.find("Abbey Road"), std::string::npos) << text;
  // The first and the last song together show that the list was not cut short.
  EXPECT_NE(text.find("  1  Song 1"), std::string::npos) << text;
  EXPECT_NE(text.find("  3  Song 3"), std::string::npos) << text;
}

}  // namespace
}  // namespace kv::e2e
