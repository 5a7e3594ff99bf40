// Crash trials: the real program in tmux at 80x25 on a small catalogue, a seeded session of
// adds, songs, deletes and copies, and SIGKILL at a random instant of it. Its syncs are
// slowed as on a slow disk (slow_sync.cpp), so that the kill lands inside a commit as
// often as around it. The program is started again at once, and then:
//   - it opens to its main menu (no refusal, whatever the kill left),
//   - every write whose screen moved on is on disk, the one in flight is all or nothing,
//   - no song is without its title, title numbers are unique, integrity_check is ok,
//   - no super-journal of a crashed commit is left,
//   - the search index answers as the records do: every word of a title or song finds
//     exactly the titles whose records hold it.
// KORVEN_CRASH_TRIALS sets the trials per shard, KORVEN_CRASH_SEED the first seed (a
// failing trial prints its seed); make soak runs thousands.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "faults/integrity.hpp"
#include "data/catalogue.hpp"
#include "data/search.hpp"
#include "e2e/tmux.hpp"

namespace kv::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

long env_number(const char* name, long otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : otherwise;
}

// What the files must hold for one title text: how many titles have it, and the songs of
// each.
struct Expect {
  int titles = 0;
  int songs = 0;
  bool operator==(const Expect&) const = default;
};
using Model = std::map<std::string, Expect>;

struct Stored {
  Model by_title;
  std::vector<int32_t> numbers;
  std::vector<int32_t> song_titles;  // the TITLE_NO of every song
};

