// Runs the store benchmarks and prints a summary: for every store operation timed beside
// the raw SQLite statement that reads the same rows, both times and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Gathers figures as the library reports runs, while the usual console output goes on. main()
// prints them after the last benchmark, so the summary stands together at the end.
class Collect : public benchmark::ConsoleReporter {
 public:
  struct Line {
    std::string name;
    double store, raw, ratio;
  };
  std::vector<Line> lines;
  std::vector<std::string> disk;  // bytes per record, store beside a plain table
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // Failed runs and aggregates such as means over repetitions stay out of the summary.
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      // The counter names must match those set by bytes_per() in store_disk.cpp; a run without the
      // pair is passed over.
      for (const char* what : {"titles", "songs"}) {
        auto s = r.counters.find(std::string(what) + "_store_B");
        auto p = r.counters.find(std::string(what) + "_plain_B");
        if (s == r.counters.end() || p == r.counters.end()) continue;
        char line[200];
        std::snprintf(line, sizeof line, "disk  %-34s %-6s store %6.0f B  plain %6.0f B  ratio %.2f",
                      r.benchmark_name().c_str(), what, s->second.value, p->second.value,
                      p->second.value > 0 ? s->second.value / p->second.value : 0);
        disk.push_back(line);
      }
      auto s = r.counters.find("store_ns"), w = r.counters.find("raw_ns"),
           q = r.counters.find("ratio");
      // All three counters are needed, as SideBySide::report() sets them.
      if (s == r.counters.end() || w == r.counters.end() || q == r.counters.end()) continue;
      std::string name = r.benchmark_name();
      // Cuts the settings the library appends: "RebuildTitleKeys/iterations:3" becomes
      // "RebuildTitleKeys", while the argument in "FoldKey/1" stays.
      for (const char* tail : {"/min_warmup_time:", "/iterations:"}) {
        auto at = name.find(tail);
        if (at != std::string::npos) name = name.substr(0, at);
      }
      lines.push_back({name, s->second.value, w->second.value, q->second.value});
    }
    // The base class gets the whole list, so runs skipped above still reach the console.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so whatever is left is an error and nothing is
  // run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collect rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  // Either section is left out when the chosen benchmarks gave it no lines.
  if (!rep.lines.empty()) {
    std::printf(
        "\nStore beside raw SQLite reading the same rows (interleaved, same connection):\n");
    for (const auto& l : rep.lines) {
      std::printf("ratio %-40s store %9.0f ns  raw %9.0f ns  ratio %.2f\n", l.name.c_str(), l.store,
                  l.raw, l.ratio);
    }
  }
  if (!rep.disk.empty()) {
    std::printf("\nBytes on disk per record, the store's file beside a plain table of its fields:\n");
    for (const auto& l : rep.disk) std::printf("%s\n", l.c_str());
  }
  benchmark::Shutdown();
  return 0;
}
