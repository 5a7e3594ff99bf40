// The writing half of a scan: a title built from its files' songs, added or rewritten in
// the catalogue with its songs, details and the scan's records, inside the caller's unit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/catalogue.hpp"
#include "data/records.hpp"
#include "exchange/report.hpp"
#include "exchange/scan.hpp"
#include "exchange/scan_store.hpp"
#include "exchange/scan_tags.hpp"

namespace kv::exchange {

// A file of a title being written: read now (fresh), or kept as the catalogue holds its
// song (a file that did not change, of a title that did).
struct Member {
  bool fresh = true;
  std::string path;   // as the system names it
  std::string stamp;  // size and modification time
  int32_t recno = 0;  // its record in KVSCAN; 0 for a new file
  int disc = 0, track = 0;
  // fresh
  FileTags tags;
  std::string album;         // the album, or the folder's name
  std::string title_artist;  // the album artist, artist or "Various Artists"
  // kept
  data::CutRecord song;
  std::optional<data::SongDetailRecord> details;
};

class ScanWriter {
 public:
  ScanWriter(data::Catalogue& cat, data::File<ScanRecord>& scans, Report& report,
             ScanSummary& summary, const ScanOptions& options);

  // Reads what the writes need to know first (the highest title number).
  void begin();
  // The title of one group: fresh holds the files read now (at least one). Rewrites the
  // group's title of an earlier scan (with its files that did not change), or adds one.
  // changed: the KVSCAN records of every file read now; gone: those of files not found
  // when they are pruned. Returns the title's number.
  int32_t album(const std::string& group, std::vector<Member> fresh,
                const std::unordered_set<int32_t>& changed, const std::unordered_set<int32_t>& gone);
  // A title of an earlier scan that lost files (changed into another title, or gone and
  // pruned): its songs numbered again from the files it keeps; removed when it keeps none
  // and pruning.
  void rebuild(int32_t title_no, const std::unordered_set<int32_t>& changed,
               const std::unordered_set<int32_t>& gone);

 private:
  std::string fit(const std::string& raw, int width, const char* field, std::string* full);
  std::string resolve(int table, const std::string& value);
  // The title's number if an earlier scan made it and it is still the scan's; else 0.
  int32_t scanned_title(int32_t title_no);
  std::vector<Member> kept_members(int32_t title_no, const std::unordered_set<int32_t>& changed,
                                   const std::unordered_set<int32_t>& gone);
  void write_songs(int32_t title_no, const std::string& title_artist, std::vector<Member>& members,
                   int32_t& total, bool together, bool fresh_title);
  void remove_of_title(int32_t title_no);

  data::Catalogue& cat_;
  data::File<ScanRecord>& scans_;
  Report& report_;
  ScanSummary& summary_;
  const ScanOptions& options_;
  int64_t next_no_ = 1;
  std::unordered_map<std::string, std::string> spelling_[3];  // value -> stored spelling
};

// The path's folder ("" for a bare name) and last name.
std::string folder_of(const std::string& path);
std::string name_of(const std::string& path);

}  // namespace kv::exchange
