/*
 * Opens the catalogue's tables in the current directory, and gives readers a copy of them that no
 * write has torn. The copying takes no lock: it looks for journals, copies the record files,
 * compares them with the originals and starts over when something moved. A caller that only reads
 * goes through in_copy(), which chains a temporary directory, the snapshot and a change of working
 * directory around its function. Failures come back as message strings, with "" for success.
 */
#include "exchange/catalogue.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "data/errors.hpp"

namespace kv::exchange {

namespace fs = std::filesystem;

std::array<data::Table*, 9> data_files(data::Catalogue& cat) {
  return {&cat.titles.table(),  &cat.songs.table(),   &cat.artists.table(),
          &cat.categories.table(), &cat.media.table(), &cat.details.table(),
          &cat.song_details.table(), &cat.loans.table(), &cat.plans.table()};
}

// The list in created should arrive empty: on failure, all the tables in it have their files
// removed, not just those added here. Without it, files created before the failure stay on disk.
std::string open_data_files(data::Catalogue& cat, std::vector<data::Table*>* created) {
  if (std::string e = no_catalogue("."); !e.empty()) return e;
  for (data::Table* t : data_files(cat)) {
    data::Status s = t->open();
    // Both repairs overwrite s, so the check below judges the repair and not the first open.
    if (s.code() == data::KEY_FILE_MUST_BE_REBUILT) {
      s = t->build_keys();
    } else if (s.code() == data::FILE_NOT_FOUND) {
      s = t->create();
      if (s.ok() && created) created->push_back(t);
    }
    if (!s.ok()) {
      std::string message = "Cannot Open " + t->layout().file + " - Error: " + s.text();
      if (s.code() == data::ACCESS_DENIED) {
        message += " (korven has the catalogue open, or the folder cannot be written)";
      }
      close_data_files(cat);
      if (created) {
        remove_created(*created);
        created->clear();
      }
      return message;
    }
  }
  return "";
}

void close_data_files(data::Catalogue& cat) {
  for (data::Table* t : data_files(cat)) {
    if (t->is_open()) (void)t->close();  // read or rolled back: nothing left to commit
  }
}

// The paths are taken from the current directory, so this must run in the directory where the
// files were created.
void remove_created(const std::vector<data::Table*>& created) {
  for (data::Table* t : created) {
    if (t->is_open()) (void)t->close();
    std::error_code ec;
    fs::remove(t->layout().path(), ec);
  }
}

// ---------------------------------------------------------------- snapshot

namespace {

// snapshot() copies nothing but these names and skips those that do not exist; a new record file
// must be added here to reach the copy.
const std::array<const char*, 11> kRecordFiles = {
    "KVTITLE.DAT", "KVCUT.DAT",    "KVART.DAT",  "KVCAT.DAT", "KVMEDIA.DAT",
    "KVDEF.DAT",   "KVDETAIL.DAT", "KVCUTDET.DAT", "KVLOAN.DAT", "KVPLAN.DAT",
    "KVSCAN.DAT"};  // what korven-import --scan remembers of a music folder

// A rollback journal that holds a transaction: a write is under way (or was cut short).
bool journal_live(const fs::path& p) {
  static constexpr unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  unsigned char head[8] = {};
  // A journal shorter than eight bytes, or with another beginning, does not count, so an emptied
  // one left on disk does not hold up the copy.
  in.read(reinterpret_cast<char*>(head), sizeof head);
  return in.gcount() == sizeof head && std::equal(head, head + 8, kMagic);
}

bool writing(const fs::path& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find("-mj") != std::string::npos) return true;  // a commit over several files
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "-journal") == 0 &&
        journal_live(entry.path())) {
      return true;
    }
  }
  return false;
}

