// korven-import on a real terminal: the progress bar of a long import is drawn on standard
// error when that is a terminal, and never when it is not.
//
// An import shows its bar only after it has run for a second. To make the import last
// without a large file and without sleeping, every input is a named pipe that the test
// feeds one at a time: the import waits on each until it is fed, and the bar stays on the
// screen meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/process.hpp"
#include "e2e/tmux.hpp"
#include "e2e/wait.hpp"

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ImportProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kv-e2e-" + std::to_string(getpid()) + "-import");
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    on_terminal.reset();
    off_terminal.reset();
    fs::remove_all(dir);
  }

  // A catalogue in the folder: korven-init there.
  static ::testing::AssertionResult catalogue(const fs::path& d) {
    const Finished f = run_program({KORVEN_INIT_BIN, d.string()});
    if (f.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "korven-init " << d << " failed: " << f.err;
  }
  // Named pipes pipe-<name>-1.csv .. -n.csv, as an import's arguments, into out.
  ::testing::AssertionResult pipes(const std::string& name, int n, std::vector<std::string>& out) {
    for (int i = 1; i <= n; ++i) {
      const fs::path p = dir / ("pipe-" + name + "-" + std::to_string(i) + ".csv");
      if (::mkfifo(p.c_str(), 0600) != 0)
        return ::testing::AssertionFailure() << "mkfifo " << p << ": " << std::strerror(errno);
      out.push_back(p.string());
    }
    return ::testing::AssertionSuccess();
  }
  // The pipe opened for writing once the import has opened it for reading; -1 when it did
  // not within the bound.
  static int writer(const std::string& pipe) {
    int fd = -1;
    wait_until(
        [&] {
          // Fails (ENXIO) until the pipe is open for reading. Not inherited by the tmux
          // servers started later, which would keep the pipe from ever ending.
          fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          return fd >= 0;
        },
        10s);
    return fd;
  }
  // One title into the pipe, which is then closed: the import reads it to its end.
  static bool write_title(int fd, int number) {
    if (fd < 0) return false;
    ::fcntl(fd, F_SETFL, 0);
    const std::string csv = "title\nTitle " + std::to_string(number) + "\n";
    const bool written = ::write(fd, csv.data(), csv.size()) == static_cast<ssize_t>(csv.size());
    ::close(fd);
    return written;
  }
  static bool feed(const std::string& pipe, int number) { return write_title(writer(pipe), number); }
  // korven-import under a shell that reports its exit status and then stays.
  std::unique_ptr<Tmux> import(const fs::path& into, const std::vector<std::string>& files,
                               const std::string& redirect = "") {
    std::string cmd = std::string(KORVEN_IMPORT_BIN) + " --dir '" + into.string() + "'";
    for (const std::string& f : files) cmd += " '" + f + "'";
    cmd += redirect + "; echo \"import exit=$?\"; exec sleep 600";
    return std::make_unique<Tmux>(std::vector<std::string>{"sh", "-c", cmd}, dir.string(),
                                  std::map<std::string, std::string>{{"LANG", "C.UTF-8"}});
  }

  fs::path dir;
  std::unique_ptr<Tmux> on_terminal, off_terminal;
};

TEST_F(ImportProgress, BarIsDrawnOnATerminalAfterASecondAndNeverWhenStandardErrorIsAFile) {
  const fs::path a = dir / "a", b = dir / "b";
  ASSERT_TRUE(catalogue(a));
  ASSERT_TRUE(catalogue(b));
  // The import whose standard error is a file starts first and waits on its one pipe, so
  // that it has run for longer than the other whenever that one shows its bar.
  std::vector<std::string> quiet;
  ASSERT_TRUE(pipes("quiet", 1, quiet));
  const fs::path err = dir / "quiet.err";
  off_terminal = import(b, quiet, " 2>'" + err.string() + "'");
  const int quiet_fd = writer(quiet[0]);
  ASSERT_GE(quiet_fd, 0) << "the quiet import opens its pipe: " << off_terminal->screen();

  const int n = 60;
  std::vector<std::string> shown;
  ASSERT_TRUE(pipes("shown", n, shown));
  on_terminal = import(a, shown);
  int fed = 0;
  bool bar = false;
  while (fed < n && !bar) {
    ASSERT_TRUE(feed(shown[static_cast<std::size_t>(fed)], fed + 1)) << on_terminal->screen();
    ++fed;
    bar = static_cast<bool>(on_terminal->wait_for("songs/s", 100ms));
  }
  ASSERT_TRUE(bar) << "no bar after " << fed << " files: " << on_terminal->screen();
  std::string line;
  for (const std::string& l : on_terminal->lines())
    if (l.find("songs/s") != std::string::npos) line = l;
  // "[###.....] 16%  0 songs, 9 titles  0 songs/s  0:05 left" (the counts as last read)
  EXPECT_TRUE(line.starts_with("[#")) << line;
  EXPECT_NE(line.find("%  0 songs, "), std::string::npos) << line;
  EXPECT_NE(line.find(" titles  0 songs/s  "), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(" left")) << line;

  // The quiet import now reads its title, over a second after it started.
  ASSERT_TRUE(write_title(quiet_fd, 1));
  ASSERT_TRUE(off_terminal->wait_for("import exit=0"));
  EXPECT_NE(off_terminal->screen().find("  titles imported                  1"), std::string::npos)
      << off_terminal->screen();
  std::ifstream in(err, std::ios::binary);
  const std::string quiet_err{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(quiet_err, "") << "no bar, nothing else, on a standard error that is a file";

  for (int i = fed; i < n; ++i) ASSERT_TRUE(feed(shown[static_cast<std::size_t>(i)], i + 1));
  ASSERT_TRUE(on_terminal->wait_for("import exit=0"));
  const std::string done = on_terminal->screen();
  EXPECT_NE(done.find("  titles imported                  60"), std::string::npos) << done;
  EXPECT_EQ(done.find("songs/s"), std::string::npos) << "the bar's line is cleared: " << done;
}

}  // namespace
}  // namespace kv::e2e
