// Report output: the printer (a spooler command or a file), the screen and files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "ui/console_output.hpp"
#include "ui/report.hpp"

namespace kv::ui {

namespace {

// Turns a device name into an open output that report text is written to. A name leads to the
// screen, a file, or the printer, and the printer's own setting then chooses between a file and a
// command fed through a pipe. Failure to open gives a null pointer and a message in the caller's
// string. Once open, an output keeps its first write error and refuses further writes, so the
// caller can learn of it as late as close().
constexpr const char* kDefaultPrinter = "lp -o raw";

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

// Changes ASCII letters only; other bytes, such as those of UTF-8 characters, pass through.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The "printer = ..." line of the installation's KORVEN.INI, or the default spooler.
std::string printer_setting() {
  const std::string setting = ini_setting("printer");
  return setting.empty() ? kDefaultPrinter : setting;
}

// A printer setting that names a format: "pdf", "pdf:<command>", "text", "text:<command>".
// Sets the command it names ("lp" when none is given).
bool has_format(const std::string& setting, std::string_view format, std::string& command) {
  if (setting.size() < format.size() || upper(setting.substr(0, format.size())) != upper(std::string(format)))
    return false;
  // What follows the format name must be nothing or start with a colon: "pdf: lp -s" gives the
  // command "lp -s", while "pdfprint" names no format and is left to be a command.
  const std::string rest = trim(std::string_view(setting).substr(format.size()));
  if (rest.empty()) {
    command = "lp";
    return true;
  }
  if (rest[0] != ':') return false;
  command = trim(std::string_view(rest).substr(1));
  return true;
}

// The words of a command line: blanks separate them, quotes keep blanks inside one.
std::vector<std::string> words(std::string_view line) {
  // The line lp -t "a b" gives three words, the last being a b. A backslash has no special
  // meaning.
  std::vector<std::string> out;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : line) {
    if (quote) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      // Set at the opening quote, so that a pair of quotes with nothing inside still makes an
      // empty word.
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) out.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(std::move(word));
  return out;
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
  // fclose() gives up the stream even when it fails, so the pointer is cleared at once: the
  // destructor then closes nothing, and a second call only repeats the outcome.
  bool close() override {
    if (!f_) return error_.empty();
    const bool flushed = std::fflush(f_) == 0;
    // Kept because fclose() may overwrite errno before the message is made.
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
    // Close-on-exec matters on both pipes. If the command kept a writing end of its own input, it
    // would never see the end of the data; the status pipe closing at exec is what reports a
    // successful start.
    if (pipe2(data, O_CLOEXEC) != 0) return fail(error, std::strerror(errno));
    if (pipe2(status, O_CLOEXEC) != 0) {
      ::close(data[0]);
      ::close(data[1]);
      return fail(error, std::strerror(errno));
    }
    // A file rather than a pipe, so the command cannot block on messages that nobody reads until
    // it has ended.
    std::FILE* messages = std::tmpfile();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      // The copies made by dup2() do not carry close-on-exec, so descriptors 0, 1 and 2 survive
      // into the command.
      dup2(data[0], 0);
      if (null >= 0) dup2(null, 1);
      dup2(messages ? fileno(messages) : (null >= 0 ? null : 2), 2);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      // Reached only when execvp() failed; the reason goes to the parent through the status pipe.
      const int e = errno;
      [[maybe_unused]] const auto n = ::write(status[1], &e, sizeof e);
      // _exit() skips the exit handlers and stdio buffers copied from the parent, which would
      // otherwise be flushed twice.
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
    // Waits until the child either writes its errno or starts the command, which closes the pipe
    // and gives 0 bytes. The parent's own writing end has to be closed before this, or the read
    // would not end.
    const auto got = read(status[0], &exec_errno, sizeof exec_errno);
    ::close(status[0]);
    if (got == static_cast<ssize_t>(sizeof exec_errno)) {
      ::close(data[1]);
      // Collects the ended child so that it does not stay behind as a zombie.
      waitpid(pid, nullptr, 0);
      if (messages) std::fclose(messages);
      return fail(error, argv[0] + ": " + std::strerror(exec_errno));
    }
    return std::unique_ptr<Output>(new CommandOutput(pid, data[1], messages, argv[0]));
  }

  // May block, since closing waits for the command to end.
  ~CommandOutput() override { close(); }

