// Runs a program to its end with its standard input from a string (or /dev/null), and
// hands back its exit status and what it wrote, for tests of programs without a terminal.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::e2e {

struct Finished {
  std::optional<int> status;  // the exit status; nullopt when it was killed (a signal, or
                              // still running after the bound)
  std::string out, err;
};

struct RunOptions {
  std::string workdir = ".";
  std::optional<std::string> input{};  // standard input; nullopt: /dev/null
  std::map<std::string, std::string> env{};
  std::chrono::milliseconds bound{20000};  // killed after this
};

Finished run_program(const std::vector<std::string>& argv, const RunOptions& options = {});

}  // namespace kv::e2e
