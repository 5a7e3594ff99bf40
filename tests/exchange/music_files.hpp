// Small music files made by the tests themselves: a few frames of silence written once per
// format and length by sox, flac and lame, copied to each file of a library, and tagged
// through TagLib. What the generator wrote is its own record (GenFile), which the tests
// compare the catalogue with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace kv::exchange::test {

enum class AudioFormat { Flac, Mp3, Ogg, Wav, Aiff, WavPack };

// The medium a scan gives the format, and the extension of its files.
const char* medium_of(AudioFormat f);
const char* extension_of(AudioFormat f);

// How the generator writes a text tag of an MP3's ID3v2 frames (the other formats keep
// UTF-8 in their own tags).
enum class Id3Text { Utf8, Latin1, Utf16, Id3v1Only };

struct GenTags {
  std::map<std::string, std::string> values;  // TagLib property names: TITLE, ALBUMARTIST, ...
  Id3Text id3 = Id3Text::Utf8;
};

struct GenFile {
  std::string path;  // under the library's folder
  AudioFormat format = AudioFormat::Flac;
  int seconds = 2;                // 2 or 5: the silence is 2.3 s or 4.7 s long
  std::optional<GenTags> tags;    // none: no tag at all
};

// Writes the file under folder; fails the test (fatally) when a tool is missing or TagLib
// cannot save the tags.
void make_file(const std::filesystem::path& folder, const GenFile& f);

// Rewrites the tags of a file made before.
void retag(const std::filesystem::path& file, const GenTags& tags);

}  // namespace kv::exchange::test
