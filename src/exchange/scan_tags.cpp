/*
 * Opens one file with TagLib and turns what it finds into a FileTags. read_tags() goes in stages:
 * silence the library, open the file, tell a foreign name from a damaged music file, make sure
 * there is audio, then take length, format and tags. The small parsers above it answer 0 or an
 * empty text for what they cannot use, so an odd value in a tag does not fail the file.
 */
#include "exchange/scan_tags.hpp"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tpropertymap.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>

#include <cmath>

namespace kv::exchange {

namespace {

// TagLib's own messages about damaged files would reach the user's terminal unescaped:
// the scan reports each file itself.
class Quiet : public TagLib::DebugListener {
 public:
  void printMessage(const TagLib::String&) override {}
};

void keep_quiet() {
  // TagLib keeps the pointer it is given, so the listener is static; the second static makes the
  // call happen once, however many files are read.
  static Quiet quiet;
  static const bool once = (TagLib::setDebugListener(&quiet), true);
  (void)once;
}

constexpr const char* kDamaged =
    "cannot be read as music (damaged, cut short or not the format its name says)";

std::string utf8(const TagLib::String& s) { return s.to8Bit(true); }

std::string first(const TagLib::PropertyMap& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->second.isEmpty()) return {};
  return utf8(it->second.front());
}

// The leading number of "3/12" or " 3", and the number after a slash.
int number(const std::string& s, int* after_slash = nullptr) {
  // A text of spaces alone gives npos, which skips the loop and leaves 0.
  std::size_t i = s.find_first_not_of(' ');
  long n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    n = n * 10 + (s[i] - '0');
    // The limit also keeps n far from overflow, however many digits the tag holds.
    if (n > 99999) return 0;
  }
  if (after_slash) {
    *after_slash = 0;
    // The inner call passes no after_slash, so it reads one number and stops: "1/2" gives 1 and
    // puts 2 in *after_slash.
    const auto slash = s.find('/');
    if (slash != std::string::npos) *after_slash = number(s.substr(slash + 1));
  }
  return static_cast<int>(n);
}

// The year of "1977", "1977-05-13" or "1977/05": 1 to 9999, else 0.
int year_of(const std::string& s) {
  const std::size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos || s.size() - i < 4) return 0;
  int y = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    if (s[k] < '0' || s[k] > '9') return 0;
    y = y * 10 + (s[k] - '0');
  }
  // A fifth digit means this is no year: "19775" gives 0, while "1977-05" gives 1977.
  if (s.size() > i + 4 && s[i + 4] >= '0' && s[i + 4] <= '9') return 0;
  return y;
}

const char* format_of(TagLib::File* f) {
  if (dynamic_cast<TagLib::MPEG::File*>(f)) return "MP3";
  if (dynamic_cast<TagLib::FLAC::File*>(f)) return "FLAC";
  if (dynamic_cast<TagLib::Ogg::FLAC::File*>(f)) return "FLAC";
  if (dynamic_cast<TagLib::Ogg::Vorbis::File*>(f)) return "Ogg";
  if (dynamic_cast<TagLib::Ogg::Opus::File*>(f)) return "Opus";
  if (dynamic_cast<TagLib::Ogg::Speex::File*>(f)) return "Speex";
  if (dynamic_cast<TagLib::MP4::File*>(f)) return "M4A";
  if (dynamic_cast<TagLib::RIFF::WAV::File*>(f)) return "WAV";
  if (dynamic_cast<TagLib::RIFF::AIFF::File*>(f)) return "AIFF";
  if (dynamic_cast<TagLib::ASF::File*>(f)) return "WMA";
  if (dynamic_cast<TagLib::APE::File*>(f)) return "APE";
  if (dynamic_cast<TagLib::WavPack::File*>(f)) return "WavPack";
  if (dynamic_cast<TagLib::MPC::File*>(f)) return "MPC";
  if (dynamic_cast<TagLib::TrueAudio::File*>(f)) return "TTA";
  return "Audio";
}

}  // namespace

TagRead read_tags(const std::string& path, FileTags& tags, std::string& why) {
  keep_quiet();
  // Cleared first, so that each early return below leaves no tags of an earlier file behind.
  tags = {};
  const TagLib::FileRef ref(path.c_str(), true, TagLib::AudioProperties::Fast);
  if (ref.isNull()) {
    // FileRef is null for a name no format claims, and for a claimed one it cannot open.
    const auto dot = path.find_last_of("./");
    // The search stops at the last dot or slash, whichever comes later: for "/m/v1.2/README" that
    // is a slash, so the dot in the folder's name is not taken for an extension.
    std::string ext = dot != std::string::npos && path[dot] == '.' ? path.substr(dot + 1) : "";
    // TagLib lists its extensions in lower case, so "MP3" has to become "mp3" to be found.
    for (char& c : ext) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (ext.empty() || !TagLib::FileRef::defaultFileExtensions().contains(TagLib::String(ext)))
      return TagRead::NotAudio;
    why = kDamaged;
    return TagRead::Unreadable;
  }
  TagLib::File* file = ref.file();
  if (!file->isValid()) {
    why = kDamaged;
    return TagRead::Unreadable;
  }
  const TagLib::AudioProperties* audio = ref.audioProperties();
  // A valid file object does not prove there is music in it; without a sample rate there is
  // nothing to play or measure.
  if (!audio || audio->sampleRate() <= 0) {
    why = "holds no audio that can be read (not a music file, or damaged)";
    return TagRead::Unreadable;
  }
  // Rounded, not cut: 245499 ms gives 245 seconds, 245500 ms gives 246.
  tags.seconds = static_cast<int>(std::lround(audio->lengthInMilliseconds() / 1000.0));
  tags.format = format_of(file);
  // The property map uses the same keys for every format, so the lines below need no case for each
  // container.
  const TagLib::PropertyMap map = file->properties();
  tags.tagged = !map.isEmpty();
  tags.title = first(map, "TITLE");
  tags.artist = first(map, "ARTIST");
  tags.album_artist = first(map, "ALBUMARTIST");
  tags.album = first(map, "ALBUM");
  tags.composer = first(map, "COMPOSER");
  tags.genre = first(map, "GENRE");
  tags.year = year_of(first(map, "DATE"));
  tags.track = number(first(map, "TRACKNUMBER"));
  tags.disc = number(first(map, "DISCNUMBER"), &tags.discs);
  const std::string compilation = first(map, "COMPILATION");
  tags.compilation = compilation == "1" || compilation == "true";
  return TagRead::Read;
}

}  // namespace kv::exchange
