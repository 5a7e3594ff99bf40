// What an import tells its user: where in a file something was found, the notices about
// values cut or changed, the counts of the summary, and the one error that stops it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::exchange {

// A place in an input file: a line (and column), or an entry number (and song number).
struct Place {
  std::size_t line = 0;    // 1 up; 0 when the file has no lines to speak of
  std::size_t column = 0;  // 1 up, with line; 0 when unknown
  std::size_t entry = 0;   // title number in the file, 1 up, when there is no line
  std::size_t song = 0;    // song number within the entry, 1 up

  static Place at_line(std::size_t l, std::size_t c = 0) { return Place{l, c, 0, 0}; }
  static Place at_entry(std::size_t e, std::size_t s = 0) { return Place{0, 0, e, s}; }
  // "line 12", "line 12, column 3", "title 4", "title 4, song 2"
  std::string text() const;
};

// A malformed file: stops the import; nothing is written.
struct FileError : std::runtime_error {
  FileError(const Place& p, const std::string& message)
      : std::runtime_error(message), place(p) {}
  Place place;
};

struct Notice {
  std::string file;
  Place place;
  std::string text;  // "title cut to 40 characters (\"...\" left out)"
  // About a column of the file (one not imported, or how one is read): given also when
  // the import fails, since a column left out is often why.
  bool column = false;
};

struct Summary {
  long titles = 0;
  long songs = 0;
  long loans = 0;
  long artists_added = 0;
  long categories_added = 0;
  long media_added = 0;
  long fields_cut = 0;
  long fields_changed = 0;  // characters the catalogue cannot hold replaced
  long duplicates = 0;
  long lengths_as_minutes = 0;  // h:mm:ss lengths read as minutes:seconds
  long values_left_out = 0;     // values that are not what their field holds (no date, ...)
  long fields_trimmed = 0;      // texts with white space removed at an end
  long marks_removed = 0;       // U+FEFF characters removed from texts
};

// Notices and counts of one import, over all its files.
class Report {
 public:
  Summary summary;
  std::vector<Notice> notices;
  std::string file;  // the file being read, for the notices
  // With spilling on, the notices past the first kHeld wait in a temporary file, one line
  // each as they read to the user (control characters escaped), oldest first, so that an
  // import of any size holds a bounded number of them. Those about columns stay held.
  static constexpr std::size_t kHeld = 10000;
  bool spilling = false;
  std::shared_ptr<std::FILE> spilled;  // none until a notice is spilled
  bool spill_failed = false;           // a notice could not be written: it is counted alone
  std::size_t lost = 0;

  void note(const Place& p, const std::string& text) { add({file, p, text}); }
  void note_column(const Place& p, const std::string& text) { add({file, p, text, true}); }
  void add(Notice n);
  void cut(const Place& p, const std::string& field, const std::string& what) {
    ++summary.fields_cut;
    note(p, field + " " + what);
  }
  // A value the catalogue cannot take, left out.
  void left_out(const Place& p, const std::string& text) {
    ++summary.values_left_out;
    note(p, text);
  }
};

}  // namespace kv::exchange
