// How long a lone Esc takes to act on the real terminal: the program waits the Esc wait
// (100 ms unless ESCDELAY or KORVEN.INI set it) for the rest of a key before it takes the
// Esc as the Esc key. Beside it, the same work (leaving the utilities menu for the main
// menu) done by Ctrl-X, which needs no wait: the program's own cost of the same redraw.
//
// korven runs on a pseudo-terminal; a key is timed from its write to the first byte of the
// program's answer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/pty.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kv::e2e::Pty;

// Waits until the program has written after `mark`, then until it has been quiet for a
// while (its answer is complete). Returns when the first byte came.
Clock::time_point answer(const Pty& p, std::size_t mark) {
  while (p.output_size() == mark) std::this_thread::sleep_for(std::chrono::microseconds(50));
  const auto first = Clock::now();
  for (std::size_t seen = p.output_size();;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::size_t now = p.output_size();
    if (now == seen) break;
    seen = now;
  }
  return first;
}

double timed_key(Pty& p, const char* key) {
  const std::size_t mark = p.output_size();
  const auto start = Clock::now();
  p.send(key);
  return std::chrono::duration<double>(answer(p, mark) - start).count();
}

void open_utilities(Pty& p) {
  const std::size_t mark = p.output_size();
  p.send("\r");
  answer(p, mark);
}

// range(0): ESCDELAY in ms, or -1 for none (the default wait).
void BM_LoneEscBesideCtrlX(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("kv-esc-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string init = std::string(KORVEN_INIT_BIN) + " '" + dir.string() + "' >/dev/null";
  if (std::system(init.c_str()) != 0) {
    state.SkipWithError("korven-init failed");
    return;
  }
  Pty::Options options;
  options.workdir = dir.string();
  if (state.range(0) >= 0) options.env["ESCDELAY"] = std::to_string(state.range(0));
  double esc = 0, ctrl_x = 0;
  {
    Pty p({KORVEN_BIN}, options);
    if (!p.wait_for_text(" Quit ")) {
      state.SkipWithError("the main menu did not show");
      return;
    }
    p.send("\x1b[B\x1b[B\x1b[B\x1b[B");  // down to System Utilities
    answer(p, 0);
    for (auto _ : state) {
      open_utilities(p);
      const double e = timed_key(p, "\x1b");
      open_utilities(p);
      ctrl_x += timed_key(p, "\x18");
      esc += e;
      state.SetIterationTime(e);
    }
    p.send("\x18");
    p.wait_exit();
  }
  fs::remove_all(dir);
  const double n = static_cast<double>(state.iterations());
  state.counters["esc_ms"] = esc / n * 1e3;
  state.counters["ctrl_x_ms"] = ctrl_x / n * 1e3;
  state.counters["ratio"] = ctrl_x > 0 ? esc / ctrl_x : 0;
}
BENCHMARK(BM_LoneEscBesideCtrlX)
    ->Arg(-1)
    ->Arg(25)
    ->ArgName("escdelay")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace
