// The report by category printed to a file over 100,000 and 1,000,000 titles, driven
// through the virtual terminal by scripted keys, beside its floor: a raw read of the
// printed columns of the same rows in the same key order on the catalogue's own
// connection plus a write of the same number of bytes through a buffer of the same size.
// Both in titles per second.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/records.hpp"
#include "data/schema.hpp"
#include "reports/reports.hpp"
#include "session.hpp"
#include "ui/keys.hpp"

namespace kvbench {
namespace {

namespace k = kv::ui::key;
constexpr const char* kOut = "bench-report.txt";
constexpr std::size_t kBuffer = 64 * 1024;

std::vector<int> to_file_keys() {
  std::vector<int> keys = {k::Right, k::Right, k::Enter};
  for (const char* c = kOut; *c; ++c) keys.push_back(*c);
  keys.insert(keys.end(), {k::Enter, ' ', kv::ui::VirtualTerminal::kPause, ' '});
  return keys;
}

// Reads the printed columns of every title along CAT_KEY on the catalogue's connection,
// formats its detail line and writes the bytes, topped up to `bytes` in all. Returns the
// rows read (0 when the statement could not be made).
long long floor_run(const kv::data::Store& store, std::uintmax_t bytes) {
  sqlite3* db = store_db(store);
  if (db == nullptr) return 0;
  const std::string schema = schema_of(db, "KVTITLE.DAT");
  const int key = kv::data::TitleRecord::CAT_KEY.index;
  sqlite3_stmt* s = nullptr;
  const kv::data::Layout& l = kv::data::TitleRecord::layout();
  const auto column = [&l](int f) { return kv::data::detail::field_column(l, f); };
  // recno, TITLE, ARTIST, CATEGORY, MEDIA, NOISE_RED, TOTAL_LENGTH, REF_NO
  const std::string sql = "SELECT recno, " + column(0) + ", " + column(2) + ", " + column(3) +
                          ", " + column(4) + ", " + column(6) + ", " + column(7) + ", " +
                          column(9) + " FROM " + schema + ".records ORDER BY " +
                          kv::data::detail::key_expr(l, key, 0) + ", " +
                          kv::data::detail::key_expr(l, key, 1) + ", recno";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return 0;
  const int fd = ::open(kOut, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string buffer;
  buffer.reserve(kBuffer + 256);
  std::uintmax_t written = 0;
  auto write_out = [&] {
    for (std::size_t at = 0; at < buffer.size();) {
      const auto n = ::write(fd, buffer.data() + at, buffer.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    written += buffer.size();
    buffer.clear();
  };
  RawRow row;
  long long rows = 0;
  char line[160];
  while (sqlite3_step(s) == SQLITE_ROW) {
    read_all(s, row);
    const int n = std::snprintf(line, sizeof line, "    %-40.40s %-10.10s %-5.5s %8lld  %-4.4s\r\n\r",
                                row.text[1].c_str(), row.text[4].c_str(), row.text[5].c_str(),
                                row.num[6], row.text[7].c_str());
    buffer.append(line, static_cast<std::size_t>(n));
    if (buffer.size() >= kBuffer) write_out();
    ++rows;
  }
  sqlite3_finalize(s);
  if (written + buffer.size() < bytes) buffer.append(bytes - written - buffer.size(), ' ');
  write_out();
  ::close(fd);
  return rows;
}

void BM_ReportByCategoryToFile(benchmark::State& state) {
  const Catalogue& c = catalogue(static_cast<int>(state.range(0)));
  Opened files(c);
  double report = 0, floor = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    std::filesystem::remove(kOut);
    const double t_report = session([&files] { kv::reports::category_report(files.cat); }, to_file_keys());
    bytes = std::filesystem::file_size(kOut);
    const auto t = Clock::now();
    const long long rows = floor_run(files.cat.store(), bytes);
    const double t_floor = seconds(t);
    if (rows != c.titles) state.SkipWithError("the floor read another number of titles");
    report += t_report;
    floor += t_floor;
    state.SetIterationTime(t_report);
  }
  std::filesystem::remove(kOut);
  const double n = static_cast<double>(state.iterations());
  state.counters["browse_ns"] = report / n * 1e9;  // the summary's screens column
  state.counters["store_ns"] = floor / n * 1e9;
  state.counters["ratio"] = floor > 0 ? report / floor : 0;
  state.counters["titles_per_s"] = c.titles / (report / n);
  state.counters["floor_titles_per_s"] = c.titles / (floor / n);
  state.counters["report_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_ReportByCategoryToFile)
    ->Arg(100000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportByCategoryToFile)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvbench
