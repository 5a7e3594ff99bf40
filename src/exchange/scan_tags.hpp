// One music file's tags and audio properties as a scan takes them, read with TagLib:
// MP3 (ID3v1 and ID3v2), FLAC, Ogg Vorbis, Opus, M4A/MP4, WAV, AIFF, WMA, APE, WavPack
// and the other formats TagLib reads by a file's extension. Texts arrive as UTF-8,
// whatever the tag's own encoding (Latin-1, UTF-16, ...).
#pragma once

#include <string>

namespace kv::exchange {

struct FileTags {
  bool tagged = false;  // the file holds a tag with at least one value
  std::string title, artist, album_artist, album, composer, genre;
  bool compilation = false;  // flagged as one (iTunes' cpil, COMPILATION=1)
  int year = 0;              // 0: none
  int track = 0, disc = 0, discs = 0;  // 0: none ("3/12": track 3; "1/2": disc 1 of 2)
  int seconds = 0;           // the length, rounded to the second
  std::string format;        // the container's name: "FLAC", "MP3", "Ogg", ...
};

enum class TagRead {
  Read,
  NotAudio,    // a name whose extension no format has: not looked into
  Unreadable,  // a music file's name, but TagLib cannot read it as one (why says so)
};

// Reads the file at path (its bytes as the system names it).
TagRead read_tags(const std::string& path, FileTags& tags, std::string& why);

}  // namespace kv::exchange
