// A generated music library scanned into an empty catalogue: several formats in nested
// folders, a set of two discs, compilations, files without tags, a broken file and one
// that is no music. The catalogue must hold what the generator's own table says it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/fold.hpp"
#include "exchange/fixture.hpp"
#include "exchange/scan.hpp"
#include "music_files.hpp"

namespace kv::exchange::test {
namespace {

namespace fs = std::filesystem;

struct WantSong {
  int number;
  std::string title, author;
  int seconds;
  int disc = 0;             // in the song's details
  std::string artist = "";  // the song's own artist, in its details
};

struct WantTitle {
  std::string title, artist, category, media;
  int year = 0;
  int discs = 0;  // in the details
  std::vector<WantSong> songs;
};

// The generator: the files it writes, and from its own table what each title must be.
struct Library {
  std::vector<GenFile> files;
  std::vector<WantTitle> titles;
  std::map<std::string, std::string> genre_spelling;  // folded -> the first spelling written

  std::string spelling(const std::string& genre) {
    return genre_spelling.try_emplace(base::fold(genre), genre).first->second;
  }
};

const AudioFormat kFormats[] = {AudioFormat::Flac, AudioFormat::Mp3,  AudioFormat::Ogg,
                                AudioFormat::Wav,  AudioFormat::Aiff, AudioFormat::WavPack};

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

Library library() {
  Library lib;
  // 24 albums of 10 songs by 8 artists, in every format; genres in two spellings.
  const char* genres[] = {"Rock", "Jazz", "rock", "Folk", "JAZZ", ""};
  for (int a = 1; a <= 24; ++a) {
    const std::string artist = "Artist " + two((a - 1) / 3 + 1);
    const std::string album = "Album " + two(a);
    const AudioFormat f = kFormats[a % 6];
    const std::string genre = genres[a % 6];
    WantTitle t{album, artist, genre.empty() ? "" : lib.spelling(genre), medium_of(f), 1970 + a, 0, {}};
    for (int k = 1; k <= 10; ++k) {
      const std::string song = "Song " + std::to_string(k) + " of " + album;
      const std::string composer = k % 3 == 0 ? "" : "Composer " + std::to_string(k % 3);
      const int seconds = (a + k) % 2 ? 5 : 2;
      GenTags tags{{{"TITLE", song}, {"ARTIST", artist}, {"ALBUM", album},
                    {"TRACKNUMBER", std::to_string(k) + "/10"}, {"DATE", std::to_string(1970 + a)}}};
      if (!composer.empty()) tags.values["COMPOSER"] = composer;
      if (!genre.empty()) tags.values["GENRE"] = genre;
      lib.files.push_back({artist + "/" + album + "/" + two(k) + " " + song + "." + extension_of(f), f,
                           seconds, tags});
      t.songs.push_back({k, song, composer, seconds});
    }
    lib.titles.push_back(t);
  }
  // A set of two discs, each in a folder of its own: one title, numbered on.
  {
    WantTitle t{"Big Set", "Artist 09", lib.spelling("Classical"), "FLAC", 2001, 2, {}};
    const int tracks[] = {8, 7};
    int number = 0;
    for (int disc = 1; disc <= 2; ++disc) {
      for (int k = 1; k <= tracks[disc - 1]; ++k) {
        const std::string song = "Part " + std::to_string(disc) + "." + std::to_string(k);
        lib.files.push_back({"Artist 09/Big Set/CD" + std::to_string(disc) + "/" + two(k) + ".flac",
                             AudioFormat::Flac, 2,
                             GenTags{{{"TITLE", song}, {"ARTIST", "Artist 09"}, {"ALBUM", "Big Set"},
                                      {"TRACKNUMBER", std::to_string(k)},
                                      {"DISCNUMBER", std::to_string(disc) + "/2"},
                                      {"DATE", "2001-05-04"}, {"GENRE", "Classical"}}}});
        t.songs.push_back({++number, song, "", 2, disc});
      }
    }
    lib.titles.push_back(t);
  }
  // A compilation under its album artist, and one only flagged as one.
  {
    WantTitle t{"Hits", "Various Artists", lib.spelling("Pop"), "MP3", 1999, 0, {}};
    for (int k = 1; k <= 12; ++k) {
      const std::string singer = "Singer " + std::to_string(k);
      lib.files.push_back({"Various/Hits/" + two(k) + ".mp3", AudioFormat::Mp3, 5,
                           GenTags{{{"TITLE", "Hit " + std::to_string(k)}, {"ARTIST", singer},
                                    {"ALBUMARTIST", "Various Artists"}, {"ALBUM", "Hits"},
                                    {"TRACKNUMBER", std::to_string(k)}, {"DATE", "1999"},
                                    {"GENRE", "Pop"}}}});
      t.songs.push_back({k, "Hit " + std::to_string(k), "", 5, 0, singer});
    }
    lib.titles.push_back(t);
    WantTitle mix{"Mix", "Various Artists", "", "FLAC", 0, 0, {}};
    for (int k = 1; k <= 5; ++k) {
      const std::string singer = "Band " + std::to_string(k);
      lib.files.push_back({"Various/Mix/" + two(k) + ".flac", AudioFormat::Flac, 2,
                           GenTags{{{"TITLE", "Track " + std::to_string(k)}, {"ARTIST", singer},
                                    {"ALBUM", "Mix"}, {"COMPILATION", "1"},
                                    {"TRACKNUMBER", std::to_string(k)}}}});
      mix.songs.push_back({k, "Track " + std::to_string(k), "", 2, 0, singer});
    }
    lib.titles.push_back(mix);
  }
  // Files without tags: their folder's name is the album, their own names the songs.
  {
    WantTitle t{"Untagged Album", "", "", "WAV", 0, 0, {}};
    const char* names[] = {"intro", "middle part", "the end"};
    for (int k = 0; k < 3; ++k) {
      lib.files.push_back({std::string("Loose/Untagged Album/") + names[k] + ".wav", AudioFormat::Wav,
                           k == 1 ? 5 : 2, std::nullopt});
      t.songs.push_back({k + 1, names[k], "", k == 1 ? 5 : 2});
    }
    lib.titles.push_back(t);
  }
  return lib;
}

class ScanLibrary : public ExchangeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExchangeTest::SetUp());
    music = root / "music";
    for (const GenFile& f : lib.files) ASSERT_NO_FATAL_FAILURE(make_file(music, f));
    std::ofstream(music / "Loose" / "broken.flac") << "fLaC but nothing a decoder could use";
    std::ofstream(music / "Loose" / "cover.jpg") << "\xff\xd8\xff not really a picture";
  }

  // Compares the catalogue with the titles wanted, each found by its title and artist.
  void expect_titles(const std::vector<WantTitle>& want) {
    const auto stored = titles();
    ASSERT_EQ(stored.size(), want.size());
    for (const WantTitle& w : want) {
      SCOPED_TRACE(w.title + " by " + w.artist);
      const auto it = std::find_if(stored.begin(), stored.end(), [&](const StoredTitle& s) {
        return s.title.TITLE.str() == w.title && s.title.ARTIST.str() == w.artist;
      });
      ASSERT_NE(it, stored.end());
      const data::TitleRecord& t = it->title;
      EXPECT_EQ(t.CATEGORY.str(), w.category);
      EXPECT_EQ(t.MEDIA.str(), w.media);
      EXPECT_EQ(t.TAPE_SOURCE.str(), w.media);
      EXPECT_EQ(t.COPYRIGHT, w.year);
      int total = 0;
      for (const WantSong& s : w.songs) total += s.seconds;
      EXPECT_EQ(t.TOTAL_LENGTH, total * 100 + 1);
      EXPECT_EQ(it->details ? int(it->details->DISCS) : 0, w.discs);
      // Details only for what the title's fields cannot hold.
      EXPECT_EQ(it->details.has_value(), w.discs > 0);
      ASSERT_EQ(it->songs.size(), w.songs.size());
      for (std::size_t i = 0; i < w.songs.size(); ++i) {
        const WantSong& ws = w.songs[i];
        const data::CutRecord& c = it->songs[i];
        SCOPED_TRACE(ws.title);
        EXPECT_EQ(c.CUT_NO, ws.number);
        EXPECT_EQ(c.SONG_TITLE.str(), ws.title);
        EXPECT_EQ(c.AUTHOR.str(), ws.author);
        EXPECT_EQ(c.LENGTH, ws.seconds);  // under a minute: the seconds are the length
        const auto d = std::find_if(it->song_details.begin(), it->song_details.end(),
                                    [&](const data::SongDetailRecord& sd) { return sd.CUT_NO == c.CUT_NO; });
        EXPECT_EQ(d == it->song_details.end() ? 0 : int(d->DISC), ws.disc);
        EXPECT_EQ(d == it->song_details.end() ? "" : d->ARTIST.str(), ws.artist);
      }
    }
  }

  Library lib = library();
  fs::path music;
};

