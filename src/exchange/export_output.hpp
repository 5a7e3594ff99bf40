// Where korven-export writes: standard output, or the path of its -o.
//
// One rule for every path, the one a report's output follows too: a symbolic link is
// followed, and what it leads to is written (the link stays as it is). What is found there
// decides how:
// - a regular file, or nothing yet: the export is written beside it as <name>.partial and
//   renamed over it once complete and on disk, so that a failed export leaves an earlier
//   backup as it was;
// - a device (/dev/full, a printer's), a FIFO, a socket, or standard output ("" or "-"):
//   written as a stream, in place, never replaced; a write that fails (a full disk,
//   ENOSPC of /dev/full, a reader that went away) is an error;
// - a folder, and the catalogue's own files (data/catalogue_files.hpp), are refused.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "data/catalogue.hpp"

namespace kv::exchange {

class ExportOutput {
 public:
  ExportOutput();
  ~ExportOutput();  // an output not finished is abandoned: see abandon()
  ExportOutput(const ExportOutput&) = delete;
  ExportOutput& operator=(const ExportOutput&) = delete;

  // Opens what path names for an export of cat (whose files are not opened). False with
  // a message that names the path ("backup.json: cannot be written (Permission denied)").
  bool open(const std::string& path, data::Catalogue& cat, std::string& error);
  // What the export is written to.
  std::ostream& stream();
  // "" while every write has succeeded, else what went wrong, naming the path.
  std::string write_error() const;
  // Ends the output: everything written is taken by the stream, or is on disk under the
  // file's name. False with the message when it could not be.
  bool finish(std::string& error);
  // Gives up: a file is left as it was (the .partial removed); a stream keeps what it took.
  void abandon();

 private:
  class Buffer;
  std::string shown_;         // the path as given, or "standard output"
  std::string target_, partial_;  // a regular file: its resolved path and the one written
  int fd_ = -1;
  bool own_fd_ = false;
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

}  // namespace kv::exchange
