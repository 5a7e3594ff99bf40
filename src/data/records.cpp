#include "data/records.hpp"

namespace kv::data {

namespace {
Column text(const char* name, int width) { return {name, Kind::Text, width}; }
Column num(const char* name, Kind kind) { return {name, kind, 0}; }
}  // namespace

const Layout& TitleRecord::layout() {
  static const Layout l{
      "KVTITLE",
      "TIT",
      {text("TITLE", 40), num("TITLE_NO", Kind::Long), text("ARTIST", 30), text("CATEGORY", 20),
       text("MEDIA", 10), text("TAPE_SOURCE", 10), text("NOISE_RED", 5),
       num("TOTAL_LENGTH", Kind::Long), num("COPYRIGHT", Kind::Short), text("REF_NO", 4),
       {"COMMENT", Kind::Memo, 72}},
      {{"TITLE_KEY", {0}, false},
       {"ARTIST_KEY", {2}, false},
       {"TITLE_NO_KEY", {1}, true},
       {"CAT_KEY", {3, 2}, false},
       {"MEDIA_KEY", {4, 2}, false},
       {"REF_NO_KEY", {9, 0}, false}}};
  return l;
}

const Layout& CutRecord::layout() {
  static const Layout l{"KVCUT",
                        "CUT",
                        {num("TITLE_NO", Kind::Long), num("CUT_NO", Kind::Byte),
                         text("SONG_TITLE", 40), text("AUTHOR", 30), num("LENGTH", Kind::Long),
                         num("COUNTER", Kind::Decimal)},
                        {{"TITLE_NO_KEY", {0, 1}, true}, {"CUT_KEY", {2}, false}}};
  return l;
}

const Layout& ArtistRecord::layout() {
  static const Layout l{"KVART", "ART", {text("ARTIST", 30)}, {{"ARTIST_KEY", {0}, true}}};
  return l;
}

const Layout& CategoryRecord::layout() {
  static const Layout l{
      "KVCAT", "CAT", {text("CATEGORY", 20)}, {{"CATEGORY_KEY", {0}, true}}};
  return l;
}

const Layout& MediaRecord::layout() {
  static const Layout l{"KVMEDIA", "MED", {text("MEDIA", 10)}, {{"MEDIA_KEY", {0}, true}}};
  return l;
}

const Layout& SettingsRecord::layout() {
  static const Layout l{"KVDEF",
                        "DEF",
                        {text("HEADING", 45), text("COLOR_MODE", 1), text("COMPRESS_ON", 10),
                         text("COMPRESS_OFF", 10), text("BOLD_ON", 10), text("BOLD_OFF", 10),
                         text("LPI6", 10), text("LPI8", 10), num("SMALL_MARGIN", Kind::Byte),
                         num("SMALL_LINES", Kind::Byte), num("LARGE_MARGIN", Kind::Byte),
                         num("LARGE_LINES", Kind::Byte)},
                        {}};
  return l;
}

}  // namespace kv::data
