/*
 * Runs a program on a pseudo-terminal and collects everything it writes there. The constructor
 * forks; the child sets itself up and calls exec, while the parent starts a thread that appends
 * output under mutex_. The waiting methods poll copies of that output until a text appears or the
 * time is up. The exit status is collected once and kept, since a child can be waited for only
 * once. The destructor kills a program not yet collected, then stops the thread before closing the
 * terminal.
 */
#include "e2e/pty.hpp"

#include "e2e/wait.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace kv::e2e {

namespace {

// Also the reader's poll timeout, so the thread notices stop_ within about this time.
constexpr std::chrono::milliseconds kPoll{10};

// The environment of the program, built before fork (the child only calls exec).
std::vector<std::string> environment(const Pty::Options& o) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Split at the first equals sign, as a value may hold more: "A=b=c" gives A and "b=c".
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  // Later steps win: the caller's values replace the inherited ones and the two above, and a name
  // that is also in unset ends up absent.
  for (const auto& [k, v] : o.env) env[k] = v;
  for (const auto& k : o.unset) env.erase(k);
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// The printable characters of terminal output, without blanks.
std::string printable(const std::string& out) {
  std::string s;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1b && i + 1 < out.size()) {
      if (out[i + 1] == '[' || out[i + 1] == ']') {  // CSI ... final byte, OSC ... BEL
        const bool osc = out[i + 1] == ']';
        // Starts after the bracket, because '[' itself lies in the range of final bytes. ESC [31mA
        // skips to the m and leaves "A".
        for (i += 2; i < out.size(); ++i) {
          const unsigned char d = static_cast<unsigned char>(out[i]);
          if (osc ? d == 0x07 : (d >= 0x40 && d <= 0x7e)) break;
        }
      } else if (out[i + 1] == '(' || out[i + 1] == ')') {
        i += 2;  // a character set: ESC ( B
      } else {
        i += 1;
      }
      continue;
    }
    // Bytes from 0x80 up are kept, so UTF-8 characters come through whole.
    if (c <= ' ' || c == 0x7f) continue;
    s += static_cast<char>(c);
  }
  return s;
}

}  // namespace

Pty::Pty(const std::vector<std::string>& argv, const Options& options) {
  std::vector<std::string> env = environment(options);
  std::vector<char*> envp, args;
  // These pointers refer to the strings in env and argv, which must stay unchanged until the fork.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(options.cols);
  ws.ws_row = static_cast<unsigned short>(options.rows);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    const rlimit no_core{0, 0};  // the signal tests end programs by SIGSEGV and the like
    setrlimit(RLIMIT_CORE, &no_core);
    if (options.ignore_hangup) signal(SIGHUP, SIG_IGN);
    // Opened before chdir, so a relative name is taken from the parent's directory. Standard input
    // and error stay on the terminal.
    if (!options.stdout_file.empty()) {
      const int fd = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 1);
    }
    if (chdir(options.workdir.c_str()) != 0) _exit(126);
    // execve does not search PATH, so argv[0] must be a path; a relative one is resolved from
    // workdir.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  reader_ = std::thread([this] { read_output(); });
}

Pty::~Pty() {
  // Once collected, the process number may belong to another process and must not be signalled.
  if (!reaped_) {
    kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
  hang_up();
}

void Pty::read_output() {
  while (!stop_) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(kPoll.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) {
      // The program's side is closed (it ended): nothing more will come.
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    std::lock_guard lock(mutex_);
    output_.append(buf, static_cast<std::size_t>(n));
  }
}

void Pty::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes; the rest goes in the next round.
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) throw std::runtime_error("cannot write to the terminal");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string Pty::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::size_t Pty::output_size() const {
  std::lock_guard lock(mutex_);
  return output_.size();
}

bool Pty::wait_for_output(const std::string& text, Duration bound) const {
  return wait_until([&] { return output().find(text) != std::string::npos; }, bound, kPoll);
}

bool Pty::wait_for_text(const std::string& text, Duration bound) const {
  std::string wanted;
  // shown() holds no blanks, so they are dropped here too: "Main menu" is searched as "Mainmenu".
  for (char c : text)
    if (c != ' ') wanted += c;
  return wait_until([&] { return shown().find(wanted) != std::string::npos; }, bound, kPoll);
}

std::string Pty::shown() const {
  return printable(output());
}

void Pty::hang_up() {
  stop_ = true;
  // The thread reads from master_, so it must have ended before the descriptor is closed.
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) close(master_);
  master_ = -1;
}

std::optional<int> Pty::wait_exit(Duration bound) {
  if (!reaped_)
    reaped_ = wait_until([&] { return waitpid(pid_, &status_, WNOHANG) == pid_; }, bound, kPoll);
  // On success the result is the raw waitpid status, to be taken apart with WIFEXITED and its
  // relatives. A timeout leaves the program running, and the call can be repeated.
  if (!reaped_) return std::nullopt;
  return status_;
}

termios Pty::modes() const {
  termios t{};
  if (tcgetattr(master_, &t) != 0) throw std::runtime_error("cannot read the terminal's modes");
  return t;
}

}  // namespace kv::e2e
