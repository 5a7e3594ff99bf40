// A title and its songs as a reader hands them to the import: texts as read (the import
// normalises and cuts them), numbers and times already parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/report.hpp"

namespace kv::exchange {

struct InSong {
  Place place;
  std::optional<int> cut_no;  // none: the next number of its title
  std::string song_title;
  std::string author;
  int32_t length = 0;  // minutes * 100 + seconds
  int32_t counter = 0;
  // The song's details (stored when one of them is given).
  int disc = 0;              // the disc of a set it is on; 0: not said
  std::string song_artist;   // its own artist (a compilation's)
  std::string full_title;    // "": the song title, when it is longer than its field
};

// A title's details as the readers have read them into the record's forms: dates
// "YYYY-MM-DD", grades "VG+", numbers in range. Texts are cut to their fields by the import.
struct InDetails {
  std::string label;
  std::vector<std::string> catalog_nos;
  std::string barcode;
  std::string released;  // "1977", "1977-05" or "1977-05-13"
  std::string country;
  std::string format;
  int discs = 0;  // 0 to 255; 0: not said
  std::string media_cond, sleeve_cond;
  int rating = 0;  // 0 to 5
  std::string added, bought;
  int32_t price = 0;  // hundredths
  std::string currency;
  std::string where_bought, location;
  std::vector<std::string> tags;
  std::string discogs_id, mb_id;
  std::string full_title, full_artist;  // "": the title's (artist's) own, when longer than its field
};

struct InLoan {
  Place place;
  std::string borrower;
  std::string lent, due, returned;  // "YYYY-MM-DD"; due and returned may be ""
};

// A title's tape plan as korven-export writes it: the tape in minutes, the gap between songs
// in seconds, the number of the song side B starts with (0: the planner's own break).
struct InPlan {
  int tape = 0;
  int gap = 0;
  int side_b = 0;
};

struct InTitle {
  Place place;
  std::optional<int32_t> title_no;  // kept only when importing into an empty catalogue
  std::string title;
  std::string artist;
  std::string category;
  std::string media;
  std::optional<std::string> tape_source;  // none: the medium rules of the title form
  std::string noise_red;
  std::optional<int32_t> total_length;  // none: the sum of the songs' lengths
  int16_t copyright = 0;
  std::string ref_no;
  std::string comment;
  std::vector<InSong> songs;
  InDetails details;  // stored when one of them is given
  std::vector<InLoan> loans;
  std::optional<InPlan> plan;  // the tape plan of a korven-export file
};

enum class Lookup { Artist, Category, Media };

// Where a reader puts what it reads.
class Sink {
 public:
  virtual ~Sink() = default;
  // Returns the number the title is stored under, 0 when it was skipped.
  virtual int32_t title(InTitle& t) = 0;
  // A loan a file lists apart from its titles (Tellico's borrowers), of a title stored before.
  virtual void loan(int32_t title_no, InLoan& loan) = 0;
  // A lookup entry the file lists on its own (the JSON export keeps unused ones).
  virtual void lookup(Lookup table, const std::string& value, const Place& place) = 0;
  // How far through the file the reader is, in bytes of its text.
  virtual void progress(std::size_t done, std::size_t total) = 0;
};

}  // namespace kv::exchange
