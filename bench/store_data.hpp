// Generated catalogues for the record store benchmarks: one temporary directory per
// size, made once per run (in batches inside stream/flush) and removed at exit.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/file.hpp"
#include "data/records.hpp"
#include "data/schema.hpp"

namespace kvbench {

namespace fs = std::filesystem;
using namespace kv::data;

// Titles in the generated catalogues: a few words from a vocabulary with accented
// words, so values repeat in small groups, plus one group of many equal titles.
inline constexpr const char* kGroupTitle = "Greatest Hits";
inline constexpr const char* kGroupArtist = "Various Artists";
inline int group_size(int n) {
  return n >= 100000 ? 10000 : n / 10;
}

struct Sample {
  std::string title, category, artist;
  int32_t recno;
};

struct Catalogue {
  int titles = 0;
  int songs = 0;
  fs::path dir;
  bool temporary = false;       // removed at exit
  std::vector<Sample> samples;  // random existing titles
  std::vector<int32_t> group;   // record numbers of the group of equal titles
};

// Changes the current directory into a catalogue's and back.
class InDir {
 public:
  explicit InDir(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
  ~InDir() { fs::current_path(old_); }

 private:
  fs::path old_;
};

const Catalogue& catalogue(int titles, int songs = 0);

// A plain SQLite connection on a record file, set up like the store's (exclusive lock).
struct Raw {
  sqlite3* db = nullptr;
  explicit Raw(const char* path) {
    sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    detail::register_key_function(db);  // the key indexes are built on kv_key()
  }
  ~Raw() { sqlite3_close(db); }
  sqlite3_stmt* prepare(const std::string& sql) const {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return s;
  }
};

// Reads every column of the current row into reused values, as a caller would.
struct RawRow {
  std::vector<std::string> text;
  std::vector<long long> num;
};
inline void read_all(sqlite3_stmt* s, RawRow& out) {
  auto n = static_cast<std::size_t>(sqlite3_column_count(s));
  out.text.resize(n);
  out.num.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    int c = static_cast<int>(i);
    if (sqlite3_column_type(s, c) == SQLITE_INTEGER) {
      out.num[i] = sqlite3_column_int64(s, c);
    } else {
      const void* p = sqlite3_column_blob(s, c);
      out.text[i].assign(static_cast<const char*>(p ? p : ""),
                         static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
    }
  }
}

// The select list of TitleRecord's records table: the record number and the fields.
std::string title_columns();

// The schema a record file is attached as on the store's connection ("kv1", ...).
std::string schema_of(sqlite3* db, const std::string& file);
// The connection of the current directory's store (while a file of it is open): the
// store of the files made without a store (BoundFile).
sqlite3* store_db();
// The connection of a catalogue's own store (data::Catalogue::store()), which is not the
// current directory's even in the same directory.
sqlite3* store_db(const Store& store);

// Times the store's operation and the raw statement's side by side, interleaved in
// the same iterations, and reports store_ns, raw_ns and their ratio as counters.
class SideBySide {
 public:
  template <class F>
  void store(F&& f) {
    auto t = std::chrono::steady_clock::now();
    f();
    store_ +=
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
  }
  template <class F>
  void raw(F&& f) {
    auto t = std::chrono::steady_clock::now();
    f();
    raw_ += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count();
  }
  void report(benchmark::State& state, double per = 1) {
    double n = static_cast<double>(state.iterations()) * per;
    state.counters["store_ns"] = store_ / n;
    state.counters["raw_ns"] = raw_ / n;
    state.counters["ratio"] = raw_ > 0 ? store_ / raw_ : 0;
  }

 private:
  double store_ = 0, raw_ = 0;
};

}  // namespace kvbench
