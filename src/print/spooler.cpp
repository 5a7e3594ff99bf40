// Printed output to a printer command or a file.
#include "print/spooler.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace kv::print {

namespace {

using base::Output;

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

std::string failure(std::string_view what, std::string_view why) {
  return std::string(what) + " - Error: " + std::string(why);
}

class FileOutput : public Output {
 public:
  // Unbuffered: a report writes through a buffer of its own, and what it has written must
  // be in the file when it waits for the user.
  FileOutput(std::FILE* f, std::string what) : f_(f), what_(std::move(what)) {
    std::setvbuf(f_, nullptr, _IONBF, 0);
  }
  ~FileOutput() override {
    if (f_) std::fclose(f_);
  }
  bool write(std::string_view bytes) override {
    if (!f_ || !error_.empty()) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) {
      error_ = failure(what_, std::strerror(errno));
      return false;
    }
    return true;
  }
  bool flush() override {
    if (f_ && error_.empty() && std::fflush(f_) != 0) error_ = failure(what_, std::strerror(errno));
    return error_.empty();
  }
  bool close() override {
    if (!f_) return error_.empty();
    const bool flushed = std::fflush(f_) == 0;
    const int flush_errno = errno;
    const bool closed = std::fclose(f_) == 0;
    f_ = nullptr;
    if (error_.empty() && (!flushed || !closed))
      error_ = failure(what_, std::strerror(flushed ? errno : flush_errno));
    return error_.empty();
  }

 private:
  std::FILE* f_;
  std::string what_;
};

// A spooler command fed through a pipe; run directly, without a shell.
class CommandOutput : public Output {
 public:
  static std::unique_ptr<Output> start(const std::vector<std::string>& argv, std::string& error) {
    std::signal(SIGPIPE, SIG_IGN);  // a printer command that dies must not end the program
    int data[2], status[2];
    if (pipe2(data, O_CLOEXEC) != 0) return fail(error, std::strerror(errno));
    if (pipe2(status, O_CLOEXEC) != 0) {
      ::close(data[0]);
      ::close(data[1]);
      return fail(error, std::strerror(errno));
    }
    std::FILE* messages = std::tmpfile();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(data[0], 0);
      if (null >= 0) dup2(null, 1);
      dup2(messages ? fileno(messages) : (null >= 0 ? null : 2), 2);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      const int e = errno;
      [[maybe_unused]] const auto n = ::write(status[1], &e, sizeof e);
      _exit(127);
    }
    ::close(data[0]);
    ::close(status[1]);
    if (pid < 0) {
      ::close(data[1]);
      ::close(status[0]);
      if (messages) std::fclose(messages);
      return fail(error, std::strerror(errno));
    }
    int exec_errno = 0;
    const auto got = read(status[0], &exec_errno, sizeof exec_errno);
    ::close(status[0]);
    if (got == static_cast<ssize_t>(sizeof exec_errno)) {
      ::close(data[1]);
      waitpid(pid, nullptr, 0);
      if (messages) std::fclose(messages);
      return fail(error, argv[0] + ": " + std::strerror(exec_errno));
    }
    return std::unique_ptr<Output>(new CommandOutput(pid, data[1], messages, argv[0]));
  }

  ~CommandOutput() override { close(); }

  bool write(std::string_view bytes) override {
    if (fd_ < 0 || !error_.empty()) return false;
    while (!bytes.empty()) {
      const auto n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A command that stopped reading has ended, or is ending: how it ended says why,
        // the same every time, however much of the output the pipe had taken by then.
        const int write_errno = n < 0 ? errno : EIO;
        if (write_errno == EPIPE) {
          close();
          if (error_.empty()) error_ = failure("Cannot Print", name_ + " stopped reading");
        } else {
          error_ = failure("Cannot Print", name_ + ": " + std::strerror(write_errno));
        }
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool close() override {
    if (fd_ < 0) return error_.empty();
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok && error_.empty()) {
      // How the command ended, and its own words for why when it gave some; also when it
      // failed before it read what was written to it (the write then found the pipe
      // broken, which says nothing of why).
      std::string why = name_ + (WIFEXITED(status)
                                     ? " exited with status " + std::to_string(WEXITSTATUS(status))
                                 : WIFSIGNALED(status)
                                     ? " was stopped by signal " + std::to_string(WTERMSIG(status))
                                     : std::string(" was stopped"));
      // Its words after the status, without the name they usually start with, so that
      // both fit the message bar.
      std::string said = first_message();
      const std::string own = name_.substr(name_.rfind('/') + 1) + ": ";
      if (said.starts_with(own) && said.size() > own.size()) said.erase(0, own.size());
      if (!said.empty()) why += ": " + said;
      error_ = failure("Cannot Print", why);
    }
    if (messages_) std::fclose(messages_);
    messages_ = nullptr;
    return error_.empty();
  }

 private:
  CommandOutput(pid_t pid, int fd, std::FILE* messages, std::string name)
      : pid_(pid), fd_(fd), messages_(messages), name_(std::move(name)) {}

  static std::unique_ptr<Output> fail(std::string& error, const std::string& why) {
    error = failure("Cannot Print", why);
    return nullptr;
  }

  // The first line the command wrote to its error output.
  std::string first_message() {
    if (!messages_) return {};
    std::rewind(messages_);
    char line[160] = {};
    if (!std::fgets(line, sizeof line, messages_)) return {};
    return trim(std::string_view(line).substr(0, std::strcspn(line, "\n")));
  }

  pid_t pid_;
  int fd_;
  std::FILE* messages_;
  std::string name_;
};

}  // namespace

std::unique_ptr<Output> open_file(const std::string& path, bool append, const std::string& what,
                                  std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!f) {
    error = failure(what, std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<FileOutput>(f, what);
}

std::unique_ptr<Output> open_printer(const base::Printer& printer, std::string& error) {
  error.clear();
  if (!printer.file.empty()) {
    // A printer that is a file collects every print run, one after the other.
    return open_file(printer.file, true, "Cannot Print to " + printer.file, error);
  }
  if (printer.command.empty()) {
    error = failure("Cannot Print", "no printer command in KORVEN.INI");
    return nullptr;
  }
  return CommandOutput::start(printer.command, error);
}

}  // namespace kv::print
