// The report of the titles on loan, compared byte for byte with a page laid out by hand
// (loans_report.golden), on every device a report goes to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/options.hpp"
#include "loans/loans.hpp"
#include "loans_fixture.hpp"
#include "print/poppler.hpp"

namespace kv::loans::test {
namespace {

using namespace data;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

std::string content(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::string kGolden = std::string(KORVEN_SOURCE_DIR) + "/tests/loans/loans_report.golden";

class LoansReportTest : public LoansTest {
 protected:
  // The golden file's catalogue: three titles out (one overdue), one lent and back, one
  // never lent.
  void small_catalogue() {
    add_title("Abbey Road", 1, "The Beatles");
    add_title("Kind of Blue", 2, "Miles Davis");
    add_title("Rumours", 3, "Fleetwood Mac");
    add_title("Blue Train", 4, "John Coltrane");
    add_title("Nevermind", 5, "Nirvana");
    lend(2, "Dora Lee", "2024-01-05", "2024-02-05");
    lend(4, "Ann", "2023-11-01", "", "2023-12-01");
    lend(1, "Bob Smith", "2024-03-01", "2024-04-01");
    lend(3, "Carla", "2024-02-10");
  }
  // The report to a file: File, the name, the ready window's key and, after a pause in
  // typing (no key waiting while it prints), the final key.
  bool to_file(const std::string& name) {
    vt->keys({k::Right, k::Right, k::Enter}).type(name).keys({k::Enter, ' ', VT::kPause, ' '});
    return run([this] { loans_report(cat); });
  }
  static std::string golden() {
    const std::string g = content(kGolden);
    EXPECT_FALSE(g.empty()) << kGolden;
    return g;
  }
  // The golden file's first page header (up to its first loan).
  static std::string header() {
    const std::string g = golden();
    return g.substr(0, g.find("    Kind of Blue"));
  }
  static std::string total(const std::string& titles, const std::string& overdue) {
    return "    Total Number of Titles:  " + titles + "    Overdue:  " + overdue + "\r\n\r";
  }
  // The lines of each page: its LF bytes, up to and with its form feed.
  static std::vector<long> page_lines(const std::string& report) {
    std::vector<long> out;
    long lines = 0;
    for (const char c : report) {
      lines += c == '\n';
      if (c == '\f') {
        out.push_back(lines);
        lines = 0;
      }
    }
    return out;
  }
};

TEST_F(LoansReportTest, AFileHoldsTheTitlesOnLoanOldestFirstAsLaidOutByHand) {
  small_catalogue();
  ASSERT_TRUE(to_file("loans.txt"));
  EXPECT_EQ(content("loans.txt"), golden());
}

// A printer gets the same bytes: here a printer that writes what it is sent to a file.
TEST_F(LoansReportTest, APrinterGetsTheSameBytes) {
  small_catalogue();
  std::string error;
  cat.options = {};
  ASSERT_TRUE(base::read_options("printer = file:printed.txt\n", "KORVEN.INI", cat.options, error))
      << error;
  vt->keys({k::Enter, ' ', VT::kPause, ' '});
  ASSERT_TRUE(run([this] { loans_report(cat); }));
  EXPECT_EQ(content("printed.txt"), golden());
}

TEST_F(LoansReportTest, WithNothingOutThePageHoldsTheTotalsOfNone) {
  add_title("Abbey Road", 1, "The Beatles");
  lend(1, "Ann", "2023-11-01", "", "2023-12-01");
  ASSERT_TRUE(to_file("none.txt"));
  EXPECT_EQ(content("none.txt"),
            header() + total("    0", "    0") + "\r" + std::string(48, '\n') + "\r\n\r\f\r");
}

// A loan takes three lines: sixteen of them and the total fill the 49 lines of a page
// exactly; a seventeenth goes on to the next page, which starts with the header again.
TEST_F(LoansReportTest, ALoanThatDoesNotFitStartsTheNextPage) {
  for (int n : {16, 17}) {
    SCOPED_TRACE(n);
    while (cat.titles.records() < n) {
      const int32_t no = static_cast<int32_t>(cat.titles.records()) + 1;
      add_title("Title " + std::to_string(no), no, "Artist");
      lend(no, "Borrower", "2024-01-" + std::string(no < 10 ? "0" : "") + std::to_string(no));
    }
    const std::string name = "pages" + std::to_string(n) + ".txt";
    ASSERT_TRUE(to_file(name));
    const std::string report = content(name);
    EXPECT_EQ(page_lines(report), std::vector<long>(n == 16 ? 1 : 2, 59));
    const std::string head = header().substr(1);  // without the probe's CR
    const auto second = report.find(head, 2);     // past the first page's
    if (n == 16) {
      EXPECT_EQ(second, std::string::npos);
      EXPECT_NE(report.find("\r\n\n\r" + total("   16", "    0") + "\r\r\n\r\f\r"),
                std::string::npos)
          << "the total on the last line of the page";
    } else {
      ASSERT_NE(second, std::string::npos) << "a second page header";
      // After the first page's footer: its CR, the one line its body lacks, the footer.
      EXPECT_EQ(report.substr(second - 7, 7), "\r\n\r\n\r\f\r");
      EXPECT_EQ(report.substr(second + head.size(), 14), "    Title 17  ");
    }
  }
}

TEST_F(LoansReportTest, TheScreenShowsTheReport) {
  small_catalogue();
  vt->keys({k::Right, k::Enter, VT::kPause, VT::kSnapshot, ' '});
  ASSERT_TRUE(run([this] { loans_report(cat); }));
  const std::string shown = screen(0);
  for (const char* text :
       {"Report Titles on Loan", "Kind of Blue", "Dora Lee", "2024-02-05  Overdue",
        "Total Number of Titles:      3    Overdue:      1", "Press any key to continue."})
    EXPECT_TRUE(shows(shown, text)) << text << "\n" << shown;
}

TEST_F(LoansReportTest, AFileNamedPdfHoldsTheRenderedPage) {
  small_catalogue();
  cat.options = {};
  cat.options.paper = "A4";
  ASSERT_TRUE(to_file("loans.pdf"));
  EXPECT_TRUE(content("loans.pdf").starts_with("%PDF-"));
  EXPECT_EQ(print::test::info("loans.pdf", "Pages"), "1");
  const std::string text = print::test::page_text("loans.pdf", 1, 7.2);
  for (const char* line :
       {"Report Titles on Loan",
        "Kind of Blue                              2024-01-05  2024-02-05  Overdue",
        "Miles Davis                     Dora Lee"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(LoansReportTest, LeavingTheDevicePromptPrintsNothing) {
  small_catalogue();
  vt->keys({k::Right, k::Right, k::Enter}).type("never.txt").keys({k::Esc, k::Esc, k::Esc});
  ASSERT_TRUE(run([this] { loans_report(cat); }));
  EXPECT_FALSE(std::filesystem::exists("never.txt"));
}

}  // namespace
}  // namespace kv::loans::test