// Whether another process holds the catalogue: korven and korven-import keep locks on its
// anchor while they have it open. (This process holds none of it here: a descriptor it
// closed would drop them.)
bool held(const fs::path& dir) {
  const int fd = ::open((dir / "KORVEN.LCK").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct flock probe {};
  // Asking about a write lock makes shared locks count as conflicts too. F_GETLK only asks and
  // takes nothing; it sets l_type to F_UNLCK when the lock could be had.
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

bool copy_bytes(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  out << in.rdbuf();
  return static_cast<bool>(out) && !in.bad();
}

bool same_bytes(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  if (!x || !y) return false;
  std::string bx(1 << 20, '\0'), by(1 << 20, '\0');
  for (;;) {
    x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
    y.read(by.data(), static_cast<std::streamsize>(by.size()));
    const auto n = x.gcount();
    if (n != y.gcount()) return false;
    // The end shows as an empty read: a file of 1.5 MiB gives 1 MiB, then 0.5 MiB, then 0. An
    // empty read without end of file is a read error and counts as a difference.
    if (n == 0) return x.eof() && y.eof();
    if (std::char_traits<char>::compare(bx.data(), by.data(), static_cast<std::size_t>(n)) != 0)
      return false;
  }
}

}  // namespace

std::string snapshot(const fs::path& from, const fs::path& to, const Patience& patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + patience.wait;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) {
      // Attempts 1 to 9 pause 5 ms each, 45 ms together, and later ones 25 ms. A pause that would
      // overrun the limit is not begun, so a wait of 0 allows just the first attempt.
      const auto pause = std::chrono::milliseconds(attempt < 10 ? 5 : 25);
      if (Clock::now() + pause > give_up) return writing(from) && !held(from) ? kLeftJournal : kAlwaysWritten;
      std::this_thread::sleep_for(pause);
    }
    if (writing(from)) continue;
    bool copied = true;
    std::vector<const char*> present;
    for (const char* name : kRecordFiles) {
      std::error_code ec;
      if (!fs::exists(from / name, ec)) continue;
      present.push_back(name);
      if (!copy_bytes(from / name, to / name)) {
        copied = false;
        break;
      }
    }
    if (!copied) return "cannot copy the catalogue in " + from.string() + " to read it";
    if (patience.between_reads) patience.between_reads();
    bool held = !writing(from);
    // Comparing starts only after all files are copied: if a commit falls between copying two
    // files, the first one's second read shows the change.
    for (const char* name : present) {
      if (!held) break;
      held = same_bytes(from / name, to / name);
    }
    if (held && !writing(from)) return "";
  }
}

std::string no_catalogue(const fs::path& dir) {
  std::error_code ec;
  if (fs::exists(dir / data::SettingsRecord::layout().path(), ec)) return "";
  return "no catalogue in " + dir.string() +
         ": KVDEF.DAT is missing (korven-init prepares a catalogue folder)";
}

std::string in_copy(const fs::path& dir, const std::function<void()>& f, const Patience& patience) {
  TempDir copy;
  if (!copy.ok()) return "cannot make a folder for a copy of the catalogue";
  if (std::string e = snapshot(dir, copy.path(), patience); !e.empty()) return e;
  // Declared after copy and so destroyed before it: the process leaves the directory before it is
  // deleted, even when f throws. The working directory belongs to the whole process, so other
  // threads see the change too.
  InDirectory there(copy.path());
  if (!there.ok()) return "cannot enter the copy of the catalogue";
  f();
  return "";
}

// ---------------------------------------------------------------- directories

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korven-XXXXXX";
  // mkdtemp() replaces the X's in pattern itself; on failure path_ stays empty, which ok()
  // reports.
  if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

InDirectory::InDirectory(const fs::path& dir) {
  std::error_code ec;
  home_ = fs::current_path(ec);
  // Without a known way back it does not move at all; ok_ stays false and the destructor does
  // nothing.
  if (ec) return;
  fs::current_path(dir, ec);
  ok_ = !ec;
}

InDirectory::~InDirectory() {
  std::error_code ec;
  if (ok_) fs::current_path(home_, ec);
}

}  // namespace kv::exchange