  bool write(std::string_view bytes) override {
    if (fd_ < 0 || !error_.empty()) return false;
    // A pipe can take part of the bytes, so the rest is offered again; an interrupted call is
    // simply repeated.
    while (!bytes.empty()) {
      const auto n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = failure("Cannot Print", name_ + " stopped: " + std::strerror(errno));
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The pipe is closed before the wait because the command may read until its input ends; waiting
  // first could leave both sides stuck. Setting the descriptor to -1 makes later calls return the
  // same outcome without another wait.
  bool close() override {
    if (fd_ < 0) return error_.empty();
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
      // The command's own words say best why it failed, also when it failed before it read
      // what was written to it (the write then found the pipe broken).
      std::string why = first_message();
      if (!why.empty()) {
        error_ = failure("Cannot Print", why);
      } else if (error_.empty()) {
        why = name_ + (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                         : std::string(" was stopped"));
        error_ = failure("Cannot Print", why);
      }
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
    // The command wrote through a shared file offset, which now stands at the end of its messages.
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

std::unique_ptr<Output> open_file(const std::string& path, bool append, const std::string& what,
                                  std::string& error) {
  // Append mode keeps what the file holds; the other mode empties it on opening.
  std::FILE* f = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!f) {
    error = failure(what, std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<FileOutput>(f, what);
}

std::unique_ptr<Output> open_printer(std::string& error) {
  std::string setting = printer_setting();
  std::string command;
  // Strips the format and keeps its command, so "text:file:out.txt" goes on as "file:out.txt" and
  // meets the test below. A bare "pdf" goes on as "lp".
  if (has_format(setting, "pdf", command) || has_format(setting, "text", command)) setting = command;
  if (setting.starts_with("file:")) {
    // A printer that is a file collects every print run, one after the other.
    const std::string path = trim(setting.substr(5));
    return open_file(path, true, "Cannot Print to " + path, error);
  }
  // Empty for a setting such as "pdf:", which names a format but gives no command after the colon.
  const auto argv = words(setting);
  if (argv.empty()) {
    error = failure("Cannot Print", "no printer command in KORVEN.INI");
    return nullptr;
  }
  return CommandOutput::start(argv, error);
}

// The name without the blanks around it and without a "+" in front; marked tells whether
// it had one.
std::string plain_name(std::string_view device, bool* marked = nullptr) {
  std::string name = trim(device);
  // For "+ log.txt" the name becomes "log.txt" and marked is true; the second trim removes the
  // blank after the plus.
  const bool plus = name.starts_with("+");
  if (plus) name = trim(name.substr(1));
  if (marked) *marked = plus;
  return name;
}

}  // namespace

// Reads the file anew at each call, from the current directory. The first matching name wins,
// whatever its case. A missing file, a missing name and an empty value all give an empty string.
std::string ini_setting(std::string_view name) {
  std::ifstream in("KORVEN.INI");
  const std::string wanted = upper(std::string(name));
  for (std::string line; std::getline(in, line);) {
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    // Splits at the first equals sign, so a value may contain more of them.
    const auto eq = t.find('=');
    if (eq != std::string::npos && upper(trim(t.substr(0, eq))) == wanted) return trim(t.substr(eq + 1));
  }
  return {};
}

PrinterFormat printer_format() {
  const std::string setting = printer_setting();
  std::string command;
  if (has_format(setting, "pdf", command)) return PrinterFormat::Pdf;
  if (has_format(setting, "text", command)) return PrinterFormat::Text;
  return PrinterFormat::Raw;
}

// Case and a leading plus do not matter: "+lpt1" is still the printer.
Device device_of(std::string_view name) {
  const std::string dev = upper(plain_name(name));
  if (dev == "LPT1") return Device::Printer;
  if (dev == "CON") return Device::Screen;
  return Device::File;
}

std::unique_ptr<Output> open_output(const std::string& device, std::string& error) {
  error.clear();
  bool marked = false;
  const std::string name = plain_name(device, &marked);
  if (name.empty()) {
    error = "No output device or file name was given";
    return nullptr;
  }
  switch (device_of(name)) {
    case Device::Printer:
      return open_printer(error);
    case Device::Screen:
      return std::make_unique<ConsoleOutput>();
    case Device::File:
      break;
  }
  // The plus mark counts only here, where it selects appending; for the printer and the screen it
  // has no effect.
  return open_file(name, marked, "Cannot Write " + name, error);
}

}  // namespace kv::ui
