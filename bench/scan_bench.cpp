// korven-import --scan over generated music folders (tiny MP3 and FLAC files, tagged
// through TagLib), beside the floor: a plain TagLib loop over the same files reading the
// same tags and audio properties. Three figures:
//   - a first scan of 10,000 files into an empty catalogue, warm: files per second and the
//     ratio to the floor in the same run;
//   - a rescan of the unchanged folder (it reads no tags): files per second;
//   - the peak resident memory of a scan of 100,000 files, in a process of its own (a fork
//     that reads its VmHWM from /proc/self/status at its end).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <fstream>
#include <string>

#include "data/catalogue.hpp"
#include "exchange/catalogue.hpp"
#include "exchange/scan.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Scratch {
  fs::path dir;
  Scratch() {
    char name[] = "/tmp/korven-scan-bench-XXXXXX";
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

// A few frames of silence in each format, made once.
fs::path silence(const char* ext) {
  const fs::path wav = scratch().dir / "silence.wav";
  const fs::path out = scratch().dir / (std::string("silence.") + ext);
  if (fs::exists(out)) return out;
  std::string command = "sox -q -n -r 8000 -c 1 -b 16 " + wav.string() + " trim 0 0.05 && ";
  command += std::string(ext) == "mp3" ? "lame --quiet " + wav.string() + " " + out.string()
                                       : "flac -s -f --no-padding -o " + out.string() + " " + wav.string();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("sox, flac and lame are needed");
  return out;
}

TagLib::StringList one(const std::string& s) { return TagLib::StringList(TagLib::String(s, TagLib::String::UTF8)); }

// n files, ten to an album, an artist to every ten albums, MP3 and FLAC in turn.
const fs::path& library(long n) {
  static std::map<long, fs::path> made;
  if (auto it = made.find(n); it != made.end()) return it->second;
  const fs::path root = scratch().dir / ("music-" + std::to_string(n));
  for (long i = 0; i < n; ++i) {
    const long album = i / 10, artist = album / 10;
    const char* ext = album % 2 ? "mp3" : "flac";
    char rel[128];
    std::snprintf(rel, sizeof rel, "Artist %04ld/Album %06ld/%02ld Song.%s", artist, album, i % 10 + 1, ext);
    const fs::path p = root / rel;
    fs::create_directories(p.parent_path());
    fs::copy_file(silence(ext), p, fs::copy_options::overwrite_existing);
    TagLib::FileRef f(p.c_str(), false);
    TagLib::PropertyMap m;
    m.insert("TITLE", one("Song " + std::to_string(i % 10 + 1) + " of album " + std::to_string(album)));
    m.insert("ARTIST", one("Artist " + std::to_string(artist)));
    m.insert("ALBUM", one("Album " + std::to_string(album)));
    m.insert("TRACKNUMBER", one(std::to_string(i % 10 + 1)));
    m.insert("DATE", one(std::to_string(1950 + album % 70)));
    m.insert("GENRE", one(album % 3 ? "Rock" : "Jazz"));
    m.insert("COMPOSER", one("Composer " + std::to_string(i % 7)));
    f.file()->setProperties(m);
    f.save();
  }
  return made.emplace(n, root).first->second;
}

// A new catalogue folder with KVDEF.DAT, as korven-init leaves it.
fs::path new_catalogue(const std::string& name) {
  const fs::path d = scratch().dir / name;
  std::error_code ec;
  fs::remove_all(d, ec);
  fs::create_directories(d);
  kv::exchange::InDirectory there(d);
  kv::data::Catalogue cat;
  kv::data::SettingsRecord s;
  s.HEADING = "Bench";
  if (!cat.settings_file.create().ok() || !cat.settings_file.add(s).ok())
    throw std::runtime_error("no catalogue");
  (void)cat.close();
  // The data files, as korven makes them when it first opens the catalogue: the scan's
  // time is its own work, not the files' creation.
  if (!kv::exchange::open_data_files(cat).empty()) throw std::runtime_error("no data files");
  kv::exchange::close_data_files(cat);
  return d;
}

// The floor: every file's tags and audio properties, read as plainly as TagLib allows.
long taglib_loop(const fs::path& root) {
  long n = 0, sum = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    TagLib::FileRef f(e.path().c_str(), true, TagLib::AudioProperties::Fast);
    if (f.isNull() || !f.audioProperties()) continue;
    const TagLib::PropertyMap m = f.file()->properties();
    for (const char* k : {"TITLE", "ARTIST", "ALBUMARTIST", "ALBUM", "COMPOSER", "GENRE", "DATE",
                          "TRACKNUMBER", "DISCNUMBER", "COMPILATION"}) {
      const auto it = m.find(k);
      if (it != m.end() && !it->second.isEmpty()) sum += static_cast<long>(it->second.front().to8Bit(true).size());
    }
    sum += f.audioProperties()->lengthInMilliseconds();
    ++n;
  }
  benchmark::DoNotOptimize(sum);
  return n;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void BM_ScanTenThousandFiles(benchmark::State& state) {
  const fs::path& music = library(10000);
  taglib_loop(music);  // warm
  double scan_s = 0, floor_s = 0;
  long files = 0;
  for (auto _ : state) {
    const fs::path cat = new_catalogue("scan");
    auto t = Clock::now();
    const auto r = kv::exchange::scan_folder(cat, music, {});
    const double s = seconds_since(t);
    if (!r.ok || r.summary.files_added != 10000) {
      state.SkipWithError(("the scan failed: " + r.error).c_str());
      break;
    }
    t = Clock::now();
    files = taglib_loop(music);
    floor_s += seconds_since(t);
    scan_s += s;
    state.SetIterationTime(s);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["files_per_s"] = scan_s > 0 ? 10000 * n / scan_s : 0;
  state.counters["floor_files_per_s"] = floor_s > 0 ? static_cast<double>(files) * n / floor_s : 0;
  state.counters["ratio"] = floor_s > 0 ? scan_s / floor_s : 0;
}

void BM_RescanUnchangedTenThousandFiles(benchmark::State& state) {
  const fs::path& music = library(10000);
  const fs::path cat = new_catalogue("rescan");
  if (!kv::exchange::scan_folder(cat, music, {}).ok) {
    state.SkipWithError("the first scan failed");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    const auto r = kv::exchange::scan_folder(cat, music, {});
    const double s = seconds_since(t);
    if (!r.ok || r.summary.files_unchanged != 10000) {
      state.SkipWithError("the rescan read files again");
      break;
    }
    total += s;
    state.SetIterationTime(s);
  }
  state.counters["files_per_s"] = total > 0 ? 10000 * static_cast<double>(state.iterations()) / total : 0;
}

long vmhwm_kb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

void BM_ScanMemoryHundredThousandFiles(benchmark::State& state) {
  const fs::path& music = library(100000);
  for (auto _ : state) {
    const fs::path cat = new_catalogue("memory");
    int fds[2];
    if (::pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const auto t = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      kv::exchange::ScanOptions o;
      long notices = 0;
      o.notice = [&](const std::string&) { ++notices; };
      const auto r = kv::exchange::scan_folder(cat, music, o);
      const long figures[3] = {r.ok ? 1L : 0L, vmhwm_kb(), r.summary.files_added};
      (void)!::write(fds[1], figures, sizeof figures);
      ::_exit(0);
    }
    ::close(fds[1]);
    long figures[3] = {0, 0, 0};
    const bool read = ::read(fds[0], figures, sizeof figures) == sizeof figures;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    const double s = seconds_since(t);
    if (!read || figures[0] != 1 || figures[2] != 100000) {
      state.SkipWithError("the scan of 100,000 files failed");
      break;
    }
    state.SetIterationTime(s);
    state.counters["VmHWM_kB"] = static_cast<double>(figures[1]);
    state.counters["files_per_s"] = 100000 / s;
  }
}

}  // namespace

BENCHMARK(BM_ScanTenThousandFiles)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescanUnchangedTenThousandFiles)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanMemoryHundredThousandFiles)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
