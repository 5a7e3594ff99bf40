// Every error code the store gives, with real files: missing, unreadable, held by another
// program, not ours, duplicate keys, too many files, and damaged keys repaired.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <string>

#include "data/file.hpp"
#include "data/records.hpp"
#include "support/bound_file.hpp"
#include "data/schema.hpp"
#include "fixture.hpp"

namespace kv::data {
using kv::test::BoundFile;

namespace {

using testing::kOk;
using testing::StoreTest;

// What kv_key() of a raw connection returns: the store's key of every text, except for
// `text` (when set), whose key is `value`, stored as a BLOB or, with as_text, as TEXT.
struct KeyRule {
  std::string text;
  std::string value;
  bool as_text = false;
  bool old_latin1 = false;  // every key folded as an older program did (see below)
};

void raw_key(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* rule = static_cast<const KeyRule*>(sqlite3_user_data(ctx));
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string t(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  std::string k = detail::key_text(t, 0);
  if (rule->old_latin1) {
    // a to z and à to þ to capitals (é and à are the ones the tests use): É after Z.
    k = t;
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (auto [from, to] : {std::pair{"\u00e9", "\u00c9"}, std::pair{"\u00e0", "\u00c0"}}) {
      for (std::size_t at; (at = k.find(from)) != std::string::npos;) k.replace(at, 2, to);
    }
  } else if (!rule->text.empty() && t == rule->text) {
    k = rule->value;
  }
  if (rule->as_text && t == rule->text) {
    sqlite3_result_text(ctx, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_result_blob(ctx, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
  }
}

// Runs SQL on a record file with a plain SQLite connection of its own, whose kv_key()
// follows `rule` (by default the store's own): index entries it writes (REINDEX, say)
// hold the keys that rule gives.
void raw(const std::string& path, const std::string& sql, const KeyRule& rule = {}) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_create_function_v2(db, detail::kKeyFunction, 1,
                                       SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       const_cast<KeyRule*>(&rule), raw_key, nullptr, nullptr,
                                       nullptr),
            SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  const std::string why = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << why << " in " << sql;
}

// Runs f in a child process and returns its exit status (f's result).
int in_child(const std::function<int()>& f) {
  pid_t pid = fork();
  if (pid == 0) _exit(f());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Errors : public StoreTest {
 protected:
  TitleRecord tit;
  BoundFile<TitleRecord> titles{tit};
  static std::string title_of(int i) { return "Title " + std::to_string(1000 + (i * 7919) % 1000); }
  void make_titles(int n) {
    ASSERT_EQ(titles.table().create(), kOk);
    for (int i = 1; i <= n; ++i) {
      titles.clear();
      tit.TITLE = title_of(i);
      tit.TITLE_NO = i;
      tit.ARTIST = "Artist " + std::to_string(i % 5);
      tit.CATEGORY = i % 2 ? "Rock" : "Jazz";
      titles.add();
      ASSERT_EQ(titles.error_code(), 0);
    }
    titles.close();
  }
  // Reads TITLE_KEY forward and checks it is in order of the folded title.
  void expect_title_order(int n) {
    titles.set(TitleRecord::TITLE_KEY);
    std::string last;
    int count = 0;
    while (!titles.at_end()) {
      titles.next();
      ASSERT_EQ(titles.error_code(), 0);
      std::string t = detail::key_text(tit.TITLE.str(), 40);
      EXPECT_LE(last, t);
      last = t;
      ++count;
    }
    EXPECT_EQ(count, n);
  }
};

TEST_F(Errors, MissingFileIs2) {
  const Status s = titles.table().open();
  EXPECT_EQ(s.code(), 2);
  EXPECT_EQ(s.text(), "FILE NOT FOUND");
  EXPECT_FALSE(titles.is_open());
  EXPECT_FALSE(std::filesystem::exists("KVTITLE.DAT"));  // opening creates nothing
}

TEST_F(Errors, CreateReplacesNothing) {
  ASSERT_NO_FATAL_FAILURE(make_titles(3));
  EXPECT_EQ(titles.table().create(), Status(ACCESS_DENIED));
  EXPECT_EQ(titles.table().open(), kOk);
  EXPECT_EQ(titles.records(), 3);
}

TEST_F(Errors, FileThatCannotBeWrittenIs5) {
  ASSERT_NO_FATAL_FAILURE(make_titles(2));
  chmod("KVTITLE.DAT", 0444);
  if (geteuid() == 0) {
    // Root writes anyway: try as an unprivileged user.
    chmod(dir_.path().c_str(), 0777);
    int code = in_child([] {
      if (setgid(65534) != 0 || setuid(65534) != 0) return 99;
      Table t(TitleRecord::layout());
      return t.open().code();
    });
    EXPECT_EQ(code, 5);
  } else {
    const Status s = titles.table().open();
    EXPECT_EQ(s.code(), 5);
    EXPECT_EQ(s.text(), "ACCESS DENIED");
  }
  chmod("KVTITLE.DAT", 0644);
  EXPECT_EQ(titles.table().open(), kOk);
}

TEST_F(Errors, FileHeldByAnotherProgramIs5AtOnce) {
  ASSERT_NO_FATAL_FAILURE(make_titles(2));
  int ready[2], quit[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(quit), 0);
  pid_t pid = fork();
  if (pid == 0) {  // the other copy of the program: opens the file and keeps it
    Table t(TitleRecord::layout());
    char c = t.open().ok() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(quit[0], &c, 1) != 1) _exit(3);
    _exit(t.close().ok() ? 0 : 4);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  // A running holder is refused without waiting for it: the open returns while the
  // other copy still holds the file (it is only told to quit below).
  EXPECT_EQ(titles.table().open(), Status(ACCESS_DENIED));
  EXPECT_FALSE(titles.is_open());
  EXPECT_EQ(titles.table().failed_file(), "KVTITLE") << "the file is held, not the anchor";
  ASSERT_EQ(write(quit[1], "q", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(titles.table().open(), kOk);
  EXPECT_EQ(titles.records(), 2);
}

TEST_F(Errors, FileLockedByAnotherConnectionIs5) {
  ASSERT_NO_FATAL_FAILURE(make_titles(1));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open("KVTITLE.DAT", &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(titles.table().open(), Status(ACCESS_DENIED));
  sqlite3_close(db);
  EXPECT_EQ(titles.table().open(), kOk);
}

TEST_F(Errors, NotADatabaseIs36) {
  const std::string contents[] = {
      "This is a plain text file, not a database at all. " + std::string(600, 'x'), ""};
  for (const auto& text : contents) {
    std::ofstream("KVTITLE.DAT", std::ios::trunc) << text;
    const Status s = titles.table().open();
    EXPECT_EQ(s.code(), 36) << text.size();
    EXPECT_EQ(s.text(), "INVALID DATA FILE");
    EXPECT_FALSE(titles.is_open());
  }
}

TEST_F(Errors, ForeignDatabaseIs36) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("KVTITLE.DAT", &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE records (x); INSERT INTO records VALUES (1)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
  }
  EXPECT_EQ(titles.table().open(), Status(INVALID_DATA_FILE));
  // One of ours, but holding another record file's layout.
  std::filesystem::remove("KVTITLE.DAT");
  Table artists(ArtistRecord::layout());
  ASSERT_EQ(artists.create(), kOk);
  ASSERT_EQ(artists.close(), kOk);
  std::filesystem::rename("KVART.DAT", "KVTITLE.DAT");
  EXPECT_EQ(titles.table().open(), Status(INVALID_DATA_FILE));
}

TEST_F(Errors, DuplicateUniqueKeyIs40AndWritesNothing) {
  ArtistRecord art;
  BoundFile<ArtistRecord> artists(art);
  ASSERT_EQ(artists.table().create(), kOk);
  art.ARTIST = "Édith Piaf";
  artists.add();
  ASSERT_EQ(artists.error_code(), 0);
  art.ARTIST = "ÉDITH PIAF  ";  // same key value: folded, blank-padded
  artists.add();
  EXPECT_EQ(artists.error_code(), 40);
  EXPECT_EQ(artists.error_text(), "CREATES DUPLICATE KEY");
  art.ARTIST =
      "\xC3\xA9"
      "dith piaf";  // é folds to É
  artists.add();
  EXPECT_EQ(artists.error_code(), 40);
  EXPECT_EQ(artists.records(), 1);

  ASSERT_NO_FATAL_FAILURE(make_titles(3));
  titles.open();
  titles.get(2);
  tit.TITLE_NO = 3;
  tit.TITLE = "changed";
  titles.put();
  EXPECT_EQ(titles.error_code(), 40);
  titles.get(2);
  EXPECT_EQ(tit.TITLE_NO, 2);
  EXPECT_NE(tit.TITLE, "changed");
  tit.TITLE_NO = 2;  // its own value is no duplicate
  titles.put();
  EXPECT_EQ(titles.error_code(), 0);
  titles.clear();
  tit.TITLE_NO = 1;
  titles.add();
  EXPECT_EQ(titles.error_code(), 40);
  EXPECT_EQ(titles.records(), 3);
}

TEST_F(Errors, TooManyOpenFilesIs4) {
  std::vector<Layout> layouts;
  for (int i = 0; i < 12; ++i)
    layouts.push_back(Layout{"F" + std::to_string(i), "F", {{"A", Kind::Text, 4}}, {}});
  std::vector<std::unique_ptr<Table>> tables;
  int first_fail = -1;
  for (int i = 0; i < 12; ++i) {
    tables.push_back(std::make_unique<Table>(layouts[static_cast<std::size_t>(i)]));
    const Status s = tables.back()->create();
    if (!s.ok() && first_fail < 0) {
      first_fail = i;
      EXPECT_EQ(s.code(), 4);
      EXPECT_EQ(s.text(), "TOO MANY OPEN FILES");
    }
  }
  EXPECT_EQ(first_fail, 10);  // SQLite attaches at most 10 databases to one connection
  EXPECT_FALSE(std::filesystem::exists("F10.DAT"));
}

// Damage done with raw SQLite while the file is closed; open() must report 46, the file
// stays open, build_keys() repairs, and the next open is clean.
struct Damage {
  const char* name;
  std::string sql;
  KeyRule rule;  // kv_key() of the connection that runs sql
};

TEST_F(Errors, DamagedKeysAre46AndBuildKeysRepairs) {
  const Damage cases[] = {
      {"index dropped", "DROP INDEX \"ARTIST_KEY\""},
      {"index of a composite key dropped", "DROP INDEX \"CAT_KEY\""},
      {"stored key value wrong (first entry)", "REINDEX \"TITLE_KEY\"",
       {.text = title_of(7), .value = std::string(1, '\0')}},
      {"stored key value wrong (last entry)", "REINDEX \"REF_NO_KEY\"",
       {.text = title_of(7), .value = std::string(200, '\xFF')}},
      {"stored key value of another type", "REINDEX \"ARTIST_KEY\"",
       {.text = "Artist 1", .value = detail::key_text("Artist 1", 0), .as_text = true}},
      {"numeric key value wrong",
       "DROP INDEX \"TITLE_NO_KEY\"; CREATE INDEX \"TITLE_NO_KEY\" ON records (-\"TITLE_NO\"); "
       "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, '-', '') "
       "WHERE name = 'TITLE_NO_KEY'; PRAGMA writable_schema=OFF"},
      {"index definition altered",
       "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, '\"TITLE\"))', "
       "'\"TITLE\") DESC)') "
       "WHERE name = 'TITLE_KEY'; PRAGMA writable_schema=OFF"},
      {"index moved to another column",
       "DROP INDEX \"MEDIA_KEY\"; CREATE INDEX \"MEDIA_KEY\" ON records (kv_key(\"ARTIST\"), "
       "kv_key(\"MEDIA\"))"},
      {"index on another function",
       "DROP INDEX \"TITLE_KEY\"; CREATE INDEX \"TITLE_KEY\" ON records (upper(\"TITLE\"))"},
      {"extra index", "CREATE INDEX extra ON records (\"TITLE\")"},
      {"folding rule changed", "UPDATE meta SET value = 'older rule' WHERE name = 'fold'"},
      {"key form of an earlier version", "DELETE FROM meta WHERE name = 'keyform'"},
      {"key definitions changed",
       "UPDATE meta SET value = 'TITLE_KEY(0):DUP;' WHERE name = 'keys'"},
      {"key column of an earlier version", "ALTER TABLE records ADD COLUMN \"K0_0\" BLOB"},
  };
  for (const auto& d : cases) {
    SCOPED_TRACE(d.name);
    {
      testing::TempDir sub;
      ASSERT_NO_FATAL_FAILURE(make_titles(40));
      ASSERT_NO_FATAL_FAILURE(raw("KVTITLE.DAT", d.sql, d.rule));
      const Status opened = titles.table().open();
      EXPECT_EQ(opened.code(), 46);
      EXPECT_EQ(opened.text(), "KEY FILE MUST BE REBUILT");
      ASSERT_TRUE(titles.is_open());
      EXPECT_EQ(titles.table().build_keys(), kOk);
      EXPECT_EQ(titles.records(), 40);
      titles.close();
      EXPECT_EQ(titles.table().open(), kOk);
      ASSERT_NO_FATAL_FAILURE(expect_title_order(40));
      titles.get(7);
      EXPECT_EQ(titles.error_code(), 0);
      EXPECT_EQ(tit.TITLE_NO, 7);
      titles.close();
    }
  }
}

// Only the records table and its indexes are held against the layout: what else the
// schema holds (an index on meta, a table of notes and its index, a view, a trigger on
// records) leaves the file usable, and its keys as they are.
TEST_F(Errors, SchemaObjectsBesideTheKeysLeaveTheFileUsable) {
  ASSERT_NO_FATAL_FAILURE(make_titles(5));
  ASSERT_NO_FATAL_FAILURE(raw(
      "KVTITLE.DAT",
      "CREATE INDEX meta_values ON meta (value); CREATE TABLE notes (t TEXT);"
      "CREATE INDEX notes_t ON notes (t); CREATE VIEW titles_seen AS SELECT recno FROM records;"
      "CREATE TRIGGER counted AFTER INSERT ON records BEGIN INSERT INTO notes VALUES ('x'); END"));
  EXPECT_EQ(titles.table().open(), kOk);
  EXPECT_EQ(titles.records(), 5);
  ASSERT_NO_FATAL_FAILURE(expect_title_order(5));
}

// The keys of a file written by an older program: folded under the Latin-1 rule (a to z
// and à to þ to capitals), which put É after Z, and recorded under that rule's name.
void fold_keys_the_old_way(const std::string& path, const std::string& index) {
  ASSERT_NO_FATAL_FAILURE(
      raw(path,
          "REINDEX \"" + index +
              "\"; UPDATE meta SET value = 'ascii+latin1-upper/pad-utf8/v1' WHERE name = 'fold'",
          {.old_latin1 = true}));
}

TEST_F(Errors, KeysFoldedUnderTheOldRuleAre46AndRebuildInTheNewOrder) {
  ASSERT_EQ(titles.table().create(), kOk);
  const char* const names[] = {"Zoo", "\u00c9tude", "Eagle", "fame", "\u00e9t\u00e9", "Ant"};
  for (int i = 0; i < 6; ++i) {
    titles.clear();
    tit.TITLE = names[i];
    tit.TITLE_NO = i + 1;
    titles.add();
    ASSERT_EQ(titles.error_code(), 0);
  }
  titles.close();
  ASSERT_NO_FATAL_FAILURE(fold_keys_the_old_way("KVTITLE.DAT", "TITLE_KEY"));
  auto order = [&] {
    std::vector<std::string> out;
    titles.set(TitleRecord::TITLE_KEY);
    for (titles.next(); titles.error_code() == 0; titles.next()) out.push_back(tit.TITLE.str());
    return out;
  };
  ASSERT_EQ(titles.table().open(), Status(KEY_FILE_MUST_BE_REBUILT))
      << "a file keyed under another rule is rebuilt";
  EXPECT_EQ(order(), (std::vector<std::string>{"Ant", "Eagle", "fame", "Zoo", "\u00c9tude",
                                               "\u00e9t\u00e9"}))
      << "before the rebuild the old keys hold: accented capitals after Z";
  ASSERT_EQ(titles.table().build_keys(), kOk);
  EXPECT_EQ(order(), (std::vector<std::string>{"Ant", "Eagle", "\u00e9t\u00e9", "\u00c9tude",
                                               "fame", "Zoo"}));
  titles.close();
  EXPECT_EQ(titles.table().open(), kOk) << "the new rule was recorded";
  tit.TITLE = "ETU";
  titles.set_at(TitleRecord::TITLE_KEY);
  titles.next();
  EXPECT_EQ(tit.TITLE, "\u00c9tude") << "positioning folds the searched text alike";
}

TEST_F(Errors, RecordsWithoutTheirFieldsAre36) {
  ASSERT_NO_FATAL_FAILURE(make_titles(3));
  ASSERT_NO_FATAL_FAILURE(raw("KVTITLE.DAT", "ALTER TABLE records DROP COLUMN \"COMMENT\""));
  EXPECT_EQ(titles.table().open(), Status(INVALID_DATA_FILE));
}

TEST_F(Errors, SettingsFileHasNoKeysAndRecordOne) {
  SettingsRecord def;
  BoundFile<SettingsRecord> settings(def);
  ASSERT_EQ(settings.table().create(), kOk);
  def.HEADING = "My collection";
  def.SMALL_LINES = 12;
  settings.add();
  EXPECT_EQ(settings.pointer(), 1);
  settings.close();
  ASSERT_EQ(settings.table().open(), kOk);
  settings.clear();
  settings.get(1);
  EXPECT_EQ(def.HEADING, "My collection");
  EXPECT_EQ(def.SMALL_LINES, 12);
  def.COLOR_MODE = "M";
  settings.put();
  EXPECT_EQ(settings.error_code(), 0);
  // Not enciphered: the heading is plain in the file.
  settings.close();
  std::ifstream in("KVDEF.DAT", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("My collection"), std::string::npos);
}

}  // namespace
}  // namespace kv::data
