// The folded keys: computing one beside the cheapest folding there is (small ASCII
// letters, the same bytes), and rebuilding every key of a catalogue's titles, as the
// first start after a change of the folding rule does, beside raw SQLite building the
// same table and indexes from key values already folded.
#include <benchmark/benchmark.h>

#include "support/bound_file.hpp"
#include "data/schema.hpp"
#include "store_data.hpp"

namespace kvbench {

using kv::test::BoundFile;
namespace {

// Titles of three kinds: plain ASCII, Latin with accents, other scripts.
const std::vector<std::string>& texts(int kind) {
  static const std::vector<std::string> kinds[] = {
      {"Abbey Road", "Kind of Blue", "The Dark Side of the Moon", "Greatest Hits", "Rumours"},
      {"Café Society", "Élégie Étude", "Łódź Nights", "Straße der Lieder", "Noël à Paris"},
      {"Кино Группа крови", "Ωmega Ελλάδα", "中島みゆき 時代", "한국 노래", "ﾀﾞﾝｽ Ｍｕｓｉｃ"},
  };
  return kinds[kind];
}

std::string ascii_lower(const std::string& s, std::size_t width) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

void FoldKey(benchmark::State& state) {
  const auto& t = texts(static_cast<int>(state.range(0)));
  SideBySide sb;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& s = t[i++ % t.size()];
    sb.store([&] { benchmark::DoNotOptimize(detail::key_text(s, 40)); });
    sb.raw([&] { benchmark::DoNotOptimize(ascii_lower(s, 40)); });
  }
  sb.report(state);
  state.SetLabel(state.range(0) == 0 ? "ascii" : state.range(0) == 1 ? "latin accents" : "scripts");
}

// Every key of the 100,000 titles folded again and their six indexes built.
void RebuildTitleKeys(benchmark::State& state) {
  InDir in(catalogue(100000, 1000000).dir);
  SideBySide sb;
  for (auto _ : state) {
    sb.store([&] {
      TitleRecord tit;
      BoundFile<TitleRecord> f(tit);
      f.open();
      f.build_keys();
      if (f.error_code() != 0) state.SkipWithError("build_keys failed");
      f.close();
    });
    sb.raw([&] {
      Raw r("KVTITLE.DAT");
      std::string sql = "BEGIN; CREATE TABLE copy AS SELECT * FROM records;";
      const char* keys[] = {"kv_key(\"TITLE\")",    "kv_key(\"ARTIST\")",
                            "\"TITLE_NO\"",           "kv_key(\"CATEGORY\"), kv_key(\"ARTIST\")",
                            "kv_key(\"MEDIA\"), kv_key(\"ARTIST\")", "kv_key(\"REF_NO\"), kv_key(\"TITLE\")"};
      for (int k = 0; k < 6; ++k)
        sql += "CREATE INDEX copy_" + std::to_string(k) + " ON copy (" + keys[k] + ");";
      sql += "DROP TABLE copy; COMMIT;";
      if (sqlite3_exec(r.db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(r.db));
    });
  }
  sb.report(state);
}

BENCHMARK(FoldKey)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(RebuildTitleKeys)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvbench
