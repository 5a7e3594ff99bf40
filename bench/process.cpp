/*
 * Runs a program as the child of a pseudo-terminal and gathers what it prints in one growing
 * buffer. The constructor forks, and the waiting methods read the terminal through read_some,
 * which appends to out_ and stamps last_byte_. The text waits search that buffer, so a caller
 * passes an offset to skip older output. Once wait_exit has reaped the child, pid_ is -1 and the
 * destructor kills nothing.
 */
#include "process.hpp"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <map>
#include <string_view>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kvbench {

double seconds_between(Process::Clock::time_point a, Process::Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

Process::Process(const std::vector<std::string>& argv, const std::string& dir) {
  // Everything the child needs is built before the fork: it only changes directory and
  // calls exec.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // Assigning through the map replaces an inherited TERM or LANG instead of adding a second entry.
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  std::vector<std::string> envs;
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  // These pointers reach into envs, so it must be complete first: growing it later could move the
  // strings.
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  started_ = Clock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // _exit skips the atexit handlers and stdio buffers the child copied from its parent.
    if (::chdir(dir.c_str()) != 0) _exit(126);
    ::execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  last_byte_ = started_;
}

Process::~Process() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

bool Process::read_some(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  const int r = ::poll(&p, 1, timeout_ms);
  // A timeout or an interrupted poll counts as still open, so true does not promise new bytes.
  if (r <= 0) return r == 0 || errno == EINTR;
  char buf[65536];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return false;  // EIO: the program closed its terminal
  last_byte_ = Clock::now();
  out_.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool Process::wait_for(const std::string& text, std::size_t from,
                       std::chrono::milliseconds bound) {
  const auto until = Clock::now() + bound;
  while (out_.find(text, from) == std::string::npos) {
    // The bound is checked between polls of at most 100 ms, so it can be overrun by about that
    // much.
    if (Clock::now() > until || !read_some(100)) return false;
  }
  return true;
}

namespace {

// The printable characters of terminal output, without blanks.
std::string printable(std::string_view out) {
  std::string s;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == 0x1b && i + 1 < out.size()) {
      // For ESC [ 1 m H i, i skips to '1', stops at the final byte 'm', and the loop goes on at
      // 'H'.
      if (out[i + 1] == '[' || out[i + 1] == ']') {  // CSI ... final byte, OSC ... BEL
        const bool osc = out[i + 1] == ']';
        for (i += 2; i < out.size(); ++i) {
          const auto d = static_cast<unsigned char>(out[i]);
          if (osc ? d == 0x07 : (d >= 0x40 && d <= 0x7e)) break;
        }
      } else if (out[i + 1] == '(' || out[i + 1] == ')') {
        i += 2;  // a character set: ESC ( B
      } else {
        i += 1;
      }
      continue;
    }
    if (c <= ' ' || c == 0x7f) continue;
    s += static_cast<char>(c);
  }
  return s;
}

}  // namespace

bool Process::wait_for_shown(const std::string& text, std::size_t from,
                             std::chrono::milliseconds bound) {
  const std::string want = printable(text);
  const auto until = Clock::now() + bound;
  // The whole tail is filtered anew each time, since a read may end inside an escape sequence.
  while (printable(std::string_view(out_).substr(std::min(from, out_.size()))).find(want) ==
         std::string::npos) {
    if (Clock::now() > until || !read_some(100)) return false;
  }
  return true;
}

Process::Clock::time_point Process::settle(std::chrono::milliseconds quiet) {
  for (;;) {
    const std::size_t had = out_.size();
    // Comparing sizes tells a quiet interval from a read, as read_some returns true for both.
    if (!read_some(static_cast<int>(quiet.count())) || out_.size() == had) break;
  }
  return last_byte_;
}

void Process::send(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

int Process::wait_exit(std::chrono::milliseconds bound, bool kill) {
  const auto until = Clock::now() + bound;
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (Clock::now() > until) {
      // pid_ stays set here, so the caller can wait again.
      if (!kill) return -2;
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    // Reading on keeps a child from blocking on a full terminal; the sleep avoids spinning once
    // the terminal has closed.
    if (!read_some(5)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kvbench
