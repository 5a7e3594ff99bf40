// Reports and labels for printers of today: a report file named .pdf, and printers set up
// in the settings to take PDF or plain text; one print job for every print.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/centre.hpp"
#include "base/options.hpp"
#include "data/records.hpp"
#include "engine/print_output.hpp"
#include "print/paper.hpp"
#include "print/poppler.hpp"
#include "reports/labels.hpp"
#include "reports/reports.hpp"
#include "support/catalogue.hpp"

namespace kv::reports {
namespace {

using namespace data;
namespace k = ui::key;
namespace fs = std::filesystem;
using VT = ui::VirtualTerminal;
namespace pdf = print::test;

// Drives the category report and the cassette labels with scripted keys, then inspects what came
// out: a named file, or the numbered job files that the save-job command writes. Each print test
// first writes KORVEN.INI, which selects the paper and the form the printer takes, then runs the
// print and reads the result back, through the pdf helpers where it is a PDF. The two constants
// are column widths in points: 72 / 10 = 7.2 at ten characters to the inch, and about 4.21 at
// 17.1.
constexpr double kPitch10 = 7.2, kPitch17 = 72.0 / 17.1;

class RenderedPrintTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CatalogueTest::SetUp());
    // A printer command that keeps each job it is given in a file of its own.
    std::ofstream("save-job") << "#!/bin/sh\nn=0\nwhile [ -e job$n ]; do n=$((n+1)); done\ncat > job$n\n";
    fs::permissions("save-job", fs::perms::owner_all);
    add_title("Abbey Road", 1, "The Beatles", "Rock", "CASSETTE");
    add_title("Kind of Blue", 2, "Miles Davis", "Jazz", "CD");
    add_song(1, 1, "Come Together", 420);
    add_song(1, 2, "Something", 303);
  }
  // The settings as korven reads them from KORVEN.INI at its start.
  void ini(const std::string& text) {
    cat.options = {};
    std::string error;
    EXPECT_TRUE(base::read_options(text, "KORVEN.INI", cat.options, error)) << error;
  }
  static std::string content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::vector<std::string> jobs() {
    std::vector<std::string> out;
    for (int n = 0; fs::exists("job" + std::to_string(n)); ++n) out.push_back(content("job" + std::to_string(n)));
    return out;
  }
  // The report by categories to a file: File, the name, the ready window's key, the final key.
  void report_to(const std::string& name) {
    vt->keys({k::Right, k::Right, k::Enter}).type(name).keys({k::Enter, ' ', VT::kPause, ' '});
    ASSERT_TRUE(run([this] { category_report(cat); }));
  }
  void report_to_printer() {
    vt->keys({k::Enter, ' ', VT::kPause, ' '});
    ASSERT_TRUE(run([this] { category_report(cat); }));
  }
  // The stored title number recno, as a title list hands it to the labels.
  TitleRecord stored(int32_t recno) {
    TitleRecord t;
    const Status s = cat.titles.get(recno, t);
    EXPECT_TRUE(s.ok()) << recno << ": " << s.text();
    return t;
  }
};

