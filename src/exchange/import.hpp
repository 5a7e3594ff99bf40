// korven-import as a library call: reads files of the known formats into the catalogue
// of the current directory, as one atomic unit (all files or nothing).
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exchange/formats.hpp"
#include "exchange/report.hpp"

namespace kv::exchange {

struct ImportProgress {
  std::size_t file = 0, files = 0;  // which file is being read (1 up), of how many
  std::size_t done = 0, total = 0;  // bytes of that file read, of its size (0: unknown)
  long titles = 0, songs = 0;       // imported so far
};

struct ImportOptions {
  Format format = Format::Auto;  // Auto: recognised from each file's content
  bool dry_run = false;          // read and check everything, write nothing
  bool allow_duplicates = false;
  // How long to wait for another import to let the catalogue go (on a dry run: for
  // korven's writes to pause) before giving up.
  std::chrono::milliseconds wait = std::chrono::seconds(5);
  std::function<void(const ImportProgress&)> progress;  // called often: keep it cheap
};

struct FileRead {
  std::string path;
  ReadInfo info;
};

struct ImportResult {
  bool ok = false;
  std::string error;  // when !ok: "FILE, line 3, column 2: ..." or what kept the catalogue shut
  Summary summary;
  // When ok, every notice; otherwise those about the files' columns (Notice::column) that
  // were given before the error.
  std::vector<Notice> notices;
  // When ok, the notices after the first Report::kHeld: a temporary file of one line each,
  // to be read from its start (none when there were no more); `lost` those that could not
  // be kept there.
  std::shared_ptr<std::FILE> more_notices;
  std::size_t lost_notices = 0;
  std::vector<FileRead> files;  // the files read, with the format and encoding found
};

// Imports paths into the catalogue in dir (which korven-init has prepared; missing data
// files are created as korven creates them). Every path is opened before anything else
// is done, and must be a regular file; "-" is standard input, read to its end first.
// A dry run reads and checks the same way on a private copy of the catalogue, so that its
// summary is the one the import would give, and leaves the catalogue alone (korven may
// have it open meanwhile). One import at a time: another waits for it (options.wait).
ImportResult import_files(const std::filesystem::path& dir, const std::vector<std::string>& paths,
                          const ImportOptions& options);

// "line 3, column 2: text" with the file's name in front: how notices and errors read.
std::string describe(const std::string& file, const Place& place, const std::string& text);

}  // namespace kv::exchange
