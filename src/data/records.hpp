// The six record layouts of the catalogue.
//
// Each record lists its fields once, in order, in fields(); the store derives everything
// else from that list and from layout(). Records are plain values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/layout.hpp"
#include "data/text.hpp"

namespace kv::data {

// Titles: KVTITLE.DAT.
struct TitleRecord {
  Str<40> TITLE;
  int32_t TITLE_NO = 0;
  Str<30> ARTIST;
  Str<20> CATEGORY;
  Str<10> MEDIA;
  Str<10> TAPE_SOURCE;
  Str<5> NOISE_RED;
  int32_t TOTAL_LENGTH = 0;  // a time value
  int16_t COPYRIGHT = 0;
  Str<4> REF_NO;
  Str<72> COMMENT;  // memo

  static constexpr KeyId TITLE_KEY{0};
  static constexpr KeyId ARTIST_KEY{1};
  static constexpr KeyId TITLE_NO_KEY{2};
  static constexpr KeyId CAT_KEY{3};
  static constexpr KeyId MEDIA_KEY{4};
  static constexpr KeyId REF_NO_KEY{5};

  template <class V>
  void fields(V&& v) {
    v(TITLE), v(TITLE_NO), v(ARTIST), v(CATEGORY), v(MEDIA), v(TAPE_SOURCE), v(NOISE_RED),
        v(TOTAL_LENGTH), v(COPYRIGHT), v(REF_NO), v(COMMENT);
  }
  static const Layout& layout();
};

// Songs (cuts): KVCUT.DAT.
struct CutRecord {
  int32_t TITLE_NO = 0;
  uint8_t CUT_NO = 0;
  Str<40> SONG_TITLE;
  Str<30> AUTHOR;
  int32_t LENGTH = 0;   // minutes times 100 plus seconds
  int32_t COUNTER = 0;  // DECIMAL(5,0)

  static constexpr KeyId TITLE_NO_KEY{0};
  static constexpr KeyId CUT_KEY{1};

  template <class V>
  void fields(V&& v) {
    v(TITLE_NO), v(CUT_NO), v(SONG_TITLE), v(AUTHOR), v(LENGTH), v(COUNTER);
  }
  static const Layout& layout();
};

// Artists: KVART.DAT.
struct ArtistRecord {
  Str<30> ARTIST;
  static constexpr KeyId ARTIST_KEY{0};
  template <class V>
  void fields(V&& v) {
    v(ARTIST);
  }
  static const Layout& layout();
};

// Categories: KVCAT.DAT.
struct CategoryRecord {
  Str<20> CATEGORY;
  static constexpr KeyId CATEGORY_KEY{0};
  template <class V>
  void fields(V&& v) {
    v(CATEGORY);
  }
  static const Layout& layout();
};

// Media: KVMEDIA.DAT.
struct MediaRecord {
  Str<10> MEDIA;
  static constexpr KeyId MEDIA_KEY{0};
  template <class V>
  void fields(V&& v) {
    v(MEDIA);
  }
  static const Layout& layout();
};

// Settings: KVDEF.DAT, one record, record number 1. No keys.
struct SettingsRecord {
  Str<45> HEADING;
  Str<1> COLOR_MODE;
  Str<10> COMPRESS_ON;
  Str<10> COMPRESS_OFF;
  Str<10> BOLD_ON;
  Str<10> BOLD_OFF;
  Str<10> LPI6;
  Str<10> LPI8;
  uint8_t SMALL_MARGIN = 0;
  uint8_t SMALL_LINES = 0;
  uint8_t LARGE_MARGIN = 0;
  uint8_t LARGE_LINES = 0;