TEST_F(RenderedPrintTest, AReportFileNamedPdfHoldsTheRenderedPages) {
  ini("paper = letter\n");
  for (const char* name : {"bycat.pdf", "BYCAT.PDF", "ByCat.Pdf"}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(report_to(name));
    EXPECT_TRUE(content(name).starts_with("%PDF-"));
    EXPECT_EQ(pdf::info(name, "Pages"), "1");
    EXPECT_EQ(pdf::info(name, "Page size"), "612 x 792 pts (letter)");
    const std::string text = pdf::page_text(name, 1, kPitch10);
    // Three columns of sheet margin in front of the report's own.
    EXPECT_NE(text.find("\n" + std::string(3 + 27, ' ') + "Report by Categories\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n       Abbey Road                               CASSETTE"), std::string::npos) << text;
    EXPECT_NE(text.find("Total Number of Titles:      2"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1B'), std::string::npos);
    fs::remove(name);
  }
}

TEST_F(RenderedPrintTest, OtherFileNamesHoldTheRawBytes) {
  for (const char* name : {"bycat.pdf.txt", "bycat.pdfx", "pdf"}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(report_to(name));
    const std::string bytes = content(name);
    EXPECT_TRUE(bytes.starts_with("\r" + std::string(14, ' ') + "Test Catalogue")) << bytes.substr(0, 40);
    EXPECT_NE(bytes.find("\x1B" "E"), std::string::npos) << "the bold code as it is";
  }
}

TEST_F(RenderedPrintTest, ThePaperIsTheSettingOrTheLocales) {
  ini("paper = A4\n");
  ASSERT_NO_FATAL_FAILURE(report_to("a4.pdf"));
  EXPECT_EQ(pdf::info("a4.pdf", "Page size"), "595.276 x 841.89 pts (A4)");
  ini("");
  ASSERT_NO_FATAL_FAILURE(report_to("locale.pdf"));
  const auto size = print::size_of(print::locale_paper());
  EXPECT_NE(pdf::info("locale.pdf", "Page size").find(std::to_string(static_cast<int>(size.width))),
            std::string::npos);
}

// No settings file gives a paper that is not one (the reader refuses it), but a print with
// one says so and prints nothing.
TEST_F(RenderedPrintTest, AnUnknownPaperIsShownAndNothingIsPrinted) {
  ini("printer = pdf:./save-job\n");
  cat.options.paper = "legal";
  vt->keys({k::Enter, ' ', VT::kPause, VT::kSnapshot, ' '});
  ASSERT_TRUE(run([this] { category_report(cat); }));
  const std::string bar = VT::text(vt->snapshots().back(), 25, 1, 80);
  EXPECT_NE(bar.find("paper = legal in KORVEN.INI is not A4 or Letter"), std::string::npos) << bar;
  EXPECT_TRUE(jobs().empty());
}

TEST_F(RenderedPrintTest, APdfPrinterGetsOnePdfJobForAReport) {
  ini("printer = pdf:./save-job\npaper = a4\n");
  ASSERT_NO_FATAL_FAILURE(report_to_printer());
  const auto printed = jobs();
  ASSERT_EQ(printed.size(), 1u) << "the probe goes out in the report's own job";
  EXPECT_TRUE(printed[0].starts_with("%PDF-"));
  EXPECT_EQ(pdf::info("job0", "Pages"), "1");
  EXPECT_NE(pdf::page_text("job0", 1, kPitch10).find("Kind of Blue"), std::string::npos);
}

TEST_F(RenderedPrintTest, ATextPrinterGetsThePlainLines) {
  ini("printer = TEXT:./save-job\n");
  ASSERT_NO_FATAL_FAILURE(report_to_printer());
  const auto printed = jobs();
  ASSERT_EQ(printed.size(), 1u);
  const std::string& text = printed[0];
  EXPECT_TRUE(text.starts_with(std::string(14, ' ') + "Test Catalogue\n" + std::string(27, ' ') +
                               "Report by Categories\n"))
      << text.substr(0, 120);
  EXPECT_NE(text.find("\nCategory:  Rock\n\n  The Beatles\n    Abbey Road"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1B'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.back(), '\f');
}

TEST_F(RenderedPrintTest, ARawPrinterGetsTheProbeAndTheReportAsOneJob) {
  ini("printer = ./save-job\n");
  ASSERT_NO_FATAL_FAILURE(report_to_printer());
  ASSERT_NO_FATAL_FAILURE(report_to("out.txt"));
  const auto printed = jobs();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], content("out.txt")) << "the printer gets the very bytes of a report file";
}

TEST_F(RenderedPrintTest, LargeLabelsOnAPdfPrinterAreOneJobOfFourInchLabels) {
  ini("printer = pdf:./save-job\npaper = letter\n");
  cat.settings.LARGE_LINES = 32;
  const TitleRecord abbey = stored(1);
  ASSERT_EQ(abbey.TITLE.str(), "Abbey Road");
  vt->keys({k::Enter});
  ASSERT_TRUE(run([&] { large_label(cat, abbey); }));
  const auto printed = jobs();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(pdf::info("job0", "Pages"), "1");
  const auto boxes = pdf::cut_boxes("job0", 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].h, 4 * 72.0, 0.05);
  EXPECT_NEAR(boxes[0].w, 79 * kPitch17, 0.05);
  const std::string text = pdf::page_text("job0", 1, kPitch17);
  EXPECT_NE(text.find("Abbey Road"), std::string::npos) << text;
  EXPECT_NE(text.find("1  Come Together"), std::string::npos) << text;
}

TEST_F(RenderedPrintTest, SmallLabelsOnAPdfPrinterAreOneInchHigh) {
  ini("printer = pdf:./save-job\npaper = letter\n");
  cat.settings.SMALL_LINES = 8;
  const TitleRecord blue = stored(2);
  vt->keys({k::Enter});
  ASSERT_TRUE(run([&] { small_labels(cat, blue); }));
  ASSERT_EQ(jobs().size(), 1u);
  const auto boxes = pdf::cut_boxes("job0", 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].h, 72.0, 0.05);
}

