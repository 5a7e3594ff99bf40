// The devices of printed output: what a name names, and where its bytes go with the
// settings' printer.
#include "engine/print_output.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "print/poppler.hpp"

namespace kv::engine {
namespace {

namespace fs = std::filesystem;

TEST(DeviceNames, CompareWithoutRegardToLetterCase) {
  const std::pair<const char*, Device> cases[] = {
      {"LPT1", Device::Printer}, {"lpt1", Device::Printer}, {" +Lpt1 ", Device::Printer},
      {"CON", Device::Screen},   {"con", Device::Screen},   {"+CON", Device::Screen},
      {"+ con", Device::Screen}, {"CON1", Device::File},    {"con.txt", Device::File},
      {"./con", Device::File},   {"LPT", Device::File},
  };
  for (const auto& [name, device] : cases) EXPECT_EQ(device_of(name), device) << name;
}

// In a directory of its own.
class PrintOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kvengine-output-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Writes bytes to the device; returns "" or the error.
  std::string print(const std::string& device, const std::string& bytes) {
    std::string error;
    data::Catalogue cat;  // of the current directory, the test's own
    cat.options = options;
    auto out = open_print_output(cat, device, {}, error);
    if (!out) return error;
    out->write(bytes);
    out->close();
    return out->error();
  }
  base::Options options;
  fs::path dir_, old_;
};

TEST_F(PrintOutputTest, AFileIsEmptiedOrWithAPlusAppendedTo) {
  EXPECT_EQ(print("REPORT.TXT", "\r"), "");
  EXPECT_EQ(print(" +REPORT.TXT", "\fend\r\n"), "");
  EXPECT_EQ(read("REPORT.TXT"), "\r\fend\r\n");
  EXPECT_EQ(print("REPORT.TXT", "new"), "");
  EXPECT_EQ(read("REPORT.TXT"), "new");
  EXPECT_EQ(print("  ", "x"), "No output device or file name was given");
  EXPECT_EQ(print("no/such/dir/R.TXT", "x"),
            "Cannot Write no/such/dir/R.TXT - Error: No such file or directory");
}

TEST_F(PrintOutputTest, ThePrinterIsTheSettingsOne) {
  options.printer = "file:spool.prn";
  EXPECT_EQ(print("LPT1", "\r"), "");
  EXPECT_EQ(print("+lpt1", "page\f"), "");
  EXPECT_EQ(read("spool.prn"), "\rpage\f") << "a printer that is a file collects every run";
  options.printer = "dd of=printed.bin status=none";
  EXPECT_EQ(print("LPT1", "\033E bold"), "");
  EXPECT_EQ(read("printed.bin"), "\033E bold") << "raw bytes to the command";
  options.printer = "text:file:text.prn";
  EXPECT_EQ(print("LPT1", "\rone\r\n\r\f"), "");
  EXPECT_EQ(read("text.prn"), "one\n\f") << "rendered as plain text";
  options.printer = "pdf:";  // no settings file gives this: the reader refuses it
  EXPECT_EQ(print("LPT1", "x"), "Cannot Print - Error: no printer command in KORVEN.INI");
}

TEST_F(PrintOutputTest, APdfTakesThePaperOfTheSettings) {
  options.paper = "Letter";
  EXPECT_EQ(print("out.pdf", "page\r\n\f"), "");
  EXPECT_EQ(print::test::info("out.pdf", "Page size"), "612 x 792 pts (letter)");
  options.paper = "legal";  // no settings file gives this: the reader refuses it
  EXPECT_EQ(print("bad.pdf", "x"),
            "Cannot Print - Error: paper = legal in KORVEN.INI is not A4 or Letter");
  EXPECT_FALSE(fs::exists("bad.pdf"));
}

// The catalogue's own files are refused on every way a print run reaches a file: a file
// name, the printer's "file:" (raw, text or PDF), a link to one (also one whose target a
// commit has yet to make), a folder on the way; nothing is written to them.
TEST_F(PrintOutputTest, TheCataloguesOwnFilesAreNeverWrittenTo) {
  { std::ofstream("KVTITLE.DAT") << "records"; }
  { std::ofstream("KORVEN.INI") << "printer = lp\n"; }
  fs::create_directory("sub");
  fs::create_symlink("KVTITLE.DAT", "titles.txt");
  fs::create_symlink("KVCUT.DAT-journal", "later.txt");  // dangling until a commit
  fs::create_symlink(".", "here");
  fs::create_hard_link("KVTITLE.DAT", "hard.txt");
  struct Case {
    const char* device;
    const char* printer;
    const char* error;
  };
  const Case cases[] = {
      {"KVTITLE.DAT", "", "Cannot Write KVTITLE.DAT - Error: the catalogue's own file"},
      {"+kvtitle.dat", "", "Cannot Write kvtitle.dat - Error: the catalogue's own file"},
      {"titles.txt", "", "Cannot Write titles.txt - Error: the catalogue's own file"},
      {"later.txt", "", "Cannot Write later.txt - Error: the catalogue's own file"},
      {"sub/../KVLOAN.DAT", "", "Cannot Write sub/../KVLOAN.DAT - Error: the catalogue's own file"},
      {"here/KORVEN.LCK-mj1A2B", "", "Cannot Write here/KORVEN.LCK-mj1A2B - Error: the catalogue's own file"},
      {"hard.txt", "", "Cannot Write hard.txt - Error: the catalogue's own file"},
      {"KORVEN.INI", "", "Cannot Write KORVEN.INI - Error: the catalogue's own file"},
      {"titles.pdf", "", ""},  // not the catalogue's
      {"LPT1", "file:KVTITLE.DAT", "Cannot Print to KVTITLE.DAT - Error: the catalogue's own file"},
      {"LPT1", "file:titles.txt", "Cannot Print to titles.txt - Error: the catalogue's own file"},
      {"+lpt1", "text:file:here/KVDEF.DAT-journal",
       "Cannot Print to here/KVDEF.DAT-journal - Error: the catalogue's own file"},
      {"LPT1", "pdf:file:./KVART.DAT", "Cannot Print to ./KVART.DAT - Error: the catalogue's own file"},
      {"LPT1", "file:spool.prn", ""},
  };
  for (const Case& c : cases) {
    options.printer = c.printer;
    EXPECT_EQ(print(c.device, "\rreport\f"), c.error) << c.device << " " << c.printer;
  }
  EXPECT_EQ(read("KVTITLE.DAT"), "records");
  EXPECT_EQ(read("KORVEN.INI"), "printer = lp\n");
  for (const char* made : {"KVCUT.DAT-journal", "KVLOAN.DAT", "KORVEN.LCK-mj1A2B",
                           "KVDEF.DAT-journal", "KVART.DAT"})
    EXPECT_FALSE(fs::exists(made)) << made;
  EXPECT_EQ(read("spool.prn"), "\rreport\f");
}

}  // namespace
}  // namespace kv::engine
