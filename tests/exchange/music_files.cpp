/*
 * Builds the tests' audio files in three steps: a silent source is encoded by command-line tools,
 * copied to its place in the library, then tagged. Sources stay in one temporary folder for the
 * whole process, so a format and length already there is only copied again. MP3 has its own
 * tagging branch, where ID3 version and text encoding are chosen. A fatal assertion only returns
 * from the function it stands in, so callers must check for it.
 */
#include "music_files.hpp"

#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <cstdlib>

namespace kv::exchange::test {

namespace fs = std::filesystem;

const char* medium_of(AudioFormat f) {
  switch (f) {
    case AudioFormat::Flac: return "FLAC";
    case AudioFormat::Mp3: return "MP3";
    case AudioFormat::Ogg: return "Ogg";
    case AudioFormat::Wav: return "WAV";
    case AudioFormat::Aiff: return "AIFF";
    case AudioFormat::WavPack: return "WavPack";
  }
  return "";
}

const char* extension_of(AudioFormat f) {
  switch (f) {
    case AudioFormat::Flac: return "flac";
    case AudioFormat::Mp3: return "mp3";
    case AudioFormat::Ogg: return "ogg";
    case AudioFormat::Wav: return "wav";
    case AudioFormat::Aiff: return "aiff";
    case AudioFormat::WavPack: return "wv";
  }
  return "";
}

namespace {

// The silent file of a format and length, made once per test program in a folder of its own.
::testing::AssertionResult silence(AudioFormat f, int seconds, fs::path& out) {
  // mkdtemp fills in the X's in place, so the name must be a writable array. This runs once: after
  // a failure the empty path stays, and later calls fail too.
  static const fs::path folder = [] {
    char name[] = "/tmp/korven-silence-XXXXXX";
    return fs::path(::mkdtemp(name) ? name : "");
  }();
  if (folder.empty()) return ::testing::AssertionFailure() << "no folder for the silent files";
  // Rounded to whole seconds, 2.3 is 2 and 4.7 is 5; cutting off the fraction would make the
  // longer one 4.
  const std::string length = seconds == 5 ? "4.7" : "2.3";
  out = folder / (std::to_string(seconds) + "." + extension_of(f));
  if (fs::exists(out)) return ::testing::AssertionSuccess();
  const std::string wav = (folder / (std::to_string(seconds) + "-source.wav")).string();
  const std::string sox = "sox -q -n -r 44100 -c 1 -b 16 ";
  std::string command;
  switch (f) {
    case AudioFormat::Flac:
      command = sox + wav + " trim 0 " + length + " && flac -s -f -o " + out.string() + " " + wav;
      break;
    case AudioFormat::Mp3:
      command = sox + wav + " trim 0 " + length + " && lame --quiet " + wav + " " + out.string();
      break;
    // sox picks the encoding from the output's extension, so these need no intermediate WAV.
    case AudioFormat::Ogg:
    case AudioFormat::Wav:
    case AudioFormat::Aiff:
    case AudioFormat::WavPack:
      command = "sox -q -n -r 44100 -c 1 " + out.string() + " trim 0 " + length;
      break;
  }
  if (std::system((command + " 2>/dev/null").c_str()) != 0 || !fs::exists(out)) {
    return ::testing::AssertionFailure() << "could not make " << out
                                         << " (sox, flac and lame make the tests' music files)";
  }
  return ::testing::AssertionSuccess();
}

// Without the explicit type TagLib takes the bytes as Latin-1, and an "é" would become two
// characters.
TagLib::String utf8(const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); }

}  // namespace

void retag(const fs::path& file, const GenTags& tags) {
  TagLib::PropertyMap map;
  for (const auto& [k, v] : tags.values) map.insert(utf8(k), TagLib::StringList(utf8(v)));
  if (file.extension() == ".mp3") {
    TagLib::MPEG::File mp3(file.c_str());
    ASSERT_TRUE(mp3.isValid()) << file;
    if (tags.id3 == Id3Text::Id3v1Only) {
      // ID3v1 has a few fixed fields of at most 30 bytes, so longer values are cut. StripOthers
      // removes other tags that would hide this.
      mp3.ID3v1Tag(true)->setProperties(map);
      ASSERT_TRUE(mp3.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers)) << file;
      return;
    }
    auto* factory = TagLib::ID3v2::FrameFactory::instance();
    const TagLib::String::Type type = tags.id3 == Id3Text::Latin1  ? TagLib::String::Latin1
                                      : tags.id3 == Id3Text::Utf16 ? TagLib::String::UTF16
                                                                   : TagLib::String::UTF8;
    // The factory is one object for the whole process, so the encoding is set back before the
    // result is asserted: a failing ASSERT_TRUE returns at once.
    factory->setDefaultTextEncoding(type);
    mp3.ID3v2Tag(true)->setProperties(map);
    // UTF-8 text exists only from ID3v2.4 on; ID3v2.3 knows Latin-1 and UTF-16.
    const bool saved = mp3.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                                tags.id3 == Id3Text::Utf8 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3);
    factory->setDefaultTextEncoding(TagLib::String::UTF8);
    ASSERT_TRUE(saved) << file;
    return;
  }
  TagLib::FileRef ref(file.c_str());
  // A null ref has no file behind it, so this must come before ref.file().
  ASSERT_FALSE(ref.isNull()) << file;
  ref.file()->setProperties(map);
  ASSERT_TRUE(ref.save()) << file;
}

void make_file(const fs::path& folder, const GenFile& f) {
  fs::path source;
  ASSERT_TRUE(silence(f.format, f.seconds, source));
  const fs::path to = folder / f.path;
  fs::create_directories(to.parent_path());
  fs::copy_file(source, to, fs::copy_options::overwrite_existing);
  if (f.tags) {
    ASSERT_NO_FATAL_FAILURE(retag(to, *f.tags));
  }
}

}  // namespace kv::exchange::test
