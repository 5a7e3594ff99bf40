// korven-import --scan as a library call: reads the tags of the music files under a
// folder into titles and songs of the catalogue, as one atomic unit.
//
// How files become titles and songs:
//   - every file under the folder (its subfolders too, symbolic links followed, each
//     folder once) whose name TagLib reads as music is read; other files are counted;
//   - one title per album: the album artist (the artist when there is none; "Various
//     Artists" for a compilation without one) and the album, as keys compare; a file
//     without tags takes its folder's name as the album and its own name as the song;
//   - a set of discs is one title, its songs numbered on through the discs, each song's
//     disc in its details; "scan discs = apart" in KORVEN.INI makes one title per disc;
//   - a song's number is its track number on its disc (after the discs before it); a
//     repeated or missing track number takes the next free number; numbers run 1 to 99,
//     closed up when gaps would take them past 99, and songs beyond 99 are reported and
//     left out;
//   - the song's length is the audio's, rounded to the second, the title's the sum of
//     its songs'; the composer is the author; the genre is the category and the format
//     (FLAC, MP3, ...) the medium, both added to their tables (or taking the stored
//     spelling); the year is the copyright year; a song's artist that is not the title's
//     is kept in the song's details;
//   - the album's folder is kept in the scan's own file (scan_store.hpp).
// A second scan reads only the files that are new or whose size or modification time
// changed, rebuilds the titles they belong to (added, updated), and removes the songs of
// files that are gone only with prune. A title entered by hand is never written.
#pragma once

#include <chrono>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::exchange {

struct ScanProgress {
  std::string_view path;  // the file looked at now ("" while titles are written)
  long files = 0;   // files looked at so far
  long read = 0;    // of them read for their tags
  long titles = 0;  // titles written so far
  long songs = 0;
};

struct ScanOptions {
  bool dry_run = false;  // read and check everything, write nothing
  bool prune = false;    // remove the songs (and emptied titles) of files that are gone
  bool discs_apart = false;  // one title per disc
  // How long to wait for another import or scan of the catalogue (they go one at a time).
  std::chrono::milliseconds wait{5000};
  // The bytes of the files read that wait in memory for the walk's end; the rest wait in a
  // temporary file.
  std::size_t held_in_memory = 4 << 20;
  std::function<void(const ScanProgress&)> progress;  // called often: keep it cheap
  // Given, each notice goes there as it is found (a large folder's notices are not held);
  // otherwise they are kept in ScanResult::notices.
  std::function<void(const std::string&)> notice;
};

struct ScanSummary {
  long titles_added = 0, titles_updated = 0, titles_removed = 0;
  long songs = 0;  // songs written (of titles added or updated)
  long files_added = 0, files_updated = 0, files_unchanged = 0, files_unreadable = 0;
  long files_untagged = 0;  // read, but without tags: named by their folder and file names
  long files_gone = 0;      // remembered but not found (removed with prune)
  long other_files = 0;     // not music: not read
  long songs_left_out = 0;  // beyond a title's 99
  long artists_added = 0, categories_added = 0, media_added = 0;
};

struct ScanResult {
  bool ok = false;
  std::string error;  // when !ok: why nothing was written
  ScanSummary summary;
  std::vector<std::string> notices;  // "PATH: what", the path escaped for a terminal (unless
                                     // ScanOptions::notice took them)
};

// Scans folder into the catalogue in dir (which korven-init has prepared). A dry run works
// on a private copy of the catalogue and leaves the catalogue alone.
ScanResult scan_folder(const std::filesystem::path& dir, const std::filesystem::path& folder,
                       const ScanOptions& options);

// The summary korven-import prints: one count a line, those that are seldom anything but
// 0 only when they are not.
std::string summary_text(const ScanSummary& s, bool dry_run);

}  // namespace kv::exchange