TEST_F(RenderedPrintTest, APdfIsNotAppendedTo) {
  std::string error;
  EXPECT_EQ(engine::open_print_output(cat, "+old.pdf", {}, error), nullptr);
  EXPECT_EQ(error, "A PDF file cannot be added to: name a new file, or one to replace");
  EXPECT_FALSE(fs::exists("old.pdf"));
}

// A printer that is a file is refused when the file is one of the catalogue's own, by its
// name or by a link to it, for reports and labels alike: the message says so and the
// file keeps its bytes.
TEST_F(RenderedPrintTest, APrinterFileThatIsTheCataloguesOwnIsRefused) {
  fs::create_symlink("KVTITLE.DAT", "titles.prn");
  const std::string titles = content("KVTITLE.DAT"), songs = content("KVCUT.DAT");
  for (const char* setting : {"printer = file:KVTITLE.DAT\n", "printer = file:titles.prn\n",
                              "printer = text:file:./KVCUT.DAT\n"}) {
    SCOPED_TRACE(setting);
    ini(setting);
    vt->keys({k::Enter, ' ', VT::kPause, VT::kSnapshot, ' '});
    ASSERT_TRUE(run([this] { category_report(cat); }));
    const std::string bar = VT::text(vt->snapshots().back(), 25, 1, 80);
    EXPECT_NE(bar.find(" - Error: the catalogue's own file"), std::string::npos) << bar;
    vt->keys({k::Enter, VT::kSnapshot, k::Enter});  // ready, then the stop box
    ASSERT_TRUE(run([&] { small_labels(cat, stored(1)); }));
    std::string shown;
    for (int r = 1; r <= ui::kRows; ++r) shown += VT::text(vt->snapshots().back(), r, 1, ui::kCols);
    EXPECT_NE(shown.find("the catalogue's own file"), std::string::npos) << shown;
    EXPECT_EQ(content("KVTITLE.DAT"), titles);
    EXPECT_EQ(content("KVCUT.DAT"), songs);
  }
}

// The printer command runs without a shell: "cat > out.pdf" gives cat the words ">" and
// "out.pdf", and cat fails; the message is its exit status and words, the same each run.
TEST_F(RenderedPrintTest, AFailingPrinterCommandIsReportedByItsStatusEveryRun) {
  ini("printer = pdf:cat > out.pdf\n");
  for (int run_no = 0; run_no < 3; ++run_no) {
    // The printer, the ready window; the end of the report, then its failure.
    vt->keys({k::Enter, ' ', VT::kPause, ' ', VT::kPause, VT::kSnapshot, ' '});
    ASSERT_TRUE(run([this] { category_report(cat); }));
    EXPECT_EQ(VT::text(vt->snapshots().back(), 25, 1, 80),
              base::centre("Cannot Print - Error: cat exited with status 1: '>': No such file or "
                           "directory",
                           80))
        << "run " << run_no;
  }
  EXPECT_FALSE(fs::exists("out.pdf"));
}

}  // namespace
}  // namespace kv::reports
