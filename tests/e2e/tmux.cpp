/*
 * Drives a program inside a detached tmux session by running the tmux command once per operation.
 * The constructor writes a config file and starts the session; after that, typing, resizing,
 * capturing and querying all go through one helper that adds the session's own socket and config,
 * then forks the command and collects its output. The waits are built on top of this, taking a
 * fresh capture or query at each poll until a condition holds or the bound passes.
 */
#include "e2e/tmux.hpp"

#include "e2e/wait.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace kv::e2e {

namespace {

constexpr std::chrono::milliseconds kPoll{20};

// Together with the process id this makes each session's socket and config names distinct: in
// process 4711 the first two ids are 4711-0 and 4711-1.
std::atomic<int> g_sessions{0};

// Runs argv and returns its standard output; status gets the exit status.
std::string run(const std::vector<std::string>& argv, int* status) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; the parent then sees status 127, as a shell would report it.
    _exit(127);
  }
  // The parent must drop its own write end, or the read loop below would never see end of file.
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  // A command ended by a signal has no exit status and is reported as -1.
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return text;
}

}  // namespace

std::string framed(const std::string& screen) {
  std::string out;
  std::size_t start = 0;
  while (start < screen.size()) {
    std::size_t nl = screen.find('\n', start);
    if (nl == std::string::npos) nl = screen.size();
    std::string line = screen.substr(start, nl - start);
    // On a row of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += "  |" + line + "\n";
    start = nl + 1;
  }
  return out;
}

Tmux::Tmux(const std::vector<std::string>& argv, const std::string& workdir,
           const std::map<std::string, std::string>& env) {
  const std::string id = std::to_string(getpid()) + "-" + std::to_string(g_sessions++);
  socket_ = "kv-e2e-" + id;
  config_ = "/tmp/kv-e2e-" + id + ".conf";
  // No status line (the pane is the whole 80x25), and the pane outlives its program.
  std::ofstream(config_) << "set -g status off\nset -g remain-on-exit on\n"
                         << "set -g default-terminal tmux-256color\nset -g escape-time 0\n";
  std::vector<std::string> args{"new-session", "-d", "-s", "main", "-x", "80", "-y", "25",
                                "-c", workdir};
  for (const auto& [k, v] : env) {
    args.push_back("-e");
    args.push_back(k + "=" + v);
  }
  args.insert(args.end(), argv.begin(), argv.end());
  int status = 0;
  tmux(args, &status);
  if (status != 0) throw std::runtime_error("tmux could not start the session");
}

Tmux::~Tmux() {
  // The server has to be killed explicitly, because remain-on-exit keeps the pane, and so the
  // session, after the program ends.
  tmux({"kill-server"});
  unlink(config_.c_str());
}

std::string Tmux::tmux(std::vector<std::string> args, int* status) const {
  args.insert(args.begin(), {"tmux", "-L", socket_, "-f", config_});
  return run(args, status);
}

// With -l tmux takes the text as characters, so "Enter" is typed as five letters instead of
// pressing the key.
void Tmux::type(const std::string& text) { tmux({"send-keys", "-t", "main", "-l", text}); }

void Tmux::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args{"send-keys", "-t", "main"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void Tmux::resize(int cols, int rows) {
  tmux({"resize-window", "-t", "main", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void Tmux::record_output(const std::string& path) {
  tmux({"pipe-pane", "-O", "-t", "main", "cat >> '" + path + "'"});
}

std::string Tmux::screen(bool colors) const {
  // -N keeps the blanks that end each row, which capture-pane would otherwise trim; -e adds the
  // colour escape sequences.
  std::vector<std::string> args{"capture-pane", "-p", "-N", "-t", "main"};
  if (colors) args.push_back("-e");
  return tmux(args);
}

std::vector<std::string> Tmux::lines() const {
  std::vector<std::string> out;
  const std::string s = screen();
  std::size_t start = 0;
  for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(s.substr(start, nl - start));
  return out;
}

std::string Tmux::query(const std::string& format) const {
  std::string v = tmux({"display-message", "-p", "-t", "main", format});
  while (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

::testing::AssertionResult Tmux::wait_for(const std::string& what,
                                          const std::function<bool(const std::string&)>& pred,
                                          Duration bound) {
  // Holds the capture that pred judged last, so a failure shows the very screen that was rejected.
  std::string last;
  if (wait_until([&] { return pred(last = screen()); }, bound, kPoll))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "waited " << bound.count() << " ms for " << what << "; the screen showed:\n"
         << framed(last);
}

::testing::AssertionResult Tmux::wait_for(const std::string& text, Duration bound) {
  return wait_for(
      "\"" + text + "\"", [&](const std::string& s) { return s.find(text) != std::string::npos; },
      bound);
}

std::optional<int> Tmux::wait_exit(Duration bound) {
  if (!wait_until([&] { return query("#{pane_dead}") == "1"; }, bound, kPoll)) return std::nullopt;
  return std::stoi(query("#{pane_dead_status}"));
}

}  // namespace kv::e2e
