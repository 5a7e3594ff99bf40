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
};

enum class Lookup { Artist, Category, Media };

// Where a reader puts what it reads.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void title(InTitle& t) = 0;
  // A lookup entry the file lists on its own (the JSON export keeps unused ones).
  virtual void lookup(Lookup table, const std::string& value, const Place& place) = 0;
  // How far through the file the reader is, in bytes of its text.
  virtual void progress(std::size_t done, std::size_t total) = 0;
};

}  // namespace kv::exchange
