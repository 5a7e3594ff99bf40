// Rendering the report by categories of 1,000,000 titles for printers of today: PDF pages
// and plain text, each beside the cheapest way to put the same report on disk, the raw
// bytes written to a file, in the same run. Reports pages per second and the ratio.
//
// The report's bytes are made once, with the page engine and the sections of the report by
// categories, from generated titles (20 categories, about 100 artists in each): Latin
// titles, or titles of which one word in three is Japanese, Korean, Chinese or Arabic
// (printed with the fallback fonts, shaped).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "base/output.hpp"
#include "engine/page.hpp"
#include "print/renderer.hpp"

namespace {

namespace fs = std::filesystem;
using kv::engine::PageLayout;
using kv::engine::Report;
using kv::engine::Section;

// The literals are split because a hex escape takes in every hex digit after it: E, F, 2 and 0
// would otherwise join \x1B. The report stream and the renderers must use this same set, as the
// sections embed its bold codes.
const kv::print::Codes kCodes{"\x0F", "\x12", "\x1B" "E", "\x1B" "F", "\x1B" "2", "\x1B" "0"};

class Collect : public kv::base::Output {
 public:
  explicit Collect(std::string& to) : to_(to) {}
  bool write(std::string_view b) override {
    to_.append(b);
    return true;
  }
  bool close() override { return true; }

 private:
  std::string& to_;
};

struct Title {
  std::string title, category, artist, media = "CASSETTE", nr = "Dolby", length = "00:47:03", ref;
};

// The report's stream for n titles, made once per size.
const std::string& report_stream(int n, bool scripts) {
  static std::map<std::pair<int, bool>, std::string> made;
  auto& s = made[{n, scripts}];
  if (!s.empty()) return s;
  s.reserve(static_cast<std::size_t>(n) * 90);
  Title t;
  Section header, footer, category, artist, detail, total;
  header.blanks(14).bytes("Korven - Audio Collection Catalogue          ").bytes("\n\r").blanks(27)
      .bytes("Report by Categories\n\r").blanks(33).bytes("12/20/26\n\n\n\r").blanks(19)
      .bytes("Title                       Media     NR    Length   Ref.\n\r")
      .bytes("-------------------------------------------- ---------- ----- --------  ----\r\n\r");
  footer.bytes("\r\n\r\f\r");
  category.bytes("\n\r ").field(10, [] { return std::string(kCodes.bold_on); })
      .bytes("\rCategory:  ").field(20, [&t] { return t.category; }).bytes("\r\n\r");
  artist.bytes("\n\r ").field(10, [] { return std::string(kCodes.bold_off); })
      .bytes("\r  ").field(30, [&t] { return t.artist; }).bytes("\r\n\r");
  detail.blanks(4).field(40, [&t] { return t.title; }).blanks(1).field(10, [&t] { return t.media; })
      .blanks(1).field(5, [&t] { return t.nr; }).blanks(1).field(8, [&t] { return t.length; }).blanks(2)
      .field(4, [&t] { return t.ref; }).bytes("\r\n\r");
  total.bytes("\n\rTotal Number of Titles:  ").field(5, [n] { return std::to_string(n); }).bytes("\r\n\r");

  s = "\r";
  Report report(PageLayout{header, footer, 51}, std::make_unique<Collect>(s));
  report.open();
  const int categories = 20, per_artist = std::max(1, n / categories / 100);
  const char* latin[] = {"Blue", "Night", "Road", "Café", "Songs", "Live", "Över", "Dream", "Gold", "River"};
  const char* mixed[] = {"Blue", "夜の歌", "Road", "Café", "노래", "Live", "Över", "مرحبا", "Gold", "河流"};
  const char* const* words = scripts ? mixed : latin;
  for (int i = 0; i < n; ++i) {
    const int c = i * categories / n;
    const int a = i / per_artist;
    const bool new_category = i == 0 || (i - 1) * categories / n != c;
    const bool new_artist = new_category || (i - 1) / per_artist != a;
    t.category = "Category " + std::to_string(c);
    t.artist = "Artist " + std::to_string(a);
    t.title = std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i);
    t.ref = std::to_string(i % 10000);
    if (new_category) report.print(category);
    if (new_artist) report.print(artist);
    report.print(detail);
  }
  report.print(total);
  report.close();
  return s;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// A file that takes the output, as the report file or the printer pipe would.
struct Out {
  fs::path path = fs::temp_directory_path() / ("kv-print-bench-" + std::to_string(::getpid()));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ~Out() {
    if (f) std::fclose(f);
    fs::remove(path);
  }
  bool put(std::string_view b) { return std::fwrite(b.data(), 1, b.size(), f) == b.size(); }
  // fflush moves the stdio buffer to the kernel before fsync sends it to the disk; in the other
  // order the buffered tail would miss the sync.
  void done() {
    std::fflush(f);
    ::fsync(fileno(f));
  }
};

void render(benchmark::State& state, bool pdf, bool scripts = false) {
  const std::string& stream = report_stream(static_cast<int>(state.range(0)), scripts);
  const double pages = static_cast<double>(std::count(stream.begin(), stream.end(), '\f'));
  double rendered = 0, raw = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    {
      Out out;
      const auto t = std::chrono::steady_clock::now();
      std::string error;
      auto sink = [&](std::string_view b) {
        bytes += b.size();
        return out.put(b);
      };
      auto r = pdf ? kv::print::pdf_renderer(kCodes, {kv::print::Paper::A4}, sink, error)
                   : kv::print::text_renderer(kCodes, sink);
      if (!r) {
        state.SkipWithError(error.c_str());
        return;
      }
      for (std::size_t at = 0; at < stream.size(); at += 64 * 1024)
        r->write(std::string_view(stream).substr(at, 64 * 1024));
      r->finish();
      out.done();
      rendered += seconds_since(t);
    }
    {
      Out out;
      const auto t = std::chrono::steady_clock::now();
      for (std::size_t at = 0; at < stream.size(); at += 64 * 1024)
        out.put(std::string_view(stream).substr(at, 64 * 1024));
      out.done();
      raw += seconds_since(t);
    }
    state.SetIterationTime(rendered);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] = pages * n / rendered;
  state.counters["raw_pages_per_s"] = pages * n / raw;
  state.counters["ratio"] = rendered / raw;
  state.counters["out_MB"] = static_cast<double>(bytes) / n / 1e6;
}

void BM_RenderPdf(benchmark::State& state) { render(state, true); }
void BM_RenderText(benchmark::State& state) { render(state, false); }
void BM_RenderPdfScripts(benchmark::State& state) { render(state, true, true); }

BENCHMARK(BM_RenderPdf)->Arg(10000)->Arg(1000000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPdfScripts)->Arg(10000)->Arg(1000000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderText)->Arg(10000)->Arg(1000000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
