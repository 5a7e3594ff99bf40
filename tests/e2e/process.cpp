/*
 * Forks a child with pipes on its output streams, starts the program in it and gathers both
 * outputs until they close or time runs out, then collects the exit status. One deadline covers
 * the reading and the waiting. A program that outlives it is killed, and what was read from it so
 * far is still returned.
 */
#include "e2e/process.hpp"

#include "e2e/wait.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace kv::e2e {

Finished run_program(const std::vector<std::string>& argv, const RunOptions& options) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps these ends out of the program: a copy of in[1] there would stop its input
  // from ever ending. The copies dup2 makes lack the flag, so 0, 1 and 2 stay open.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (options.input) {
      dup2(in[0], 0);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    setpgid(0, 0);  // no terminal of the test's own reaches it
    if (chdir(options.workdir.c_str()) != 0) _exit(126);
    for (const auto& [k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  // While the parent holds a write end, reading that pipe never reports the end of the output.
  close(out[1]);
  close(err[1]);
  if (options.input) {
    // Small inputs only: they fit the pipe, so writing cannot wait on the program.
    [[maybe_unused]] const ssize_t n = write(in[1], options.input->data(), options.input->size());
  }
  close(in[1]);
  Finished f;
  const auto until = std::chrono::steady_clock::now() + options.bound;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe with nothing left may report POLLHUP without POLLIN; read then returns 0 and
      // the pipe is retired. poll skips negative descriptors.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? f.out : f.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  for (auto& p : fds)
    if (p.fd >= 0) close(p.fd);
  int st = 0;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      until - std::chrono::steady_clock::now());
  if (!wait_until([&] { return waitpid(pid, &st, WNOHANG) == pid; },
                  std::max(left, std::chrono::milliseconds(0)))) {
    // The child leads a process group of its own, so -pid also reaches the programs it started
    // that stayed in the group.
    kill(-pid, SIGKILL);
    waitpid(pid, &st, 0);
    return f;
  }
  if (WIFEXITED(st)) f.status = WEXITSTATUS(st);
  return f;
}

}  // namespace kv::e2e
