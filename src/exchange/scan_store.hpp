// What a scan of a music folder remembers between scans: KVSCAN.DAT, beside the catalogue's
// other files, written in the scan's own atomic unit and read by no other program.
//
// Two kinds of record:
//   - a title the scan made: its number, the key its files were grouped by, the album's
//     folder and the title as the scan wrote it (a title whose number now holds another
//     title is not the scan's any more);
//   - a file the scan read: its path, its size and modification time, and the title and
//     song it became, with the disc and track number it was numbered by.
// Titles without a record of the first kind were entered by hand: a scan never writes them.
// Paths are kept encoded (see encode_path) so that any name a folder holds is kept exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/file.hpp"
#include "data/layout.hpp"

namespace kv::exchange {

struct ScanRecord {
  static constexpr uint8_t kTitle = 1;
  static constexpr uint8_t kFile = 2;

  uint8_t KIND = 0;
  int32_t TITLE_NO = 0;
  uint8_t CUT_NO = 0;   // a file: its song's number
  uint8_t DISC = 0;     // a file: the disc number of its tags (0: none)
  int16_t TRACK = 0;    // a file: the track number of its tags (0: none)
  data::Str<1000> PATH;  // a file: its path; a title: the album's folder (encoded)
  data::Str<40> STAMP;   // a file: size and modification time
  data::Str<420> GROUP;  // a title: the album artist (or artist) and album it groups
  data::Str<40> TITLE;   // a title: its title as the scan wrote it

  static constexpr data::KeyId PATH_KEY{0};      // kind, path
  static constexpr data::KeyId TITLE_NO_KEY{1};  // title number, kind, song number
  static constexpr data::KeyId GROUP_KEY{2};     // kind, group

  template <class V>
  void fields(V&& v) {
    v(KIND), v(TITLE_NO), v(CUT_NO), v(DISC), v(TRACK), v(PATH), v(STAMP), v(GROUP), v(TITLE);
  }
  static const data::Layout& layout();
};

// The widest path a file record keeps, in characters of its encoded form.
inline constexpr int kPathWidth = decltype(ScanRecord::PATH)::width;

// A path's bytes as text that any field keeps exactly: '%', blanks, control characters
// and bytes that are not valid UTF-8 written as %HH. decode_path undoes it.
std::string encode_path(std::string_view bytes);
std::string decode_path(std::string_view text);

// A path for a message on a terminal: control characters and bytes that are not valid
// UTF-8 written as \xHH, so that a name cannot act on the terminal.
std::string shown_path(std::string_view bytes);

}  // namespace kv::exchange
