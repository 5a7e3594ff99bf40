// Reading a terminal's bytes: what arrives, nothing within the time, a wake-up from a
// signal handler, and the two ends a terminal can come to (end of input, a read error).
#include "ui/tty_input.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kv::ui {
namespace {

using Status = TtyInput::Status;

class TtyInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
  void TearDown() override {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  void put(const std::string& s) { ASSERT_EQ(::write(fds_[1], s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  void close_writer() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  int reader() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(TtyInputTest, BytesThenTimeout) {
  TtyInput in(reader());
  ASSERT_NO_FATAL_FAILURE(put("\x1b[B"));
  const auto r = in.read(1000);
  EXPECT_EQ(r.status, Status::Bytes);
  EXPECT_EQ(r.bytes, "\x1b[B");
  EXPECT_EQ(in.read(0).status, Status::Timeout);
  EXPECT_EQ(in.read(10).status, Status::Timeout);
}

TEST_F(TtyInputTest, EndOfInputIsAnEndNotAnEmptyRead) {
  TtyInput in(reader());
  ASSERT_NO_FATAL_FAILURE(put("q"));
  close_writer();
  EXPECT_EQ(in.read(-1).status, Status::Bytes);
  // Every later read says so again at once, without waiting.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(in.read(-1).status, Status::End);
}

TEST_F(TtyInputTest, AClosedTerminalIsAReadError) {
  TtyInput first(reader());  // the wake-up pipe is made before the number is set free
  const int fd = ::dup(reader());
  ::close(fd);
  TtyInput in(fd);
  const auto r = in.read(-1);
  EXPECT_EQ(r.status, Status::Error);
  EXPECT_EQ(r.error, EBADF);
}

TEST_F(TtyInputTest, AWakeUpEndsAWaitWithoutEnd) {
  TtyInput in(reader());
  TtyInput::wake();
  EXPECT_EQ(in.read(-1).status, Status::Woken);
  // The wake-up is used up: the next wait sees the bytes, or nothing.
  EXPECT_EQ(in.read(0).status, Status::Timeout);
  ASSERT_NO_FATAL_FAILURE(put("x"));
  TtyInput::wake();
  TtyInput::wake();
  EXPECT_EQ(in.read(-1).status, Status::Woken);
  EXPECT_EQ(in.read(-1).bytes, "x");
}

// A handler that wakes the read, as the terminal's hang-up and resize handlers do.
void wake_handler(int) { TtyInput::wake(); }

TEST_F(TtyInputTest, ASignalHandlerWakesTheWait) {
  struct sigaction sa {}, old {};
  sa.sa_handler = wake_handler;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
  TtyInput in(reader());
  ::raise(SIGUSR1);
  EXPECT_EQ(in.read(-1).status, Status::Woken);
  ::sigaction(SIGUSR1, &old, nullptr);
}

}  // namespace
}  // namespace kv::ui