// Rows of one query on a file, each as its columns' text.
std::vector<std::vector<std::string>> rows(const std::string& path, const char* sql) {
  std::vector<std::vector<std::string>> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << path << " does not open: " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << path << ": " << sql << ": " << sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> r;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const auto* t = sqlite3_column_text(s, i);
        r.push_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(std::move(r));
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

class CrashTrials : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kv-crash-" + std::to_string(getpid()) + "-" + std::to_string(GetParam()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    t_.reset();
    fs::remove_all(dir_);
  }

  void prepare() {
    t_.reset();
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    const std::string cmd = std::string(KORVEN_INIT_BIN) + " '" + dir_.string() + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    using namespace data;
    // Back in the test's folder with the files closed, however the filling ends.
    struct Back {
      fs::path home;
      Catalogue& cat;
      ~Back() {
        EXPECT_TRUE(cat.close().ok());
        fs::current_path(home);
      }
    };
    const fs::path home = fs::current_path();
    fs::current_path(dir_);
    Catalogue cat;
    const Back back{home, cat};
    for (Table* table : cat.tables()) {
      Status s = table->open();
      if (s.code() == FILE_NOT_FOUND) s = table->create();
      ASSERT_TRUE(s.ok()) << table->layout().file << ": " << s.text();
    }
    ArtistRecord artist;
    artist.ARTIST = "Artist";
    ASSERT_TRUE(cat.artists.add(artist).ok());
    CategoryRecord category;
    category.CATEGORY = "Rock";
    ASSERT_TRUE(cat.categories.add(category).ok());
    MediaRecord medium;
    medium.MEDIA = "CD";
    ASSERT_TRUE(cat.media.add(medium).ok());
    for (int32_t n = 1; n <= 3; ++n) {
      TitleRecord title;
      title.TITLE_NO = n;
      title.TITLE = "Base " + std::to_string(n);
      title.ARTIST = "Artist";
      title.CATEGORY = "Rock";
      title.MEDIA = "CD";
      ASSERT_TRUE(cat.titles.add(title).ok());
      for (int s = 1; s <= 2; ++s) {
        CutRecord song;
        song.TITLE_NO = n;
        song.CUT_NO = static_cast<uint8_t>(s);
        song.SONG_TITLE = "Base song";
        ASSERT_TRUE(cat.songs.add(song).ok());
      }
      model_["Base " + std::to_string(n)] = {1, 2};
    }
  }
  void start() {
    // Each sync as slow as a slow disk's: a kill lands inside commits often.
    t_ = std::make_unique<Tmux>(std::vector<std::string>{KORVEN_BIN}, dir_.string(),
                                std::map<std::string, std::string>{{"LANG", "C.UTF-8"},
                                                                   {"LD_PRELOAD", SLOW_SYNC_LIB}});
  }
  [[nodiscard]] ::testing::AssertionResult wait(const std::string& text) {
    return t_->wait_for(text);
  }
  [[nodiscard]] ::testing::AssertionResult wait_list_without(const std::string& gone) {
    return t_->wait_for("the title list without \"" + gone + "\"", [&](const std::string& s) {
      return s.find("Find by Title:") != std::string::npos && s.find(gone) == std::string::npos;
    });
  }
  bool dead() { return t_->query("#{pane_dead}") == "1"; }

  Stored stored() {
    Stored out;
    const std::string titles = (dir_ / "KVTITLE.DAT").string();
    const std::string songs = (dir_ / "KVCUT.DAT").string();
    std::map<int32_t, std::string> title_of;
    for (const auto& r : rows(titles, "SELECT TITLE_NO, TITLE FROM records")) {
      const int32_t no = std::stoi(r[0]);
      out.numbers.push_back(no);
      title_of[no] = r[1];
      ++out.by_title[r[1]].titles;
    }
    std::map<int32_t, int> per_title;
    for (const auto& r : rows(songs, "SELECT TITLE_NO FROM records")) {
      out.song_titles.push_back(std::stoi(r[0]));
      ++per_title[std::stoi(r[0])];
    }
    // Songs per title text: titles of one text all have the same songs here.
    for (const auto& [no, text] : title_of) out.by_title[text].songs = per_title[no];
    return out;
  }

  // Every word of the stored titles and songs, searched in its field, finds exactly the
  // titles whose records hold it (the trial's texts are ASCII words).
  void search_in_step() {
    std::map<std::string, std::set<int32_t>> title_words, song_words;
    auto words_of = [](const std::string& text, int32_t no, std::map<std::string, std::set<int32_t>>& m) {
      std::string w;
      for (char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c))) {
          w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!w.empty()) {
          m[w].insert(no);
          w.clear();
        }
      }
    };
    std::set<int32_t> titles;
    for (const auto& r : rows((dir_ / "KVTITLE.DAT").string(), "SELECT TITLE_NO, TITLE FROM records")) {
      words_of(r[1], std::stoi(r[0]), title_words);
      titles.insert(std::stoi(r[0]));
    }
    for (const auto& r : rows((dir_ / "KVCUT.DAT").string(), "SELECT TITLE_NO, SONG_TITLE FROM records"))
      if (titles.count(std::stoi(r[0]))) words_of(r[1], std::stoi(r[0]), song_words);
    data::Catalogue cat(dir_.string());
    for (data::Table* table : cat.tables()) ASSERT_TRUE(table->open().ok()) << table->layout().file;
    data::TitleSearch search(cat);
    for (const auto& [field, words] : {std::pair{"title:", &title_words}, std::pair{"song:", &song_words}}) {
      for (const auto& [word, want] : *words) {
        data::SearchQuery q;
        std::string error;
        ASSERT_TRUE(data::parse_search(field + word, q, error)) << error;
        std::vector<data::SearchHit> hits;
        ASSERT_TRUE(search.page(q, nullptr, true, 10000, hits).ok());
        std::set<int32_t> got;
        for (const auto& h : hits) got.insert(h.title.TITLE_NO);
        EXPECT_EQ(got, want) << "the index is out of step for " << field << word;
      }
    }
    EXPECT_TRUE(cat.close().ok());
  }

  // One trial; the seed decides the session and the moment of the kill.
  void trial(unsigned seed);

  fs::path dir_;
  std::unique_ptr<Tmux> t_;
  Model model_;
};

enum class Op { Add, Song, Delete, Copy };

