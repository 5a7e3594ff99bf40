// The import's writer: takes the titles the readers hand it and adds them, with their
// songs and lookup entries, to the open data files of the catalogue, as one atomic unit.
//
// Rules, the same for every format:
//   - texts are normalised, cleaned and cut to their fields (text_rules.hpp), each change
//     a notice at its place; those of the other programs' files are trimmed of white space
//     and U+FEFF, korven-export's JSON is taken as written;
//   - an artist, category or medium that the lookup table holds the way keys compare
//     takes the stored spelling; one it lacks is added (blank values are not);
//   - a title that was in the catalogue before the import (same title, artist and medium
//     the way keys compare) is skipped with a notice, unless duplicates are allowed;
//   - titles get the next free title numbers; a file's own numbers are kept only when the
//     catalogue was empty; songs keep the file's numbers or are numbered on from 1;
//   - a file without a source medium gets the title form's rule: a medium that is not a
//     tape is its own source; "cd" is written "CD";
//   - a title without a total length gets the sum of its songs' lengths;
//   - a title, artist or song title longer than its field keeps its cut text there and
//     the whole text in the details (the full title, the full artist);
//   - a title's details and a song's details are stored when one of them is given;
//   - a title holds one loan that is out at a time: a second one is reported, not stored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "data/catalogue.hpp"
#include "data/records.hpp"
#include "exchange/model.hpp"
#include "exchange/report.hpp"
#include "exchange/text_rules.hpp"

namespace kv::exchange {

// A record file refused a write: nothing of the import is kept.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Importer : public Sink {
 public:
  Importer(data::Catalogue& cat, Report& report, bool allow_duplicates);
  ~Importer() override;

  // Starts the atomic unit on the open data files; "" or a message.
  std::string begin();
  // Makes everything written since begin() durable; "" or a message (then nothing is).
  // Without it, the destructor leaves the catalogue as it was.
  std::string commit();

  int32_t title(InTitle& t) override;  // FileError for a song number that cannot be, StoreError
  void loan(int32_t title_no, InLoan& loan) override;
  void lookup(Lookup table, const std::string& value, const Place& place) override;
  void progress(std::size_t done, std::size_t total) override;

  std::function<void(std::size_t done, std::size_t total)> on_progress;
  // How the texts of the file read next are taken (Cleaned until told otherwise).
  Texts texts = Texts::Cleaned;

 private:
  void defer_keys();  // before each title is added: defers the keys at the title begin() chose; StoreError
  std::string resolve(Lookup table, const std::string& value);
  bool in_catalogue(const std::string& title, const std::string& artist, const std::string& media);
  int32_t number_for(const InTitle& t);
  std::string fixed_and_full(const std::string& raw, int width, int full_width, const char* field,
                             const Place& p, std::string& full);
  void add_details(const InTitle& in, int32_t title_no, const std::string& full_title,
                   const std::string& full_artist);
  void add_loan(int32_t title_no, const InLoan& loan);

  data::Catalogue& cat_;
  Report& report_;
  bool allow_duplicates_;
  std::unique_ptr<data::AtomicUnit> unit_;
  bool deferred_ = false;       // the keys to build at the end are dropped
  int64_t defer_after_ = 1;     // the titles added before the keys are deferred
  int64_t added_ = 0;           // the titles added so far
  int32_t highest_before_ = 0;  // the highest title number before the import
  bool keep_numbers_ = false;   // the catalogue was empty
  int64_t next_no_ = 1;
  // The first file numbers kept, and where their titles are (bounded: a repeat of a later
  // one is found by the titles file's number key, without the place of the first).
  static constexpr std::size_t kRememberedNumbers = 65536;
  std::unordered_map<int32_t, Place> numbers_;
  std::unordered_map<std::string, std::string> spelling_[3];  // value -> stored spelling
  std::unordered_map<int32_t, data::LoanRecord> out_;  // loans out, of the titles imported
};

}  // namespace kv::exchange