TEST_F(ScanLibrary, EveryAlbumBecomesATitleWithItsSongs) {
  const ScanResult r = scan_folder(dir, music, {});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_NO_FATAL_FAILURE(expect_titles(lib.titles));
  const ScanSummary& s = r.summary;
  EXPECT_EQ(s.titles_added, long(lib.titles.size()));
  EXPECT_EQ(s.songs, long(lib.files.size()));
  EXPECT_EQ(s.files_added, long(lib.files.size()));
  EXPECT_EQ(s.files_untagged, 3);
  EXPECT_EQ(s.files_unreadable, 1);
  EXPECT_EQ(s.other_files, 1);
  // The broken file and those without tags are each reported with their path.
  const std::string loose = (music / "Loose").string();
  EXPECT_NE(std::find(r.notices.begin(), r.notices.end(),
                      loose + "/Untagged Album/intro.wav: no tags: named by its folder and file names"),
            r.notices.end());
  EXPECT_EQ(std::count_if(r.notices.begin(), r.notices.end(),
                          [&](const std::string& n) { return n.rfind(loose + "/broken.flac: ", 0) == 0; }),
            1);
  // The lookup tables hold each value once, in the spelling stored first.
  EXPECT_EQ(categories(), (std::vector<std::string>{"Classical", "Folk", "Jazz", "Pop", "rock"}));
  EXPECT_EQ(media(), (std::vector<std::string>{"AIFF", "FLAC", "MP3", "Ogg", "WAV", "WavPack"}));
  const auto a = artists();
  EXPECT_EQ(a.size(), 10u);  // Artist 01 to 09 and Various Artists: a blank one is no entry
  EXPECT_NE(std::find(a.begin(), a.end(), "Various Artists"), a.end());
}

TEST_F(ScanLibrary, DiscsApartInTheSettingsMakeATitleOfEachDisc) {
  std::ofstream(dir / "KORVEN.INI") << "scan discs = apart\n";
  // The files read wait in the temporary file rather than in memory: as in a large folder.
  const ScanResult r = scan_folder(dir, music, {.held_in_memory = 0});
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<WantTitle> want;
  for (const WantTitle& t : lib.titles) {
    if (t.title != "Big Set") {
      want.push_back(t);
      continue;
    }
    for (int disc = 1; disc <= 2; ++disc) {
      WantTitle d = t;
      d.title = "Big Set (disc " + std::to_string(disc) + ")";
      d.discs = 0;
      d.songs.clear();
      int number = 0;
      for (WantSong s : t.songs) {
        if (s.disc != disc) continue;
        s.number = ++number;
        s.disc = 0;
        d.songs.push_back(s);
      }
      want.push_back(d);
    }
  }
  ASSERT_NO_FATAL_FAILURE(expect_titles(want));
}

}  // namespace
}  // namespace kv::exchange::test
