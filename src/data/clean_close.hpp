// The record of clean closes: what each record file of a catalogue looked like when the
// program last closed it with its keys in step, so that the next open can tell that
// nothing has written to it since and skip reading the ends of its keys.
//
// A file's state is SQLite's file change counter (header bytes 24..27, which every writer
// through SQLite changes with its first write), its size and its modification time in
// nanoseconds. A file whose state is what the record holds is the file the program closed;
// any write by another program, a copy put in its place, an edit of its bytes that keeps
// its size, or a crash after the program wrote to it changes one of the three.
//
// The record is the file KORVEN.CLN in the catalogue directory, one line per record file.
// The store reads it when it takes the catalogue and writes it again, durably, when it
// lets the catalogue go, if anything in it changed: a file closed cleanly in another state
// than recorded (written to), or closed otherwise (a failure met, keys left to rebuild),
// which leaves it out. A copy of the program that is killed writes nothing more: a file it
// wrote to no longer has the recorded state, one it only read still has it, unchanged. A
// record that cannot be read whole counts as no record at all.
//
// The same states serve any other use that must know whether a file changed since a
// moment it noted (a copy to skip, for one): keep a CleanClose of your own and compare.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "data/status.hpp"

namespace kv::data {

struct FileState {
  uint32_t counter = 0;  // SQLite's file change counter
  int64_t size = 0;      // bytes
  int64_t mtime_ns = 0;  // modification time, nanoseconds since 1970
  friend bool operator==(const FileState&, const FileState&) = default;
};

// The state of the file at path now: none when it cannot be read, is no regular file or
// is shorter than an SQLite header. It opens the file: never call it on a file a store of
// this process has open (closing the descriptor would drop the store's locks on it).
std::optional<FileState> file_state(const std::string& path);

// Puts bytes into the file at path through a file of its own (path + "-new"), synced,
// then renamed over it: a crash leaves the old file or the new one whole. The folder is
// not synced (the caller does, when the name must be durable too).
Status replace_file(const std::string& path, const std::string& bytes);

class CleanClose {
 public:
  static constexpr const char* kFile = "KORVEN.CLN";

  // The record kept in directory ("" for the current one); empty when there is none or
  // it cannot be read whole.
  static CleanClose read(const std::string& directory);
  // Writes the record into directory, durably (on disk when it returns), replacing the
  // one there; an empty record removes the file.
  Status write(const std::string& directory) const;

  // The file (its bare name, "KVTITLE.DAT") closed cleanly in state s.
  void record(const std::string& file, const FileState& s) { files_[file] = s; }
  void forget(const std::string& file) { files_.erase(file); }
  std::optional<FileState> recorded(const std::string& file) const;
  // Whether file is recorded in state now.
  bool unchanged(const std::string& file, const FileState& now) const {
    const auto r = recorded(file);
    return r && *r == now;
  }
  bool empty() const { return files_.empty(); }
  const std::map<std::string, FileState>& files() const { return files_; }

  // The record as written into the file, and read back from such a text (none when any
  // line of it is not one the record writes).
  std::string text() const;
  static std::optional<CleanClose> parse(const std::string& text);

 private:
  std::map<std::string, FileState> files_;
};

}  // namespace kv::data
