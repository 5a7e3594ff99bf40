// The command lines of the catalogue's programs, read with getopt_long before anything
// else happens (so that `korven --help < /dev/null` works).
//
// Every program takes --help (its help on standard output, status 0) and --version (its
// name and version on standard output, status 0). An option it does not know, a missing
// value, a surplus argument or a missing one is bad usage: "program: what is wrong", the
// usage line where the program gives one, and where to read more, on standard error;
// status 2. Nothing else is done then.
#pragma once

#include <getopt.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/shown.hpp"

namespace kv::app {

inline int bad_usage(const char* program, const std::string& message,
                     const char* usage = nullptr, std::FILE* err = stderr) {
  std::fprintf(err, "%s: %s\n", program, base::shown(message).c_str());
  if (usage) std::fprintf(err, "Usage: %s\n", usage);
  std::fprintf(err, "Try '%s --help' for more information.\n", program);
  return 2;
}

// For what getopt_long returns on a bad option: ':' for a missing value, else unknown.
inline int bad_option(const char* program, int c, char** argv, const char* usage = nullptr,
                      std::FILE* err = stderr) {
  const std::string option = argv[optind - 1];
  return bad_usage(program,
                   c == ':' ? "option '" + option + "' needs a value"
                            : "unknown option '" + option + "'",
                   usage, err);
}

// The value of a --wait option: seconds from 0 to 86400, a fraction allowed; none for
// anything else (bad usage: "bad wait '...' (seconds, from 0 to 86400)").
inline std::optional<std::chrono::milliseconds> wait_seconds(const char* text) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 86400)
    return std::nullopt;
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}
inline int bad_wait(const char* program, const char* text) {
  return bad_usage(program, std::string("bad wait '") + text + "' (seconds, from 0 to 86400)");
}

inline int show_version(const char* program, const char* version, std::FILE* out = stdout) {
  std::fprintf(out, "%s %s\n", program, version);
  return 0;
}

// A program whose only options are -h/--help and -V/--version.
struct ProgramInfo {
  const char* name;     // "korven"
  const char* usage;    // what follows "Usage: ": "korven [OPTION]..."
  const char* help;     // the rest of --help: what the program does, its options, ...
  const char* version;  // "0.1"
  int max_operands;     // operands (arguments that are not options) the program takes
  int min_operands = 0;  // operands it needs
};

struct CommandLine {
  std::optional<int> exit_status;  // set: the program ends at once with this status
  std::vector<std::string> operands;
};

CommandLine read_command_line(int argc, char** argv, const ProgramInfo& info,
                              std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace kv::app
