/*
 * Walks a music folder, reads the tags of new or changed files and writes them into the catalogue
 * as titles and songs, in one atomic unit. scan_folder settles the options, takes the lock or has
 * a private copy made, and calls run, which opens the tables and starts a Scan. During the walk a
 * file read goes into a Spill and only its place is kept under its group. After the walk
 * ScanWriter gets the groups one by one, then the titles that lost a file. The unit is committed
 * only when no error was reported.
 */
#include "exchange/scan.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "base/fold.hpp"
#include "base/options.hpp"
#include "data/errors.hpp"
#include "exchange/catalogue.hpp"
#include "exchange/import_lock.hpp"
#include "exchange/importer.hpp"
#include "exchange/scan_walk.hpp"
#include "exchange/scan_writer.hpp"
#include "exchange/text_rules.hpp"

namespace kv::exchange {

namespace fs = std::filesystem;
using namespace data;

namespace {

// The files read now wait until the walk is over, so that a title's files may lie anywhere:
// the first few megabytes in memory, the rest in a temporary file, so that memory holds
// only their places whatever the folder's size.
class Spill {
 public:
  explicit Spill(std::size_t memory) : memory_limit_(memory) {}
  ~Spill() {
    if (file_) std::fclose(file_);
  }
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  // Where m now is; throws StoreError when the disk refuses it.
  long put(const Member& m) {
    // A place counts through the file and then the memory: with 100 bytes on file and 40 in memory
    // the record's place is 140. It stays right after a spill, since memory is appended to the
    // file unchanged.
    const long at = on_file_ + static_cast<long>(memory_.size());
    const std::size_t start = memory_.size();
    memory_.append(sizeof(long long), '\0');  // the record's length, once known
    // The fields have no names in the record, so get must read them in exactly this order.
    text(m.path), text(m.stamp), number(m.recno), number(m.disc), number(m.track);
    text(m.album), text(m.title_artist);
    const FileTags& t = m.tags;
    number(t.tagged), text(t.title), text(t.artist), text(t.album_artist), text(t.album);
    text(t.composer), text(t.genre), number(t.compilation), number(t.year), number(t.track);
    number(t.disc), number(t.discs), number(t.seconds), text(t.format);
    // The length leaves out its own bytes. It serves records read from the file, where get must
    // know how much to fetch.
    const auto length = static_cast<long long>(memory_.size() - start - sizeof(long long));
    std::memcpy(memory_.data() + start, &length, sizeof length);
    if (memory_.size() >= memory_limit_) spill();
    return at;
  }

  Member get(long at) {
    std::string_view record;
    if (at >= on_file_) {
      // This view runs on to the end of memory, past the record; the lengths of the texts inside
      // tell the reader where to stop.
      record = std::string_view(memory_).substr(static_cast<std::size_t>(at - on_file_));
    } else {
      long long length = 0;
      // The seek is needed even for neighbouring records, because the same stream is also written
      // to. A length below 0 or above 64 MiB counts as a failed read, before any memory is taken
      // for it.
      if (std::fseek(file_, at, SEEK_SET) != 0 || std::fread(&length, sizeof length, 1, file_) != 1 ||
          length < 0 || length > (1LL << 26))
        throw StoreError("cannot read back the temporary file of the files read");
      read_.resize(static_cast<std::size_t>(length) + sizeof length);
      std::memcpy(read_.data(), &length, sizeof length);
      if (std::fread(read_.data() + sizeof length, 1, static_cast<std::size_t>(length), file_) !=
          static_cast<std::size_t>(length))
        throw StoreError("cannot read back the temporary file of the files read");
      record = read_;
    }
    record.remove_prefix(sizeof(long long));
    Member m;
    Reader r{record};
    r.text(m.path), r.text(m.stamp), r.number(m.recno), r.number(m.disc), r.number(m.track);
    r.text(m.album), r.text(m.title_artist);
    FileTags& t = m.tags;
    r.number(t.tagged), r.text(t.title), r.text(t.artist), r.text(t.album_artist), r.text(t.album);
    r.text(t.composer), r.text(t.genre), r.number(t.compilation), r.number(t.year), r.number(t.track);
    r.number(t.disc), r.number(t.discs), r.number(t.seconds), r.text(t.format);
    return m;
  }

