// The real programs as whole processes on a pseudo-terminal, each beside a whole-process
// floor run in the same iterations (medians over the iterations, and their ratio):
//
//   start-up   korven from fork and exec to the last byte of its drawn main menu, beside
//              floor_startup.c (the six files opened with SQLite, the first row read from each,
//              one ncurses screen drawn). Once as most starts are (every file as korven
//              closed it last), once after a change by another program (the record of clean
//              closes removed before each start: every key's ends read). The disk syncs
//              korven makes up to its drawn menu are counted under strace.
//   report     the report by category to a .txt file, from fork and exec through the keys
//              of the menus to "Press any key to continue.", beside floor_report.cpp (the
//              same titles read along CAT_KEY, their detail lines fprintf'd, as many bytes).
//
// Each catalogue of the generator is copied into a folder of its own first, and korven
// started once there (it adds its later files and closes the catalogue cleanly).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "process.hpp"
#include "store_data.hpp"

namespace kvbench {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFiles[] = {"KVDEF.DAT", "KVTITLE.DAT", "KVCUT.DAT",
                                  "KVART.DAT", "KVCAT.DAT",   "KVMEDIA.DAT"};
constexpr const char* kMenuDrawn = "F1 - Help";  // in the bottom line of both screens
constexpr const char* kCtrlX = "\x18";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Ends a korven cleanly with Ctrl-X (as Ctrl-Esc, which leaves a menu for the one above
// it, and the main menu for the shell), given as often as it takes.
bool quit(Process& p) {
  for (int i = 0; i < 20; ++i) {
    p.send(kCtrlX);
    const int status = p.wait_exit(500ms, false);
    if (status != -2) return status == 0;
  }
  return p.wait_exit(1s) == 0;
}

// The generated catalogue of `titles` in a folder of this benchmark's, opened once by korven.
const fs::path& folder(int titles, int songs) {
  static std::map<std::pair<int, int>, fs::path> made;
  static const bool cleanup = (std::atexit([] {
                                 for (const auto& [size, dir] : made) fs::remove_all(dir);
                               }),
                               true);
  (void)cleanup;
  auto& dir = made[{titles, songs}];
  if (!dir.empty()) return dir;
  const Catalogue& c = catalogue(titles, songs);
  std::string tmpl = (fs::temp_directory_path() / "kvprocess-XXXXXX").string();
  dir = mkdtemp(tmpl.data());
  for (const char* f : kFiles) fs::copy_file(c.dir / f, dir / f);
  Process p({KORVEN_BIN}, dir.string());
  if (!p.wait_for(kMenuDrawn, 0, 600s) || !quit(p))
    std::fprintf(stderr, "korven did not start in %s\n", dir.c_str());
  return dir;
}

// The disk syncs of one start of korven up to its drawn main menu, counted by strace (-1
// without strace).
int start_up_syncs(const fs::path& dir) {
  const fs::path log = dir / "strace.log";
  const char* strace = "/usr/bin/strace";
  if (::access(strace, X_OK) != 0) return -1;
  Process p({strace, "-f", "-qq", "-o", log.string(), "-e",
             "trace=fsync,fdatasync,sync,syncfs,sync_file_range,msync", KORVEN_BIN},
            dir.string());
  int syncs = -1;
  if (p.wait_for(kMenuDrawn, 0, 60s)) {
    p.settle(200ms);
    std::ifstream in(log);
    syncs = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.find("resumed>") == std::string::npos && line.find("+++") == std::string::npos)
        ++syncs;
    }
  }
  quit(p);
  fs::remove(log);
  return syncs;
}

// One start of a program to its drawn menu, then a key that ends it: seconds to the drawn
// menu, or a negative value when it did not draw it.
double start_once(const std::vector<std::string>& argv, const fs::path& dir, const char* leave) {
  Process p(argv, dir.string());
  if (!p.wait_for(kMenuDrawn, 0, 60s)) return -1;
  const double t = seconds_between(p.started(), p.settle(30ms));
  p.send(leave);
  if (p.wait_exit(60s) != 0) return -1;
  return t;
}

