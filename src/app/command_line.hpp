// What korven-import and korven-export share on their command lines: the words of bad
// usage (exit status 2) and the answer to --version.
#pragma once

#include <getopt.h>

#include <cstdio>
#include <string>

namespace kv::app {

inline int bad_usage(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program,
               message.c_str(), program);
  return 2;
}

// For what getopt_long returns on a bad option: ':' for a missing value, else unknown.
inline int bad_option(const char* program, int c, char** argv) {
  const std::string option = argv[optind - 1];
  return bad_usage(program, c == ':' ? "option '" + option + "' needs a value"
                                     : "unknown option '" + option + "'");
}

inline int show_version(const char* program, const char* version) {
  std::printf("%s %s\n", program, version);
  return 0;
}

}  // namespace kv::app