 private:
  struct Reader {
    std::string_view rest;
    template <class N>
    void number(N& n) {
      long long v = 0;
      // With too few bytes left the number is 0 and the rest is used up, so a short record gives
      // blank fields and no read past its end.
      if (rest.size() >= sizeof v) std::memcpy(&v, rest.data(), sizeof v);
      rest.remove_prefix(std::min(rest.size(), sizeof v));
      n = static_cast<N>(v);
    }
    void text(std::string& s) {
      long long n = 0;
      number(n);
      const std::size_t size = std::min(rest.size(), static_cast<std::size_t>(std::max(0LL, n)));
      s.assign(rest.substr(0, size));
      rest.remove_prefix(size);
    }
  };

  void number(long long n) { memory_.append(reinterpret_cast<const char*>(&n), sizeof n); }
  void text(const std::string& s) {
    number(static_cast<long long>(s.size()));
    memory_ += s;
  }
  void spill() {
    if (!file_) file_ = std::tmpfile();
    // Seeks to the end first, because get may have left the stream in the middle of the file.
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0 ||
        std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size())
      throw StoreError("cannot keep the files read in a temporary file (" +
                       std::string(std::strerror(errno)) + ")");
    // Moved on only after the whole write succeeded; from here on get looks for these records in
    // the file.
    on_file_ += static_cast<long>(memory_.size());
    memory_.clear();
  }

