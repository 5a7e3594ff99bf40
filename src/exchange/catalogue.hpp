// The catalogue of the current directory as the import and the export open it.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/catalogue.hpp"

namespace kv::exchange {

// The data files of the catalogue (titles, songs, artists, categories, media, details,
// song details, loans: all but the settings), in korven's order.
std::array<data::Table*, 8> data_files(data::Catalogue& cat);

// Opens the data files as korven does: a missing one is created empty, one whose
// keys are out of step has them rebuilt. KVDEF.DAT must be there (korven-init writes it).
// Returns "" or the message of the first file that cannot be opened, in korven's words
// ("Cannot Open KVTITLE - Error: ACCESS DENIED"); then no file is left open.
// created, when given, receives the files this call created.
std::string open_data_files(data::Catalogue& cat, std::vector<data::Table*>* created = nullptr);
void close_data_files(data::Catalogue& cat);

// Removes files that open_data_files() created (closed, empty): undoes a failed import.
void remove_created(const std::vector<data::Table*>& created);

// Copies the record files of the catalogue in from (those that exist) into the empty
// directory to, without taking any lock that could keep korven waiting: the files are
// read twice and compared, with no write in progress before, between or after, and read
// again until a copy holds, for as long as patience allows (one read at least). Returns ""
// or a message: kAlwaysWritten, or kLeftJournal when a journal is still there and no
// program holds the catalogue.
struct Patience {
  std::chrono::milliseconds wait = std::chrono::seconds(5);  // then it gives up
  // Called on every attempt between the copy and its second read (a test writes there).
  std::function<void()> between_reads;
};
inline constexpr const char* kAlwaysWritten =
    "the catalogue was being written to all the time; try again";
// A journal of a write that a program ended in (killed, or its disk full) while nothing
// holds the catalogue: the copy cannot be taken until it is played back.
inline constexpr const char* kLeftJournal =
    "the catalogue holds the journal of a write that korven or korven-import did not finish "
    "(the program stopped); starting korven, or korven-import, rolls it back";
std::string snapshot(const std::filesystem::path& from, const std::filesystem::path& to,
                     const Patience& patience = {});

// "" when dir holds a catalogue (its KVDEF.DAT), or the message that it does not.
std::string no_catalogue(const std::filesystem::path& dir);

// Runs f in a private copy of the catalogue in dir (see snapshot()), removed afterwards;
// "" or why no copy could be made.
std::string in_copy(const std::filesystem::path& dir, const std::function<void()>& f,
                    const Patience& patience = {});

// A private directory under the system's temporary one, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  bool ok() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
};

// Runs in dir and returns to the directory it was started in when it goes.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;
  bool ok() const { return ok_; }

 private:
  std::filesystem::path home_;
  bool ok_ = false;
};

}  // namespace kv::exchange
