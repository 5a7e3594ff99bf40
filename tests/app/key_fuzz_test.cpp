// Random keys through the virtual terminal, from the main menu into every screen: typing
// (plain, accented, wide, control characters), moving, F-keys, Esc, Enter and pauses in
// typing. Seeded; the seed is printed first, so that a sanitizer report can be replayed
// with KORVEN_FUZZ_SEED. After each run the files are sound and the catalogue opens again.
//
// KORVEN_FUZZ_KEYS sets the keys per run (make soak runs many more).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "faults/integrity.hpp"
#include "app/app.hpp"
#include "app/settings_defaults.hpp"
#include "data/catalogue.hpp"
#include "support/start_up.hpp"
#include "ui/keys.hpp"
#include "ui/stop.hpp"
#include "ui/virtual_terminal.hpp"
#include "ui/window.hpp"

namespace kv::app {
namespace {

using namespace data;
namespace fs = std::filesystem;
namespace k = ui::key;
using VT = ui::VirtualTerminal;

// An unset or empty variable gives the fallback. The text is read as decimal, and strtol turns
// text without a leading number into 0.
long env_number(const char* name, long otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : otherwise;
}

// One random key, weighted towards what moves through the screens.
int random_key(std::mt19937& rng) {
  static const int kMoves[] = {k::Up,   k::Down, k::Left,     k::Right,    k::PgUp,  k::PgDn,
                               k::Home, k::End,  k::CtrlPgUp, k::CtrlPgDn, k::Tab,   k::ShiftTab};
  static const int kEdits[] = {k::Ins, k::Del, k::Backspace};
  // The last four are awkward for column counting: a combining accent, a right-to-left override, a
  // zero-width space and a no-break space.
  static const char32_t kWide[] = {U'é', U'É', U'ü', U'ñ', U'ß', U'ø', U'Ω', U'ž', U'中',
                                   U'😀', U'\u0301', U'\u202e', U'\u200b', U'\u00a0'};
  static const std::string kPrintable =  // no '/': every file a report writes stays here
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:;-+*#'\"!?()[]<>=_&%$@~^|\\";
  // The limits below are cumulative, so a key's share is the gap to the limit before it: Enter
  // takes 280 to 469, which is 19 in 100, and CtrlEsc only 550 to 559, which is 1 in 100. A new
  // kind of key has to take its share from a neighbour.
  const int roll = std::uniform_int_distribution<int>(0, 999)(rng);
  auto pick = [&](const auto& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
  };
  if (roll < 280) return pick(kMoves);
  if (roll < 470) return k::Enter;
  if (roll < 550) return k::Esc;
  if (roll < 560) return k::CtrlEsc;
  if (roll < 580) return k::CtrlEnter;
  if (roll < 780) return static_cast<unsigned char>(pick(kPrintable));
  if (roll < 820) return k::of(pick(kWide));
  if (roll < 850) return std::uniform_int_distribution<int>(1, 31)(rng);
  // Relies on the codes from F1 to F10 being consecutive.
  if (roll < 900) return std::uniform_int_distribution<int>(k::F1, k::F10)(rng);
  if (roll < 940) return pick(kEdits);
  if (roll < 960) return std::uniform_int_distribution<int>(160, 255)(rng);
  return VT::kPause;
}

class KeyFuzz : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    char name[] = "/tmp/korven-fuzz-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    fs::current_path(dir_);
    ASSERT_EQ(prepare_catalogue("."), "");
    cat.options = {};
    // Printed reports go to a file in the scratch directory, which is the current directory by
    // now, and so disappear with it.
    cat.options.printer = "file:printer.out";
    fresh_terminal();
    ASSERT_TRUE(start());
    for (const char* a : {"Miles Davis", "John Coltrane", "Abba"}) {
      ArtistRecord artist;
      artist.ARTIST = a;
      ASSERT_TRUE(cat.artists.add(artist).ok());
    }
    for (const char* c : {"Jazz", "Pop"}) {
      CategoryRecord category;
      category.CATEGORY = c;
      ASSERT_TRUE(cat.categories.add(category).ok());
    }
    for (const char* m : {"CD", "CASSETTE", "LP"}) {
      MediaRecord medium;
      medium.MEDIA = m;
      ASSERT_TRUE(cat.media.add(medium).ok());
    }
    // The remainders mix the values so that lists and reports have groups to break on: title 12 is
    // by Abba, Pop, on CASSETTE, with 12 % 5 = 2 songs. Titles 5, 10 and so on have no songs; the
    // thirty titles have 60 songs together.
    for (int32_t n = 1; n <= 30; ++n) {
      TitleRecord t;
      t.TITLE_NO = n;
      t.TITLE = "Title " + std::to_string(n);
      t.ARTIST = n % 3 ? "Miles Davis" : "Abba";
      t.CATEGORY = n % 2 ? "Jazz" : "Pop";
      t.MEDIA = n % 4 ? "CD" : "CASSETTE";
      t.REF_NO = std::to_string(n);
      ASSERT_TRUE(cat.titles.add(t).ok());
      for (int s = 1; s <= n % 5; ++s) {
        CutRecord song;
        song.TITLE_NO = n;
        song.CUT_NO = static_cast<uint8_t>(s);
        song.SONG_TITLE = "Song " + std::to_string(n) + "." + std::to_string(s);
        song.LENGTH = 300 + s;
        ASSERT_TRUE(cat.songs.add(song).ok());
      }
    }
  }
  void TearDown() override {
    EXPECT_TRUE(cat.close().ok());
    ui::use_backend(nullptr);
    fs::current_path(home_);
    // With an error code remove_all does not throw, so a failed clean-up cannot hide the result of
    // the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void fresh_terminal() { vt = test::fresh_terminal(); }
  bool start() { return test::open_catalogue(cat) == test::StartEnd::Returned; }

  data::Catalogue cat;
  VT* vt = nullptr;
  fs::path home_, dir_;
};

TEST_P(KeyFuzz, RandomKeysThroughEveryScreenKeepTheFilesSound) {
  // The variable overrides the parameter in all eight instances, so a replay needs only one of
  // them, picked with a test filter.
  const unsigned seed = static_cast<unsigned>(env_number("KORVEN_FUZZ_SEED", GetParam()));
  const long keys = env_number("KORVEN_FUZZ_KEYS", 40000);
  std::fprintf(stderr, "key fuzz: seed %u, %ld keys (replay: KORVEN_FUZZ_SEED=%u)\n", seed, keys,
               seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<int> script;
  script.reserve(static_cast<std::size_t>(keys));
  // The whole script is drawn before the program starts, so it depends on the seed and the count
  // alone and not on what the screens do. A smaller count with the same seed gives the beginning
  // of the same script.
  for (long i = 0; i < keys; ++i) script.push_back(random_key(rng));
  vt->keys(script);

  // The program as its user meets it: the main menu, again after Quit or a stop box.
  int runs = 0;
  // Running out of keys is the one regular way out. When the menu returns or the program ends
  // itself, the loop starts it again and the rest of the script goes on from there.
  for (;; ++runs) {
    try {
      run_main(cat);
    } catch (const ui::InputExhausted&) {
      break;
    } catch (const ui::ProgramEnd&) {
    }
    // A run that takes at least one key uses up the script, so there cannot be more runs than
    // keys. Without this limit a menu that returned at once would loop forever.
    ASSERT_LT(runs, keys) << "the main menu ended without taking a key";
  }

  EXPECT_TRUE(cat.close().ok());
  for (const char* f : {"KVDEF.DAT", "KVTITLE.DAT", "KVCUT.DAT", "KVART.DAT", "KVCAT.DAT",
                        "KVMEDIA.DAT"})
    EXPECT_EQ(faults::integrity(f), "ok") << f;
  fresh_terminal();
  ASSERT_TRUE(start()) << "the catalogue opens after the run";
  // Filled by the pass over the titles, where a failed insert shows a duplicate, then used to look
  // up the title of each song; the titles therefore have to be read first.
  std::set<int32_t> numbers;
  cat.titles.set_record_order();
  for (TitleRecord t; cat.titles.next(t).ok();)
    EXPECT_TRUE(numbers.insert(t.TITLE_NO).second) << "title number " << t.TITLE_NO << " twice";
  cat.songs.set_record_order();
  for (CutRecord song; cat.songs.next(song).ok();)
    EXPECT_TRUE(numbers.count(song.TITLE_NO)) << "a song of title " << song.TITLE_NO << ", which is gone";
  EXPECT_TRUE(cat.read_settings().ok()) << "the settings record is there";
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeyFuzz, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u),
                         [](const ::testing::TestParamInfo<unsigned>& i) {
                           // Test names may hold only letters, digits and underscores.
                           return "Seed" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kv::app
