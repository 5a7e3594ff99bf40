// Printed output that leaves the program, byte for byte: files, append, the printer
// command and the printer that is a file.
#include "print/spooler.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::print {
namespace {

namespace fs = std::filesystem;

// Runs each test in a directory of its own.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kvprint-spooler-" + std::to_string(getpid()));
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
  // Writes the parts to what opened; returns the close() result and the error text.
  static std::pair<bool, std::string> write(std::unique_ptr<base::Output> out,
                                            const std::string& error,
                                            std::vector<std::string> parts) {
    if (!out) return {false, error};
    bool ok = true;
    for (const auto& p : parts) ok = out->write(p) && ok;
    ok = out->close() && ok;
    return {ok, out->error()};
  }
  // Prints the parts on the printer the setting names.
  static std::pair<bool, std::string> print(const std::string& setting,
                                            std::vector<std::string> parts) {
    const auto printer = base::printer_named(setting);
    EXPECT_TRUE(printer) << setting;
    if (!printer) return {false, "no printer"};
    std::string error;
    auto out = open_printer(*printer, error);
    return write(std::move(out), error, std::move(parts));
  }
  static std::pair<bool, std::string> to_file(const std::string& path, bool append,
                                              std::vector<std::string> parts) {
    std::string error;
    auto out = open_file(path, append, "Cannot Write " + path, error);
    return write(std::move(out), error, std::move(parts));
  }
  fs::path dir_, old_;
};

const std::string kPage = "  Heading\n\r\x1b(s16H\xff\r\f\r";

TEST_F(SpoolerTest, FileGetsTheBytesExactlyAndAppendingAddsToIt) {
  EXPECT_EQ(to_file("REPORT.TXT", false, {"\r"}), (std::pair<bool, std::string>{true, ""}));
  EXPECT_EQ(to_file("REPORT.TXT", true, {kPage, "end\r\n"}).first, true);
  EXPECT_EQ(read("REPORT.TXT"), "\r" + kPage + "end\r\n");
  EXPECT_TRUE(to_file("REPORT.TXT", false, {"new"}).first);  // not appending, it starts again
  EXPECT_EQ(read("REPORT.TXT"), "new");
}

TEST_F(SpoolerTest, FailuresAreReportedNotLost) {
  EXPECT_EQ(to_file("no/such/dir/R.TXT", false, {"x"}).second,
            "Cannot Write no/such/dir/R.TXT - Error: No such file or directory");
  const auto full = to_file("/dev/full", false, {std::string(1 << 16, 'x')});
  EXPECT_FALSE(full.first);
  EXPECT_EQ(full.second, "Cannot Write /dev/full - Error: No space left on device");
}

TEST_F(SpoolerTest, PrinterIsTheCommandOfTheInstallationRunWithoutAShell) {
  EXPECT_EQ(print("dd of=printed.bin 'status=none'", {kPage, "$(touch hacked);x"}),
            (std::pair<bool, std::string>{true, ""}));
  EXPECT_EQ(read("printed.bin"), kPage + "$(touch hacked);x");
  EXPECT_FALSE(fs::exists("hacked"));
}

TEST_F(SpoolerTest, PrinterFileCollectsEveryRun) {
  EXPECT_TRUE(print("file:spool.prn", {"\r"}).first);
  EXPECT_TRUE(print("file:spool.prn", {kPage}).first);
  EXPECT_EQ(read("spool.prn"), "\r" + kPage);
  EXPECT_EQ(print("file:no/such/dir/spool.prn", {"x"}).second,
            "Cannot Print to no/such/dir/spool.prn - Error: No such file or directory");
}

TEST_F(SpoolerTest, FailingPrinterCommandsGiveAMessage) {
  EXPECT_EQ(print("/no/such/spooler -o raw", {"x"}).second,
            "Cannot Print - Error: /no/such/spooler: No such file or directory");
  EXPECT_EQ(print("sh -c 'echo lp: scheduler not responding >&2; exit 1'", {"x"}),
            (std::pair<bool, std::string>{
                false, "Cannot Print - Error: sh exited with status 1: lp: scheduler not responding"}));
  EXPECT_EQ(print("sh -c 'exit 3'", {"x"}),
            (std::pair<bool, std::string>{false, "Cannot Print - Error: sh exited with status 3"}));
  EXPECT_EQ(print("sh -c 'kill -9 $$'", {"x"}),
            (std::pair<bool, std::string>{false, "Cannot Print - Error: sh was stopped by signal 9"}));
  // Ends at once without reading: the writes fail, the program goes on.
  EXPECT_EQ(print("true", {std::string(1 << 20, 'x')}),
            (std::pair<bool, std::string>{false, "Cannot Print - Error: true stopped reading"}));
}

// A command that fails before it reads is reported by how it ended, the same every run,
// whether the pipe took what was written before it ended or the write found it broken.
TEST_F(SpoolerTest, ACommandThatFailsBeforeReadingIsReportedByItsStatus) {
  // What "printer = pdf:cat > out.pdf" runs: cat is given ">" and "out.pdf" as files.
  const std::string expected =
      "Cannot Print - Error: cat exited with status 1: '>': No such file or directory";
  for (int run = 0; run < 20; ++run) {
    for (const std::string& bytes : {std::string("\r"), std::string(1 << 20, 'x')}) {
      EXPECT_EQ(print("cat > out.pdf", {bytes, bytes}),
                (std::pair<bool, std::string>{false, expected}))
          << "run " << run << ", " << bytes.size() << " bytes";
    }
  }
  EXPECT_FALSE(fs::exists("out.pdf")) << "no shell made the file";
  std::string error;
  EXPECT_EQ(open_printer(base::Printer{}, error), nullptr) << "a printer of no command";
  EXPECT_EQ(error, "Cannot Print - Error: no printer command in KORVEN.INI");
}

}  // namespace
}  // namespace kv::print