void CrashTrials::trial(unsigned seed) {
  SCOPED_TRACE("crash trial seed " + std::to_string(seed) + " (KORVEN_CRASH_SEED=" +
               std::to_string(seed) + " KORVEN_CRASH_TRIALS=1 replays it)");
  std::mt19937 rng(seed);
  model_.clear();
  ASSERT_NO_FATAL_FAILURE(prepare());
  start();
  ASSERT_TRUE(wait(" Quit "));
  t_->keys({"Enter"});
  ASSERT_TRUE(wait("Find by Title:"));

  const int before_kill = std::uniform_int_distribution<int>(0, 5)(rng);
  std::string current;  // the highlighted title, when known
  int made = 0;
  for (int i = 0; i <= before_kill; ++i) {
    const bool last = i == before_kill;
    Op op = Op::Add;
    if (!current.empty()) {
      // The write the kill meets is more often one that spans both files.
      const int roll = std::uniform_int_distribution<int>(0, 19)(rng);
      op = last ? (roll < 2 ? Op::Add : roll < 6 ? Op::Song : roll < 13 ? Op::Delete : Op::Copy)
                : (roll < 10 ? Op::Song : static_cast<Op>(roll % 4));
      // A delete or copy of a title without songs would touch one file only.
      if ((op == Op::Delete || op == Op::Copy) && model_[current].songs == 0) op = Op::Song;
    }
    const std::string name = "Trial " + std::to_string(seed) + " T" + std::to_string(++made);
    Model after = model_;
    std::vector<std::string> final_keys;
    std::function<::testing::AssertionResult()> confirmed;
    switch (op) {
      case Op::Add:
        t_->keys({"IC"});
        ASSERT_TRUE(wait("Record will be Added"));
        t_->type(name);
        t_->keys({"Enter"});
        t_->type("Artist");
        t_->keys({"Enter"});
        t_->type("Rock");
        t_->keys({"Enter"});
        t_->type("CD");
        for (int e = 0; e < 6; ++e) t_->keys({"Enter"});
        final_keys = {"Enter"};
        after[name] = {1, 0};
        confirmed = [&, name] {
          return t_->wait_for("the list with the new title", [&](const std::string& s) {
            return s.find("Find by Title:") != std::string::npos && s.find(name) != std::string::npos &&
                   s.find("Record will be Added") == std::string::npos;
          });
        };
        break;
      case Op::Song: {
        const int songs = model_[current].songs;
        t_->keys({"F2"});
        if (songs > 0) {
          ASSERT_TRUE(wait("Total Length:"));
          t_->keys({"IC"});
        }
        ASSERT_TRUE(wait("Record will be Added"));
        t_->keys({"Enter"});
        t_->type("Song " + std::to_string(made));
        t_->keys({"Enter", "Enter"});
        t_->type("0312");
        t_->keys({"Enter"});
        final_keys = {"Enter"};
        after[current].songs += 1;
        const std::string song = "Song " + std::to_string(made);
        confirmed = [&, song] {
          auto shown = t_->wait_for("the songs with the new one", [&](const std::string& s) {
            return s.find("Total Length:") != std::string::npos && s.find(song) != std::string::npos &&
                   s.find("Record will be Added") == std::string::npos;
          });
          if (!shown) return shown;
          t_->keys({"Escape"});
          return wait("Find by Title:");
        };
        break;
      }
      case Op::Delete:
        t_->keys({"DC"});
        ASSERT_TRUE(wait("Press Enter to Delete"));
        final_keys = {"Enter"};
        after[current] = {0, 0};
        confirmed = [&, gone = current] { return wait_list_without("Press Enter to Delete"); };
        break;
      case Op::Copy:
        t_->keys({"F5"});
        ASSERT_TRUE(wait("Press ENTER to Copy Title"));
        final_keys = {"Enter"};
        after[current].titles = 2;
        confirmed = [&] {
          // The copy is stored before its form opens.
          auto shown = wait("Record will be Changed");
          if (!shown) return shown;
          t_->keys({"Escape"});
          return wait("Find by Title:");
        };
        break;
    }
    t_->keys(final_keys);
    if (last) {
      // The kill: during the write as often as after it, or a while later.
      const int where = std::uniform_int_distribution<int>(0, 19)(rng);
      const int delay = where < 17 ? std::uniform_int_distribution<int>(0, 120)(rng)
                                   : std::uniform_int_distribution<int>(200, 500)(rng);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      const pid_t pid = static_cast<pid_t>(std::stol(t_->query("#{pane_pid}")));
      ASSERT_EQ(::kill(pid, SIGKILL), 0);
      // The write in flight: either state of that title, never a part of it.
      const std::string key = op == Op::Add ? name : current;
      const Expect old_state = model_.count(key) ? model_[key] : Expect{};
      const Expect new_state = after[key];
      for (int w = 0; w < 200 && !dead(); ++w) std::this_thread::sleep_for(5ms);
      ASSERT_TRUE(dead());

      // Started again at once: it opens to its main menu.
      start();
      ASSERT_TRUE(
          t_->wait_for("the main menu, the rollback's message or a stop", [](const std::string& s) {
            return s.find(" Quit ") != std::string::npos ||
                   s.find("UNFINISHED CHANGE UNDONE") != std::string::npos ||
                   s.find("Program Stop") != std::string::npos;
          }));
      ASSERT_EQ(t_->screen().find("Program Stop"), std::string::npos) << t_->screen();
      const bool told = t_->screen().find("UNFINISHED CHANGE UNDONE") != std::string::npos;
      if (told) t_->keys({"Enter"});
      ASSERT_TRUE(wait(" Quit "));
      for (const auto& e : fs::directory_iterator(dir_)) {
        EXPECT_EQ(e.path().filename().string().find("KORVEN.LCK-mj"), std::string::npos)
            << "a super-journal is left: " << e.path();
      }
      t_->keys({"C-x"});
      for (int w = 0; w < 400 && !dead(); ++w) std::this_thread::sleep_for(5ms);
      ASSERT_TRUE(dead()) << t_->screen();
      t_.reset();

      for (const char* f : {"KVDEF.DAT", "KVTITLE.DAT", "KVCUT.DAT", "KVART.DAT", "KVCAT.DAT",
                            "KVMEDIA.DAT"}) {
        EXPECT_EQ(faults::integrity((dir_ / f).string()), "ok") << f;
      }
      const Stored s = stored();
      std::set<int32_t> numbers(s.numbers.begin(), s.numbers.end());
      EXPECT_EQ(numbers.size(), s.numbers.size()) << "title numbers are unique";
      for (int32_t no : s.song_titles) {
        EXPECT_TRUE(numbers.count(no)) << "a song of title " << no << " that is gone";
      }
      for (const auto& [text, want] : model_) {
        if (text == key) continue;
        const Expect got = s.by_title.count(text) ? s.by_title.at(text) : Expect{};
        EXPECT_EQ(got.titles, want.titles) << text << ": a confirmed write is lost";
        if (want.titles > 0) {
          EXPECT_EQ(got.songs, want.songs) << text;
        }
      }
      const Expect got = s.by_title.count(key) ? s.by_title.at(key) : Expect{};
      const auto same = [](const Expect& a, const Expect& b) {
        return a.titles == b.titles && (a.titles == 0 || a.songs == b.songs);
      };
      EXPECT_TRUE(same(got, old_state) || same(got, new_state))
          << key << ": the write in flight left " << got.titles << " titles with " << got.songs
          << " songs (before " << old_state.titles << "/" << old_state.songs << ", after "
          << new_state.titles << "/" << new_state.songs << ")";
      if (std::getenv("KORVEN_CRASH_VERBOSE"))
        std::fprintf(stderr, "trial %u: %d writes confirmed, killed %d ms into op %d; in flight %s%s\n",
                     seed, i, delay, static_cast<int>(op),
                     same(got, new_state) ? (same(old_state, new_state) ? "-" : "kept") : "undone",
                     told ? ", rollback told" : "");
      for (const auto& [text, have] : s.by_title) {
        EXPECT_TRUE(model_.count(text) || text == key) << "a title nobody wrote: " << text;
      }
      ASSERT_NO_FATAL_FAILURE(search_in_step());
      return;
    }
    ASSERT_TRUE(confirmed());
    model_ = after;
    current = op == Op::Add || op == Op::Song ? (op == Op::Add ? name : current) : "";
    // Now and then the terminal is resized and given back.
    if (std::uniform_int_distribution<int>(0, 5)(rng) == 0) {
      t_->resize(100, 30);
      t_->resize(80, 25);
      ASSERT_TRUE(wait("Find by Title:"));
    }
  }
}

TEST_P(CrashTrials, AKillAtAnyInstantLosesNoConfirmedWriteAndTheProgramOpensAgain) {
  const long trials = env_number("KORVEN_CRASH_TRIALS", 6);
  const long first = env_number("KORVEN_CRASH_SEED", 1000 * (GetParam() + 1));
  for (long i = 0; i < trials; ++i) {
    trial(static_cast<unsigned>(first + i));
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, CrashTrials, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "Shard" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace kv::e2e
