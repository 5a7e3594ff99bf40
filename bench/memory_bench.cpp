// Peak resident memory after a scripted walk over 1,000,000 titles and 10,000,000 songs:
// the program's screens (korven_walk, a fresh process) beside the sqlite3 shell reading
// the same kinds of rows (the pages, the searches, a song list, the report's whole key).
// Both figures are the peak resident set (VmHWM) each process reads from its own
// /proc/<pid>/status at its end (the rusage of a child spawned by a large process would
// count the parent's pages it shared until it ran its program).
#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store_data.hpp"

extern char** environ;

namespace kvbench {
namespace {

// Runs argv to its end with its output in `out`; false when it failed.
bool run_child(const std::vector<std::string>& argv, std::string& out) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    return false;
  }
  char buf[4096];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The figure after "name " in a child's output, or -1.
long long figure(const std::string& out, const std::string& name) {
  const auto at = out.find(name + " ");
  return at == std::string::npos ? -1 : std::stoll(out.substr(at + name.size() + 1));
}

std::string self_dir() {
  char path[PATH_MAX] = {};
  const auto n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::filesystem::path(std::string(path, static_cast<std::size_t>(n))).parent_path().string()
               : ".";
}

// The shell's walk: as many pages, searches, song list and report rows, written to
// nowhere. The shell has no kv_key(), the function the text keys are indexed on: it
// walks those indexes in their order by naming them (INDEXED BY), the last pages by an
// offset from the start, and stands a seek by record number in for each search.
std::string shell_script(const Catalogue& c) {
  std::string s = ".output /dev/null\n";
  s += "ATTACH '" + (c.dir / "KVCUT.DAT").string() + "' AS cut;\n";
  s += "SELECT * FROM records INDEXED BY \"TITLE_KEY\" LIMIT 5213;\n";
  s += "SELECT * FROM records INDEXED BY \"TITLE_KEY\" LIMIT 1313 OFFSET " +
       std::to_string(std::max(0, c.titles - 1313)) + ";\n";
  for (int i = 0; i < 200; ++i) {
    s += "SELECT * FROM records WHERE recno >= " +
         std::to_string(1 + static_cast<long long>(i) * 7919 % std::max(1, c.titles)) +
         " ORDER BY recno LIMIT 13;\n";
  }
  s += "SELECT * FROM cut.records WHERE \"TITLE_NO\" = " + std::to_string(c.titles / 2) +
       " ORDER BY \"TITLE_NO\", \"CUT_NO\" LIMIT 99;\n";
  s += "SELECT * FROM records INDEXED BY \"ARTIST_KEY\" LIMIT 1313;\n";
  s += "SELECT * FROM records INDEXED BY \"CAT_KEY\";\n";
  // The shell's own peak, read by a command it runs.
  s += ".output stdout\n.system sed -n 's/^VmHWM:[^0-9]*\\([0-9]*\\).*/VmHWM_kB \\1/p' /proc/$PPID/status\n";
  return s;
}

void BM_MemoryAfterWalk(benchmark::State& state) {
  const Catalogue& c = catalogue(1000000, 10000000);
  const std::string script = (c.dir / "walk.sql").string();
  std::ofstream(script) << shell_script(c);
  long long ours = 0, shell = 0;
  for (auto _ : state) {
    std::string out, shell_out;
    if (!run_child({self_dir() + "/korven_walk", c.dir.string()}, out) ||
        figure(out, "script_done") != 1 || figure(out, "report_bytes") <= 0) {
      state.SkipWithError(("the walk did not run to its end: " + out).c_str());
      break;
    }
    ours = figure(out, "VmHWM_kB");
    if (!run_child({"sqlite3", "-batch", (c.dir / "KVTITLE.DAT").string(), ".read " + script},
                   shell_out)) {
      state.SkipWithError("the sqlite3 shell failed");
      break;
    }
    shell = figure(shell_out, "VmHWM_kB");
    state.SetIterationTime(1);
  }
  std::filesystem::remove(script);
  state.counters["browse_ns"] = static_cast<double>(ours);  // the summary's columns: KiB
  state.counters["store_ns"] = static_cast<double>(shell);
  state.counters["ratio"] = shell > 0 ? static_cast<double>(ours) / static_cast<double>(shell) : 0;
  state.counters["VmHWM_kB"] = static_cast<double>(ours);
  state.counters["shell_VmHWM_kB"] = static_cast<double>(shell);
}

BENCHMARK(BM_MemoryAfterWalk)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvbench
