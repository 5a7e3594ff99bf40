// Runs the screen-level benchmarks and prints, for each, the time through the screens
// beside the store reads the same work needs, and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class Collect : public benchmark::ConsoleReporter {
 public:
  struct Line {
    std::string name;
    double screens, store, ratio, held, titles_per_s, floor_per_s, vmhwm, shell_vmhwm;
  };
  std::vector<Line> lines;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      auto value = [&](const char* name) {
        auto it = r.counters.find(name);
        return it == r.counters.end() ? 0.0 : it->second.value;
      };
      lines.push_back({r.benchmark_name(), value("browse_ns"), value("store_ns"), value("ratio"),
                       value("held_bytes"), value("titles_per_s"), value("floor_titles_per_s"),
                       value("VmHWM_kB"), value("shell_VmHWM_kB")});
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collect rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  if (!rep.lines.empty()) {
    std::printf("\nThrough the screens beside the store reads of the same work:\n");
    for (const auto& l : rep.lines) {
      if (l.vmhwm > 0) {  // memory: the peak resident set beside the sqlite3 shell's
        std::printf("ratio %-36s VmHWM %7.0f kB  sqlite3 shell %7.0f kB  ratio %.2f\n",
                    l.name.c_str(), l.vmhwm, l.shell_vmhwm, l.ratio);
        continue;
      }
      if (l.titles_per_s > 0) {  // a report: titles per second beside its floor's
        std::printf("ratio %-36s %8.0f titles/s  floor %8.0f titles/s  ratio %.2f\n",
                    l.name.c_str(), l.titles_per_s, l.floor_per_s, l.ratio);
        continue;
      }
      std::printf("ratio %-36s screens %9.0f ns  store %9.0f ns  ratio %.2f", l.name.c_str(),
                  l.screens, l.store, l.ratio);
      if (l.held > 0) std::printf("  held %.0f bytes", l.held);
      std::printf("\n");
    }
  }
  benchmark::Shutdown();
  return 0;
}