// range(0): titles; range(1): 1 when each start follows a change by another program.
void BM_StartUpWholeProcess(benchmark::State& state) {
  const int titles = static_cast<int>(state.range(0));
  const bool changed = state.range(1) != 0;
  const fs::path& dir = folder(titles, titles >= 1000000 ? 0 : titles * 10);
  std::vector<double> ours, floor;
  for (auto _ : state) {
    if (changed) fs::remove(dir / "KORVEN.CLN");
    const double k = start_once({KORVEN_BIN}, dir, kCtrlX);
    const double f = start_once({FLOOR_STARTUP_BIN}, dir, "q");
    if (k < 0 || f < 0) {
      state.SkipWithError("a program did not draw its screen or did not end");
      return;
    }
    ours.push_back(k);
    floor.push_back(f);
    state.SetIterationTime(k);
  }
  const double mk = median(ours), mf = median(floor);
  state.counters["korven_ms"] = mk * 1e3;
  state.counters["floor_ms"] = mf * 1e3;
  state.counters["ratio"] = mf > 0 ? mk / mf : 0;
  state.counters["syncs"] = start_up_syncs(dir);
}

BENCHMARK(BM_StartUpWholeProcess)
    ->Args({10000, 0})
    ->Args({1000000, 0})
    ->Args({10000, 1})
    ->Args({1000000, 1})
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The report by category to `file` through korven's menus: seconds from the start to
// "Press any key to continue.", or a negative value when a screen did not come.
double report_once(const fs::path& dir, const std::string& file) {
  Process p({KORVEN_BIN}, dir.string());
  std::size_t at = 0;
  auto step = [&](const char* wait, const std::string& keys) {
    if (!p.wait_for_shown(wait, at, 600s)) {
      std::fprintf(stderr, "report: \"%s\" did not show\n", wait);
      return false;
    }
    at = p.output().size();
    p.send(keys);
    return true;
  };
  if (!step(" Quit ", std::string(kDown) + kDown + kDown + "\r") ||
      !step(" Print By Category ", "\r") ||
      !step("Output Report to:", std::string(kRight) + kRight + "\r") ||
      !step("Enter file name:", file + "\r") || !step("Ready to Print...", " ") ||
      !p.wait_for_shown("Press any key to continue.", at, 600s)) {
    return -1;
  }
  const double t = seconds_between(p.started(), p.last_byte());
  p.send(" ");
  if (!quit(p)) {
    std::fprintf(stderr, "report: korven did not end cleanly\n");
    return -1;
  }
  return t;
}

double floor_report_once(const fs::path& dir, const std::string& file, std::uintmax_t bytes) {
  Process p({FLOOR_REPORT_BIN, file, std::to_string(bytes)}, dir.string());
  if (!p.wait_for("done", 0, 600s)) return -1;
  const double t = seconds_between(p.started(), p.last_byte());
  return p.wait_exit(60s) == 0 ? t : -1;
}

void BM_ReportByCategoryWholeProcess(benchmark::State& state) {
  const int titles = static_cast<int>(state.range(0));
  const fs::path& dir = folder(titles, 0);
  std::vector<double> ours, floor;
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    fs::remove(dir / "report.txt");
    const double k = report_once(dir, "report.txt");
    if (k < 0) {
      state.SkipWithError("the report did not run to its end through the menus");
      return;
    }
    bytes = fs::file_size(dir / "report.txt");
    const double f = floor_report_once(dir, "floor.txt", bytes);
    if (f < 0 || fs::file_size(dir / "floor.txt") != bytes) {
      state.SkipWithError("the floor did not write as many bytes");
      return;
    }
    ours.push_back(k);
    floor.push_back(f);
    state.SetIterationTime(k);
  }
  fs::remove(dir / "report.txt");
  fs::remove(dir / "floor.txt");
  const double mk = median(ours), mf = median(floor);
  state.counters["korven_ms"] = mk * 1e3;
  state.counters["floor_ms"] = mf * 1e3;
  state.counters["ratio"] = mf > 0 ? mk / mf : 0;
  state.counters["report_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_ReportByCategoryWholeProcess)
    ->Arg(100000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportByCategoryWholeProcess)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvbench
