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
    auto out = open_print_output(device, {}, options, data::SettingsRecord{}, error);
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

}  // namespace
}  // namespace kv::engine
