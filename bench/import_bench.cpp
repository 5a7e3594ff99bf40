// korven-import of 1,000,000 songs (the demo's Chinook tracks, repeated under new album
// numbers and titles), beside the cheapest way to put the same rows into the same files:
// one raw SQLite transaction of prepared inserts with every value computed beforehand.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/csv.hpp"
#include "data/catalogue.hpp"
#include "data/records.hpp"
#include "data/schema.hpp"
#include "exchange/catalogue.hpp"
#include "exchange/import.hpp"

namespace {

namespace fs = std::filesystem;
using namespace kv::data;
using kv::exchange::InDirectory;

constexpr long kSongs = 1000000;

struct Scratch {
  fs::path dir;
  Scratch() {
    char name[] = "/tmp/korven-import-bench-XXXXXX";
    dir = ::mkdtemp(name);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// The track list repeated until it holds kSongs songs: copy k has album numbers
// k * 1000 + n and titles ending in " #k", so every title is new to the catalogue.
const std::string& big_csv() {
  static const std::string path = [] {
    std::ifstream in(std::string(KORVEN_SOURCE_DIR) + "/share/chinook-tracks.csv", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    kv::base::CsvReader r(text);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> f;
    r.next(f);
    const std::vector<std::string> header = f;
    while (r.next(f)) rows.push_back(f);
    auto quoted = [](const std::string& s) {
      if (s.find_first_of(",\"\n") == std::string::npos) return s;
      std::string q = "\"";
      for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
      return q + "\"";
    };
    const std::string p = (scratch().dir / "tracks-1m.csv").string();
    std::ofstream out(p, std::ios::binary);
    for (std::size_t i = 0; i < header.size(); ++i) out << (i ? "," : "") << header[i];
    out << "\n";
    long written = 0;
    for (int copy = 1; written < kSongs; ++copy) {
      for (const auto& row : rows) {
        if (written == kSongs) break;
        out << copy * 1000 + std::stol(row[0]) << "," << quoted(row[1] + " #" + std::to_string(copy));
        for (std::size_t i = 2; i < row.size(); ++i) out << "," << quoted(row[i]);
        out << "\n";
        ++written;
      }
    }
    return p;
  }();
  return path;
}

fs::path fresh_catalogue(const std::string& name) {
  const fs::path d = scratch().dir / name;
  std::error_code ec;
  fs::remove_all(d, ec);
  fs::create_directories(d);
  InDirectory there(d);
  kv::data::Store store("");
  kv::data::File<kv::data::SettingsRecord> settings(store);
  if (!settings.create().ok() || !settings.add(kv::data::SettingsRecord{}).ok() ||
      !settings.close().ok())
    throw std::runtime_error("cannot make " + (d / "KVDEF.DAT").string());
  return d;
}

// ---------------------------------------------------------------- the raw insert

// A record as the store lays it out: its field values (SQLite computes its index entries).
struct RawRecord {
  std::vector<Value> values;
  std::string kinds;  // per value: 't' text, 'n' number
};

bool is_text(const Column& c) { return c.kind == Kind::Text || c.kind == Kind::Memo; }

RawRecord raw_record(const Layout& l, const Row& fields) {
  RawRecord r;
  r.values = fields;
  for (const auto& c : l.columns) r.kinds += is_text(c) ? 't' : 'n';
  return r;
}

std::string insert_sql(const std::string& schema, const Layout& l) {
  std::string cols, params;
  int n = 0;
  auto add = [&](const std::string& c) {
    cols += (n ? ", " : "") + c;
    params += (n ? ", ?" : "?") + std::to_string(n + 1);
    ++n;
  };
  for (const auto& c : l.columns) add("\"" + c.name + "\"");
  return "INSERT INTO " + schema + ".records (" + cols + ") VALUES (" + params + ")";
}

struct Prepared {
  std::vector<RawRecord> titles, songs, artists, categories;
};

// The rows the import stores, computed from the file the way the import computes them.
const Prepared& prepared() {
  static const Prepared p = [] {
    Prepared out;
    std::ifstream in(big_csv(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    kv::base::CsvReader r(text);
    std::vector<std::string> f;
    r.next(f);
    std::map<std::string, int> artists, categories;
    long current = -1;
    long long total = 0;
    auto text_value = [](const std::string& s, int width) {
      Value v;
      v.text = std::string(trim_right(cut(s, static_cast<std::size_t>(width))));
      return v;
    };
    auto num = [](long long n) {
      Value v;
      v.num = n;
      return v;
    };
    auto close_title = [&] {
      if (!out.titles.empty()) out.titles.back().values[7].num = total + 1;  // TOTAL_LENGTH
      total = 0;
    };
    while (r.next(f)) {
      const long album = std::stol(f[0]);
      if (album != current) {
        close_title();
        current = album;
        Row t = {text_value(f[1], 40), num(album),         text_value(f[2], 30),
                 text_value(f[3], 20), text_value("", 10), text_value("", 10),
                 text_value("None", 5), num(0),            num(0),
                 text_value("", 4),    text_value("", 72)};
        out.titles.push_back(raw_record(TitleRecord::layout(), t));
        artists.emplace(t[2].text, 0);
        categories.emplace(t[3].text, 0);
      }
      const long ms = std::stol(f[7]);
      const long s = (ms + 500) / 1000;
      const long length = s / 60 * 100 + s % 60;
      total += (length / 100 * 60 + length % 100) * 100LL;
      Row c = {num(album), num(std::stol(f[4])), text_value(f[5], 40), text_value(f[6], 30),
               num(length), num(0)};
      out.songs.push_back(raw_record(CutRecord::layout(), c));
    }
    close_title();
    for (const auto& [a, _] : artists) out.artists.push_back(raw_record(ArtistRecord::layout(), {text_value(a, 30)}));
    for (const auto& [c, _] : categories) out.categories.push_back(raw_record(CategoryRecord::layout(), {text_value(c, 20)}));
    return out;
  }();
  return p;
}

void bind_and_step(sqlite3_stmt* s, const RawRecord& r) {
  for (std::size_t i = 0; i < r.values.size(); ++i) {
    const Value& v = r.values[i];
    const int at = static_cast<int>(i) + 1;
    const int size = static_cast<int>(v.text.size());
    switch (r.kinds[i]) {
      case 't':
        sqlite3_bind_text(s, at, v.text.data(), size, SQLITE_STATIC);
        break;
      default:
        sqlite3_bind_int64(s, at, v.num);
    }
  }
  sqlite3_step(s);
  sqlite3_reset(s);
}

// Inserts the prepared rows into the five files of a catalogue in one transaction, on a
// connection set up as the store's (exclusive locking, rollback journal, full sync).
// deferred: the keys the import defers are dropped first and built again at the end, as
// the import does; otherwise every index is kept up to date row by row.
double raw_insert(const fs::path& d, bool deferred) {
  {
    InDirectory there(d);
    kv::data::Catalogue cat;
    for (Table* t : kv::exchange::data_files(cat)) {
      if (!t->create().ok() || !t->close().ok())
        throw std::runtime_error("cannot make " + t->layout().path());
    }
  }
  InDirectory there(d);
  const Prepared& p = prepared();
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2("KORVEN.LCK", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  kv::data::detail::register_key_function(db);  // the key indexes are built on kv_key()
  sqlite3_exec(db,
               "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
               "ATTACH 'KVTITLE.DAT' AS t; ATTACH 'KVCUT.DAT' AS c; ATTACH 'KVART.DAT' AS a;"
               "ATTACH 'KVCAT.DAT' AS g;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA t.cache_size=-65536; PRAGMA c.cache_size=-65536; BEGIN", nullptr, nullptr,
               nullptr);
  auto run = [&](const char* schema, const Layout& l, const std::vector<RawRecord>& rows) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, insert_sql(schema, l).c_str(), -1, &s, nullptr);
    for (const auto& r : rows) bind_and_step(s, r);
    sqlite3_finalize(s);
  };
  if (deferred) {
    sqlite3_exec(db, "DROP INDEX c.CUT_KEY; DROP INDEX t.ARTIST_KEY; DROP INDEX t.CAT_KEY; "
                     "DROP INDEX t.MEDIA_KEY; DROP INDEX t.REF_NO_KEY", nullptr, nullptr, nullptr);
  }
  run("t", TitleRecord::layout(), p.titles);
  run("c", CutRecord::layout(), p.songs);
  run("a", ArtistRecord::layout(), p.artists);
  run("g", CategoryRecord::layout(), p.categories);
  if (deferred) {
    using kv::data::detail::index_tail;
    const Layout& tl = TitleRecord::layout();
    const std::string sql = "CREATE INDEX c." + index_tail(CutRecord::layout(), CutRecord::CUT_KEY.index) +
                            "; CREATE INDEX t." + index_tail(tl, TitleRecord::ARTIST_KEY.index) +
                            "; CREATE INDEX t." + index_tail(tl, TitleRecord::CAT_KEY.index) +
                            "; CREATE INDEX t." + index_tail(tl, TitleRecord::MEDIA_KEY.index) +
                            "; CREATE INDEX t." + index_tail(tl, TitleRecord::REF_NO_KEY.index);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double import(const fs::path& d) {
  const auto start = std::chrono::steady_clock::now();
  const auto r = kv::exchange::import_files(d, {big_csv()}, {});
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!r.ok || r.summary.songs != kSongs) {
    std::fprintf(stderr, "import failed: %s (%ld songs)\n", r.error.c_str(), r.summary.songs);
    std::exit(1);
  }
  return s;
}

// The import and the two raw inserts in the same iterations: songs per second of each,
// and the import's time over each raw time as the ratios.
void ImportOneMillionSongs(benchmark::State& state) {
  prepared();  // the file and the raw rows are made before any timing
  double import_s = 0, raw_s = 0, deferred_s = 0;
  for (auto _ : state) {
    import_s += import(fresh_catalogue("import"));
    raw_s += raw_insert(fresh_catalogue("raw"), false);
    deferred_s += raw_insert(fresh_catalogue("raw-deferred"), true);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["import_songs_per_s"] = kSongs * n / import_s;
  state.counters["raw_songs_per_s"] = kSongs * n / raw_s;
  state.counters["raw_deferred_songs_per_s"] = kSongs * n / deferred_s;
  state.counters["ratio_to_raw"] = import_s / raw_s;
  state.counters["ratio_to_raw_deferred"] = import_s / deferred_s;
}

BENCHMARK(ImportOneMillionSongs)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