  std::size_t memory_limit_;
  std::FILE* file_ = nullptr;
  long on_file_ = 0;    // bytes of records in the file; those after them are in memory
  std::string memory_;
  std::string read_;    // a record read back from the file
};

// Size, then modification time as seconds and nanoseconds: 1000 bytes changed at 5 s and 7 ns give
// "1000 5.7". The nanoseconds are not padded, so the text is good for comparing for equality, not
// for sorting.
std::string stamp_of(const struct stat& st) {
  return std::to_string(static_cast<long long>(st.st_size)) + " " +
         std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
         std::to_string(static_cast<long long>(st.st_mtim.tv_nsec));
}

// The grouping key of a file's title: its artist and album as keys compare them.
std::string group_of(const Member& m, bool discs_apart) {
  // The line break keeps artist "AB" with album "C" apart from artist "A" with album "BC".
  std::string g = base::fold(trim_space(m.title_artist)) + "\n" + base::fold(trim_space(m.album));
  if (discs_apart) g += "\n" + std::to_string(m.disc);
  // Cut to the width of the GROUP field, so that the key used in memory is no longer than the one
  // a title's record can hold.
  return std::string(cut(g, static_cast<std::size_t>(decltype(ScanRecord::GROUP)::width)));
}

// Takes off the last extension only: "a.b.flac" gives "a.b". A name without a dot, or with its
// only dot in front, stays whole.
std::string stem_of(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

struct Album {
  std::vector<long> at;  // the places of its files in the spill
};

class Scan {
 public:
  // Keeps references to all four arguments, so they must outlive the scan. The writer is built
  // with report_ and must therefore stay declared after it.
  Scan(Catalogue& cat, File<ScanRecord>& scans, const ScanOptions& options, ScanResult& result)
      : scans_(scans),
        options_(options),
        result_(result),
        writer_(cat, scans, report_, result.summary, options) {}

  // Returns an empty string on success, otherwise the reason; a StoreError passes through to the
  // caller, which must hold the atomic unit. Meant for one call per object, since the counts and
  // groups are not reset.
  std::string run(const std::string& root) {
    writer_.begin();
    // An empty KVSCAN remembers no file, which spares a lookup for each file of the walk.
    first_scan_ = scans_.records() == 0;
    std::string why;
    const bool walked = walk_folder(
        root,
        {.file = [&](const std::string& p, const struct stat& st) { file(p, st); },
         .problem = [&](const std::string& p, const std::string& what) { problem(p, what); },
         .other = [&](const std::string&) { ++result_.summary.other_files; }},
        why);
    if (!walked) return shown_path(root) + ": " + why;
    // find_gone searches this list by halves and needs it sorted and complete, so it can only run
    // after the walk.
    std::sort(seen_.begin(), seen_.end());
    find_gone(root);
    for (const std::string& group : order_) {
      Album& a = albums_[group];
      std::vector<Member> fresh;
      fresh.reserve(a.at.size());
      // Only one group's files are brought back from the spill at a time, which keeps memory
      // bounded by the largest album.
      for (long at : a.at) fresh.push_back(spill_.get(at));
      // The title number album returns is taken out of touched_, so that the loop below does not
      // rebuild that title again.
      touched_.erase(writer_.album(group, std::move(fresh), changed_, gone_));
      progress();
    }
    // What is left are titles that lost a file to another group or to pruning and got no new files
    // in this scan.
    for (int32_t t : touched_) {
      writer_.rebuild(t, changed_, gone_);
      drain();
    }
    // The records of pruned files go last, after the titles were written with gone_ in hand. One
    // that can no longer be read is skipped; a failed removal stops the scan.
    for (int32_t r : gone_) {
      if (options_.prune && scans_.get(r, probe_).ok())
        if (const Status s = scans_.remove(r); !s.ok())
          throw StoreError("Deleting from KVSCAN - Error: " + s.text());
    }
    drain();
    return "";
  }

  // Hands on the notices found so far.
  void drain() {
    for (Notice& n : report_.notices) {
      std::string text = n.file + ": " + n.text;
      if (options_.notice) {
        options_.notice(text);
      } else {
        result_.notices.push_back(std::move(text));
      }
    }
    // Emptied so that no notice is handed on twice.
    report_.notices.clear();
  }

 private:
  // Reports a path that could not be used, from the walk or from file, and counts it as
  // unreadable; the scan goes on.
  void problem(const std::string& path, const std::string& what) {
    report_.file = shown_path(path);
    report_.note(Place{}, what);
    ++result_.summary.files_unreadable;
  }

  // Notices go out before the counts. The callback gets the path as a view of the caller's string,
  // so it must copy what it wants to keep.
  void progress(std::string_view path = {}) {
    drain();
    if (!options_.progress) return;
    ScanProgress p;
    p.path = path;
    p.files = files_;
    p.read = read_;
    p.titles = result_.summary.titles_added + result_.summary.titles_updated;
    p.songs = result_.summary.songs;
    options_.progress(p);
  }

  // The KVSCAN record of path, and its number; 0 when none.
  int32_t remembered(const std::string& encoded, ScanRecord& r) {
    // Starts from a cleared record so that no leftover field sways the position. Different paths
    // can be equal as keys, so the loop goes through all records with an equal key until one has
    // exactly this text.
    r = cleared<ScanRecord>();
    r.KIND = ScanRecord::kFile;
    r.PATH = encoded;
    scans_.set_at(ScanRecord::PATH_KEY, r);
    while (scans_.next(r).ok() && r.KIND == ScanRecord::kFile && same_key(r.PATH, encoded)) {
      if (r.PATH.str() == encoded) return scans_.pointer();
    }
    return 0;
  }

  // Handles one file of the walk: an unchanged one is only counted, any other is read for its
  // tags, given names where tags are blank, and put in the spill under its group.
  void file(const std::string& path, const struct stat& st) {
    ++files_;
    progress(path);
    const std::string encoded = encode_path(path);
    // The limit holds for the encoded form, in which a blank takes three characters: a path with
    // 334 blanks is already past 1000.
    if (char_count(encoded) > static_cast<std::size_t>(kPathWidth)) {
      problem(path, "a path longer than the scan keeps (" + std::to_string(kPathWidth) +
                        " characters): not read");
      return;
    }
    Member m;
    m.path = path;
    m.stamp = stamp_of(st);
    ScanRecord before;
    // A number of 0 means the file is not remembered; before is then not to be used.
    m.recno = first_scan_ ? 0 : remembered(encoded, before);
    // Noted before the tags are read, so that a remembered file that turns out unreadable is not
    // taken for one that is gone.
    if (m.recno) seen_.push_back(m.recno);
    if (m.recno && before.STAMP.str() == m.stamp) {
      ++result_.summary.files_unchanged;
      return;
    }
    std::string why;
    ++read_;
    switch (read_tags(path, m.tags, why)) {
      case TagRead::NotAudio:
        ++result_.summary.other_files;
        return;
      case TagRead::Unreadable: {
        struct stat now {};
        // Tells a file deleted since the walk found it from one that cannot be read. lstat looks
        // at the name itself, so a symbolic link whose target is missing does not count as
        // disappeared.
        if (::lstat(path.c_str(), &now) != 0 && errno == ENOENT) why = "disappeared during the scan";
        problem(path, why);
        return;
      }
      case TagRead::Read:
        break;
    }
    if (!m.tags.tagged) {
      ++result_.summary.files_untagged;
      report_.file = shown_path(path);
      report_.note(Place{}, "no tags: named by its folder and file names");
    }
    const std::string folder = folder_of(path);
    // Names are filled in before the group is formed, since it is made of title_artist and album.
    // An untagged /music/Blue/01.flac gets album "Blue" and title "01".
    m.album = trim_space(m.tags.album).empty() ? name_of(folder) : m.tags.album;
    if (trim_space(m.tags.title).empty()) m.tags.title = stem_of(name_of(path));
    m.title_artist = m.tags.album_artist;
    if (trim_space(m.title_artist).empty())
      m.title_artist = m.tags.compilation ? "Various Artists" : m.tags.artist;
    m.disc = m.tags.disc;
    m.track = m.tags.track;
    if (m.recno) {
      ++result_.summary.files_updated;
      changed_.insert(m.recno);
      // The title the file belonged to may lose it if the new tags put it in another group. If it
      // stays in the same title, run takes the number out again after album.
      touched_.insert(before.TITLE_NO);
    } else {
      ++result_.summary.files_added;
    }
    const std::string group = group_of(m, options_.discs_apart);
    auto [it, fresh] = albums_.try_emplace(group);
    // The map has no order of its own, so a group is listed when its first file turns up, and
    // titles are written in that order.
    if (fresh) order_.push_back(group);
    it->second.at.push_back(spill_.put(m));
  }

  // The files under root remembered but not found; their titles are rebuilt when they are
  // pruned. (Those of other folders scanned into the catalogue are not this scan's.)
  void find_gone(const std::string& root) {
    // The slash at the end keeps /music2 from counting as a file under /music.
    const std::string under = encode_path(root.ends_with('/') ? root : root + "/");
    const std::string folded = base::fold(under);
    ScanRecord r = cleared<ScanRecord>();
    r.KIND = ScanRecord::kFile;
    r.PATH = under;
    // Reads on from the first key not before the folder's. The loop's end is tested on folded
    // text, as keys do not tell case apart, so records of /Music and /music can lie mixed.
    scans_.set_at(ScanRecord::PATH_KEY, r);
    while (scans_.next(r).ok() && r.KIND == ScanRecord::kFile &&
           base::fold(r.PATH.str()).starts_with(folded)) {
      const int32_t recno = scans_.pointer();
      // Skips rather than stops: after a record of a folder that differs only in case, more of
      // this one may follow.
      if (!r.PATH.str().starts_with(under)) continue;
      if (std::binary_search(seen_.begin(), seen_.end(), recno)) continue;
      ++result_.summary.files_gone;
      report_.file = shown_path(decode_path(r.PATH.str()));
      // Without prune nothing enters gone_ or touched_, so the missing file is only counted and
      // reported.
      if (options_.prune) {
        gone_.insert(recno);
        touched_.insert(r.TITLE_NO);
        report_.note(Place{}, "no longer there: its song is removed");
      } else {
        report_.note(Place{}, "no longer there: its song is kept (--prune removes it)");
      }
    }
  }

  File<ScanRecord>& scans_;
  const ScanOptions& options_;
  ScanResult& result_;
  Report report_;
  ScanWriter writer_;
  Spill spill_{options_.held_in_memory};
  ScanRecord probe_;
  long files_ = 0, read_ = 0;
  bool first_scan_ = false;  // KVSCAN is empty: no file was scanned before
  std::vector<int32_t> seen_;                     // KVSCAN records of the files found
  std::unordered_set<int32_t> changed_, gone_;    // KVSCAN records read again, gone (pruned)
  std::set<int32_t> touched_;                     // titles that lost a file to be rebuilt
  std::unordered_map<std::string, Album> albums_;  // group -> its files read now
  std::vector<std::string> order_;                 // the groups in the order first found
};

// The scan itself, on the catalogue of the current directory.
void run(const std::string& root, const ScanOptions& options, ScanResult& result) {
  // Collects the tables this run creates, so that a failed run can remove just those.
  std::vector<Table*> created;
  Catalogue cat;
  if (std::string e = open_data_files(cat, &created); !e.empty()) {
    result.error = e;
    return;
  }
  File<ScanRecord> scans(cat.store());
  Status opened = scans.open();
  // The rebuild gives a new status, and the checks below go by that one.
  if (opened.code() == KEY_FILE_MUST_BE_REBUILT) opened = scans.build_keys();
  if (opened.code() == FILE_NOT_FOUND) {
    opened = scans.create();
    if (opened.ok()) created.push_back(&scans.table());
  }
  std::string error;
  if (!opened.ok()) error = "Cannot Open KVSCAN - Error: " + opened.text();
  // Built outside the atomic unit's block, so the unit ends while the scan still exists. After a
  // failed open it is built but not run.
  Scan scan(cat, scans, options, result);
  if (error.empty()) {
    AtomicUnit unit(cat.store());
    try {
      error = scan.run(root);
    } catch (const StoreError& e) {
      error = std::string(e.what()) + " (nothing was written)";
    } catch (const std::bad_alloc&) {
      error = "out of memory (nothing was written)";
    }
    // Also after an exception, so that the notices found up to then still reach the user.
    scan.drain();
    if (error.empty()) {
      const Status committed = unit.commit();
      if (!committed.ok()) error = "the scan could not be written - Error: " + committed.text();
    }
  }  // a scan that was not committed is rolled back here
  // The files are closed before remove_created deletes those that are new.
  if (scans.is_open()) (void)scans.close();
  close_data_files(cat);
  if (!error.empty()) {
    remove_created(created);
    result.error = error;
    return;
  }
  result.ok = true;
}

}  // namespace

ScanResult scan_folder(const fs::path& dir, const fs::path& folder, const ScanOptions& given) {
  ScanResult result;
  ScanOptions options = given;
  // The folder by its absolute name (the scan runs in the catalogue's folder), without a
  // trailing slash, so that a rescan names its files as the first scan did.
  std::error_code ec;
  std::string root = fs::absolute(folder, ec).lexically_normal().string();
  if (ec) root = folder.string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (std::string e = no_catalogue(dir); !e.empty()) {
    result.error = e;
    return result;
  }
  base::Options ini;
  if (std::string why; !base::read_options_file((dir / "KORVEN.INI").string(), ini, why)) {
    result.error = why;
    return result;
  }
  // The setting in KORVEN.INI can only turn this on; a caller who asked for discs apart keeps it
  // whatever the file says.
  options.discs_apart = options.discs_apart || ini.scan_discs == "apart";
  if (!options.dry_run) {
    ImportLock lock;  // outlives the catalogue the run opens
    if (std::string e = lock.take((dir / "KORVEN.LCK").c_str(), options.wait); !e.empty()) {
      result.error = e;
      return result;
    }
    // Declared after the lock, so it is undone first and the lock is still held while the
    // directory is left.
    InDirectory there(dir);
    if (!there.ok()) {
      result.error = "cannot enter " + dir.string();
      return result;
    }
    run(root, options, result);
    return result;
  }
  // A dry run takes no lock here, as it works on a copy. An error found by run is already in
  // result; only a failure of in_copy itself is added.
  if (std::string e = in_copy(dir, [&] { run(root, options, result); }); !e.empty()) {
    result.error = e;
  }
  return result;
}

}  // namespace kv::exchange