  template <class V>
  void fields(V&& v) {
    v(HEADING), v(COLOR_MODE), v(COMPRESS_ON), v(COMPRESS_OFF), v(BOLD_ON), v(BOLD_OFF), v(LPI6),
        v(LPI8), v(SMALL_MARGIN), v(SMALL_LINES), v(LARGE_MARGIN), v(LARGE_LINES);
  }
  static const Layout& layout();
};

// What a collector keeps of a title beyond its fixed fields: KVDETAIL.DAT, at most one
// record per title (by its number); a title without details has none.
struct DetailRecord {
  int32_t TITLE_NO = 0;
  Str<60> LABEL;
  Str<340> CATALOG_NOS;  // catalogue numbers, one a line, each up to kValueWidth
  Str<14> BARCODE;       // digits as typed: EAN-13, UPC-A
  Str<10> RELEASED;      // "1977", "1977-05" or "1977-05-13"
  Str<30> COUNTRY;
  Str<60> FORMAT;        // "2xLP, Album, Gatefold"
  uint8_t DISCS = 0;     // 0: not said
  Str<3> MEDIA_COND;     // Goldmine grade: M, NM, VG+, VG, G+, G, F, P
  Str<3> SLEEVE_COND;
  uint8_t RATING = 0;    // 0 (none) to 5
  Str<10> ADDED;         // date added: YYYY-MM-DD
  Str<10> BOUGHT;        // purchase date
  int32_t PRICE = 0;     // in hundredths of the currency; 0: not said
  Str<3> CURRENCY;       // ISO 4217: "EUR", "USD"
  Str<40> WHERE_BOUGHT;
  Str<40> LOCATION;      // shelf, box
  Str<340> TAGS;         // tags, one a line, each up to kValueWidth
  Str<20> DISCOGS_ID;    // the release's number at Discogs
  Str<36> MB_ID;         // the MusicBrainz release id
  Str<200> FULL_TITLE;   // the title when longer than the title's field
  Str<200> FULL_ARTIST;  // the artist when longer than the artist's field

  static constexpr int kValueWidth = 30;  // a catalogue number or a tag
  static constexpr int kValues = 10;      // of each list

  static constexpr KeyId TITLE_NO_KEY{0};

  template <class V>
  void fields(V&& v) {
    v(TITLE_NO), v(LABEL), v(CATALOG_NOS), v(BARCODE), v(RELEASED), v(COUNTRY), v(FORMAT),
        v(DISCS), v(MEDIA_COND), v(SLEEVE_COND), v(RATING), v(ADDED), v(BOUGHT), v(PRICE),
        v(CURRENCY), v(WHERE_BOUGHT), v(LOCATION), v(TAGS), v(DISCOGS_ID), v(MB_ID),
        v(FULL_TITLE), v(FULL_ARTIST);
  }
  static const Layout& layout();
};

// What a collector keeps of a song beyond its fixed fields: KVCUTDET.DAT, at most one
// record per song (by title and song number).
struct SongDetailRecord {
  int32_t TITLE_NO = 0;
  uint8_t CUT_NO = 0;
  uint8_t DISC = 0;      // the disc of a set the song is on; 0: not said
  Str<60> ARTIST;        // the song's own artist (a compilation's)
  Str<200> FULL_TITLE;   // the song title when longer than its field

  static constexpr KeyId TITLE_NO_KEY{0};

  template <class V>
  void fields(V&& v) {
    v(TITLE_NO), v(CUT_NO), v(DISC), v(ARTIST), v(FULL_TITLE);
  }
  static const Layout& layout();
};

// A title's tape plan: KVPLAN.DAT, at most one record per title (by its number). The tape
// the title is planned for, the gap between songs and where side B starts.
struct TapePlanRecord {
  int32_t TITLE_NO = 0;
  int16_t TAPE = 0;     // the tape's length in minutes, both sides (C60: 60)
  uint8_t GAP = 0;      // seconds between two songs of a side
  uint8_t SIDE_B = 0;   // the number of the song that starts side B; 0: the planner's break

  static constexpr KeyId TITLE_NO_KEY{0};

  template <class V>
  void fields(V&& v) {
    v(TITLE_NO), v(TAPE), v(GAP), v(SIDE_B);
  }
  static const Layout& layout();
};

// Loans: KVLOAN.DAT, one record per loan, kept when the title comes back (its history).
struct LoanRecord {
  int32_t TITLE_NO = 0;
  Str<40> BORROWER;
  Str<10> LENT;      // the date lent: YYYY-MM-DD
  Str<10> DUE;       // the date it is due back; blank: none
  Str<10> RETURNED;  // the date it came back; blank while it is out

  static constexpr KeyId TITLE_NO_KEY{0};   // a title's loans, oldest first
  static constexpr KeyId OUT_KEY{1};        // loans still out (RETURNED blank) first, oldest first
  static constexpr KeyId BORROWER_KEY{2};   // the names lent to

  template <class V>
  void fields(V&& v) {
    v(TITLE_NO), v(BORROWER), v(LENT), v(DUE), v(RETURNED);
  }
  static const Layout& layout();
};

// The values of a list field (catalogue numbers, tags): its lines, without blank ones.
std::vector<std::string> list_values(std::string_view field);
// The values as a list field holds them: one a line, each cut to width, at most count of
// them; blanks and repeats (as keys compare) left out. What was cut or left out is counted
// in *dropped when given.
std::string list_field(const std::vector<std::string>& values, int width, int count,
                       int* dropped = nullptr);

}  // namespace kv::data
