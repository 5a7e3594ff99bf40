// The six record layouts of the catalogue.
//
// Each record lists its fields once, in order, in fields(); the store derives everything
// else from that list and from layout(). Records are plain values.
#pragma once

#include <cstdint>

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

}  // namespace kv::data
