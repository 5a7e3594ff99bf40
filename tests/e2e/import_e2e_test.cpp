// korven-import on a real terminal: the progress bar of a long import is drawn on standard
// error when that is a terminal, and never when it is not.
//
// An import shows its bar only after it has run for a second. To make the import last
// without a large file and without sleeping, its last input is standard input, from a
// named pipe that the test feeds a title at a time: the import reads standard input to its
// end before it begins, and the bar stays on the screen meanwhile.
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
  // A named pipe pipe-<name>, into out.
  ::testing::AssertionResult pipe(const std::string& name, std::string& out) {
    const fs::path p = dir / ("pipe-" + name);
    if (::mkfifo(p.c_str(), 0600) != 0)
      return ::testing::AssertionFailure() << "mkfifo " << p << ": " << std::strerror(errno);
    out = p.string();
    return ::testing::AssertionSuccess();
  }
  // The pipe's writing end, once the import's shell has it open for reading; -1 if it is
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
    if (fd >= 0) ::fcntl(fd, F_SETFL, 0);
    return fd;
  }
  static bool write_text(int fd, const std::string& text) {
    return fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  static std::string title_row(int number) { return "Title " + std::to_string(number) + "\n"; }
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
  const fs::path first = dir / "first.csv";
  std::ofstream(first) << "title\nFirst\n";
  // The import whose standard error is a file starts first and waits on its pipe, so that
  // it has run for longer than the other whenever that one shows its bar.
  std::string quiet;
  ASSERT_TRUE(pipe("quiet", quiet));
  const fs::path err = dir / "quiet.err";
  off_terminal = import(b, {first.string(), "-"}, " <'" + quiet + "' 2>'" + err.string() + "'");
  const int quiet_fd = writer(quiet);
  ASSERT_GE(quiet_fd, 0) << "the quiet import opens its pipe: " << off_terminal->screen();

  std::string shown;
  ASSERT_TRUE(pipe("shown", shown));
  on_terminal = import(a, {first.string(), "-"}, " <'" + shown + "'");
  const int shown_fd = writer(shown);
  ASSERT_GE(shown_fd, 0) << on_terminal->screen();
  ASSERT_TRUE(write_text(shown_fd, "title\n"));
  const int most = 600;
  int fed = 0;
  bool bar = false;
  while (fed < most && !bar) {
    ASSERT_TRUE(write_text(shown_fd, title_row(++fed))) << on_terminal->screen();
    bar = static_cast<bool>(on_terminal->wait_for("songs/s", 100ms));
  }
  ASSERT_TRUE(bar) << "no bar after " << fed << " titles: " << on_terminal->screen();
  std::string line;
  for (const std::string& l : on_terminal->lines())
    if (l.find("songs/s") != std::string::npos) line = l;
  // "[#####.....] 50%  0 songs, 0 titles  0 songs/s  0:05 left" (standard input is the
  // second of two files)
  EXPECT_TRUE(line.starts_with("[#")) << line;
  EXPECT_NE(line.find("%  0 songs, "), std::string::npos) << line;
  EXPECT_NE(line.find(" titles  0 songs/s  "), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(" left")) << line;

  // The quiet import now reads its title, over a second after it started.
  ASSERT_TRUE(write_text(quiet_fd, "title\n" + title_row(1)));
  ::close(quiet_fd);
  ASSERT_TRUE(off_terminal->wait_for("import exit=0"));
  EXPECT_NE(off_terminal->screen().find("  titles imported                  2"), std::string::npos)
      << off_terminal->screen();
  std::ifstream in(err, std::ios::binary);
  const std::string quiet_err{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(quiet_err, "") << "no bar, nothing else, on a standard error that is a file";

  ::close(shown_fd);
  ASSERT_TRUE(on_terminal->wait_for("import exit=0"));
  const std::string done = on_terminal->screen();
  EXPECT_NE(done.find("  titles imported                  " + std::to_string(fed + 1)),
            std::string::npos)
      << done;
  EXPECT_EQ(done.find("songs/s"), std::string::npos) << "the bar's line is cleared: " << done;
}

}  // namespace
}  // namespace kv::e2e
