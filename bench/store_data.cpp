/*
 * Builds the benchmark catalogues from seeded random numbers and hands each out by its title and
 * song counts, making it at most once per process. A request either generates the files in a new
 * directory or brings a kept one up to date, adds the missing files and the search index, then
 * reads samples back from the result. Files are opened by way of the current directory, so each of
 * these steps runs inside an InDir. Small helpers give the benchmarks the raw SQLite connection,
 * the schema name of an attached file and the titles' column list.
 */
#include "support/bound_file.hpp"
#include "store_data.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "data/catalogue.hpp"
#include "data/connection.hpp"
#include "data/schema.hpp"

namespace kvbench {

using kv::test::BoundFile;

namespace {

// Values are drawn by index modulo the list's size, so adding, removing or moving an entry here or
// in the two lists below changes the data a seed gives.
const char* kWords[] = {
    "Love",    "Night",  "Blue",   "été",     "Rêve",   "Café",   "Moon",  "River",   "Dance",
    "Heart",   "Fire",   "Rain",   "Señor",   "Noël",   "Road",   "Home",  "Gold",    "Dream",
    "Soul",    "Time",   "Light",  "Wild",    "City",   "Song",   "Star",  "Ocean",   "Winter",
    "Élan",    "Summer", "Sky",    "Garden",  "Paris",  "Angel",  "Storm", "Silver",  "Tears",
    "Shadow",  "Éclair", "Velvet", "Thunder", "Mirror", "Desert", "Echo",  "Crystal", "Harbor",
    "Lantern", "Meadow", "Rocket", "Sugar",   "Island"};
const char* kCategories[] = {"Rock",    "Jazz", "Blues",   "Classical", "Pop",   "Folk",
                             "Électro", "Soul", "Country", "Reggae",    "Latin", "Metal"};
const char* kMedia[] = {"CD", "Cassette", "LP", "DAT", "MiniDisc"};

// An empty pointer marks a catalogue not made yet; callers keep references to the pointed-to
// objects, so entries are not erased.
std::map<std::pair<int, int>, std::unique_ptr<Catalogue>>& all() {
  static std::map<std::pair<int, int>, std::unique_ptr<Catalogue>> m;
  return m;
}

// Leaves kept catalogues alone. The error_code overload keeps a failed removal from throwing
// inside an exit handler.
void remove_all_at_exit() {
  for (auto& [k, c] : all()) {
    std::error_code ec;
    if (c->temporary) fs::remove_all(c->dir, ec);
  }
}

std::string words(std::mt19937& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += kWords[rng() % std::size(kWords)];
  }
  return s;
}

}  // namespace

std::string title_columns() {
  const Layout& l = TitleRecord::layout();
  std::string s = "recno";
  for (std::size_t i = 0; i < l.columns.size(); ++i)
    s += ", " + detail::field_column(l, static_cast<int>(i));
  return s;
}

// Gives the name of the attached database whose path ends in "/" + file, or an empty string if
// there is none. The slash makes "/x/KVTITLE.DAT" match but not "/x/OLDKVTITLE.DAT".
std::string schema_of(sqlite3* db, const std::string& file) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &s, nullptr);
  std::string found;
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    // SQLite may give NULL here for a database without a file.
    const unsigned char* f = sqlite3_column_text(s, 2);
    std::string path = f ? reinterpret_cast<const char*>(f) : "";
    if (path.size() >= file.size() + 1 &&
        path.compare(path.size() - file.size() - 1, std::string::npos, "/" + file) == 0) {
      found = name;
    }
  }
  sqlite3_finalize(s);
  return found;
}

sqlite3* store_db() {
  return store_db(Store::current_directory());
}

sqlite3* store_db(const Store& store) {
  auto* c = detail::Connection::of(store);
  return c ? c->db() : nullptr;
}

namespace {

// Samples and the group of equal titles, from the files in the current directory.
void describe(Catalogue& c) {
  // Seeded by the title count alone, so the same catalogue gives the same samples on each run. The
  // count must be above 0, as it is the divisor below.
  std::mt19937 rng(static_cast<unsigned>(c.titles));
  TitleRecord tit;
  BoundFile<TitleRecord> ft(tit);
  ft.open();
  for (int i = 0; i < 4096; ++i) {
    auto n = static_cast<int32_t>(1 + rng() % static_cast<unsigned>(c.titles));
    ft.get(n);
    c.samples.push_back({tit.TITLE.str(), tit.CATEGORY.str(), tit.ARTIST.str(), n});
  }
  // Equal titles lie together in key order: position at the group's title, then read on until
  // another title or an error ends the run.
  ft.clear();
  tit.TITLE = kGroupTitle;
  ft.set_at(TitleRecord::TITLE_KEY);
  for (ft.next(); ft.error_code() == 0 && tit.TITLE == kGroupTitle; ft.next())
    c.group.push_back(ft.pointer());
  ft.close();
}

void generate(Catalogue& c) {
  int titles = c.titles, songs = c.songs;
  std::mt19937 rng(static_cast<unsigned>(titles + songs));
  TitleRecord tit;
  BoundFile<TitleRecord> ft(tit);
  ft.create();
  int group = group_size(titles);
  int in_group_count = 0;
  ft.stream();
  for (int i = 1; i <= titles; ++i) {
    ft.clear();
    // Spreads the group evenly over the file: 1,000 titles with a group of 10 put it at 100, 200
    // and so on to 1,000. The count caps it when the division rounds down: 19 titles with a group
    // of 10 give a step of 1, and only the first 10 join. max() avoids dividing by a group of 0.
    bool in_group = i % (titles / std::max(group, 1)) == 0 && in_group_count < group;
    in_group_count += in_group;
    tit.TITLE = in_group ? std::string(kGroupTitle) : words(rng, 1 + static_cast<int>(rng() % 3));
    tit.TITLE_NO = i;
    tit.ARTIST = in_group ? std::string(kGroupArtist) : "Artist " + std::to_string(rng() % 5000);
    tit.CATEGORY = kCategories[rng() % std::size(kCategories)];
    tit.MEDIA = kMedia[rng() % std::size(kMedia)];
    tit.TAPE_SOURCE = "CD";
    tit.NOISE_RED = "None";
    // The + 1 keeps the length above 0, which the statistics' SQL counts as no time: 400,000 gives
    // (400,000 - 1) / 100 = 3,999 seconds.
    tit.TOTAL_LENGTH = static_cast<int32_t>(rng() % 400000) + 1;
    tit.COPYRIGHT = static_cast<int16_t>(1950 + rng() % 70);
    tit.REF_NO = std::to_string(rng() % 10000);
    tit.COMMENT = "Bought second hand.";
    ft.add();
    if (i % 100000 == 0) {
      ft.flush();
      ft.stream();
    }
  }
  ft.flush();
  ft.close();

  CutRecord cut;
  BoundFile<CutRecord> fc(cut);
  fc.create();
  fc.stream();
  // With 1,000,000 titles and 10,000,000 songs this is 10, so song i = 25 becomes cut 6 of title
  // 3. It must stay within 255, as CUT_NO is cast to uint8_t.
  int per_title = titles ? std::max(1, songs / titles) : 1;
  for (int i = 0; i < songs; ++i) {
    fc.clear();
    cut.TITLE_NO = 1 + i / per_title;
    cut.CUT_NO = static_cast<uint8_t>(1 + i % per_title);
    cut.SONG_TITLE = words(rng, 1 + static_cast<int>(rng() % 3));
    cut.AUTHOR = "Author " + std::to_string(rng() % 3000);
    cut.LENGTH = static_cast<int32_t>(100 + rng() % 900);
    fc.add();
    if (i % 200000 == 199999) {
      fc.flush();
      fc.stream();
    }
  }
  fc.flush();
  fc.close();

  ArtistRecord art;
  BoundFile<ArtistRecord> fa(art);
  fa.create();
  fa.stream();
  // The same 5,000 names the titles draw from with rng() % 5000, so those artists have a record
  // here.
  for (int i = 0; i < 5000; ++i) {
    art.ARTIST = "Artist " + std::to_string(i);
    fa.add();
  }
  fa.flush();
  fa.close();
  CategoryRecord cat;
  BoundFile<CategoryRecord> fk(cat);
  fk.create();
  for (const char* k : kCategories) {
    cat.CATEGORY = k;
    fk.add();
  }
  fk.close();
  MediaRecord med;
  BoundFile<MediaRecord> fm(med);
  fm.create();
  for (const char* k : kMedia) {
    med.MEDIA = k;
    fm.add();
  }
  fm.close();
  // Written last: catalogue() takes KVDEF.DAT as the sign that generation finished, so a kept
  // directory left half made is generated again.
  SettingsRecord def;
  BoundFile<SettingsRecord> fd(def);
  fd.create();
  def.HEADING = "Benchmark catalogue";
  fd.add();
  fd.close();
}

// The collector's files beside the six (created empty), and the search index over the
// titles and songs, made here once as the program makes it when it opens a catalogue
// without one, so that no benchmark times it.
void complete_catalogue() {
  const auto t = std::chrono::steady_clock::now();
  kv::data::Catalogue cat;
  for (Table* f : cat.tables()) {
    if (!fs::exists(f->layout().path())) {
      (void)f->create();
    } else if (const Status s = f->open(); !s.ok()) {
      std::fprintf(stderr, "%s: %s\n", f->layout().path().c_str(), s.text().c_str());
    }
  }
  (void)cat.close();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  // Silent when the index was there already and opening was quick.
  if (secs > 1) std::fprintf(stderr, "search index made in %.1f s\n", secs);
}

// A kept catalogue written by an earlier version is brought up to date as the program
// does it at start: keys rebuilt where the open asks for it.
void rebuild_where_needed() {
  TitleRecord tit;
  CutRecord cut;
  ArtistRecord art;
  CategoryRecord cat;
  MediaRecord med;
  SettingsRecord def;
  BoundFile<TitleRecord> ft(tit);
  BoundFile<CutRecord> fc(cut);
  BoundFile<ArtistRecord> fa(art);
  BoundFile<CategoryRecord> fk(cat);
  BoundFile<MediaRecord> fm(med);
  BoundFile<SettingsRecord> fd(def);
  for (Table* t : {&fd.table(), &ft.table(), &fc.table(), &fa.table(), &fk.table(), &fm.table()}) {
    // Other errors are passed over here; complete_catalogue() opens the files again and prints
    // them.
    if (t->open().code() != KEY_FILE_MUST_BE_REBUILT) continue;
    std::fprintf(stderr, "rebuilding the keys of %s\n", t->layout().path().c_str());
    if (const Status s = t->build_keys(); !s.ok())
      std::fprintf(stderr, "%s: %s\n", t->layout().path().c_str(), s.text().c_str());
  }
  for (Table* t : {&fd.table(), &ft.table(), &fc.table(), &fa.table(), &fk.table(), &fm.table()})
    (void)t->close();
  complete_catalogue();
}

}  // namespace

// KORVEN_BENCH_DIR names a directory where the catalogues are kept between runs (for
// working on the store); without it they are made in a temporary directory and removed.
const Catalogue& catalogue(int titles, int songs) {
  auto& slot = all()[{titles, songs}];
  if (slot) return *slot;
  auto c = std::make_unique<Catalogue>();
  c->titles = titles;
  c->songs = songs;
  const char* keep = std::getenv("KORVEN_BENCH_DIR");
  if (keep && *keep) {
    c->dir = fs::path(keep) / ("catalogue-" + std::to_string(titles) + "-" + std::to_string(songs));
    if (!fs::exists(c->dir / "KVDEF.DAT")) {
      fs::remove_all(c->dir);
      fs::create_directories(c->dir);
      InDir in(c->dir);
      generate(*c);
      complete_catalogue();
    } else {
      InDir in(c->dir);
      rebuild_where_needed();
    }
  } else {
    // Registered once, and after all() has built its map above: exit handlers and static
    // destructors run in reverse order, so the map still exists when the handler walks it.
    static bool registered = (std::atexit(remove_all_at_exit), true);
    (void)registered;
    // mkdtemp writes the final name over the X's, so it needs a writable buffer.
    std::string tmpl = (fs::temp_directory_path() / "kvbench-XXXXXX").string();
    c->dir = mkdtemp(tmpl.data());
    c->temporary = true;
    InDir in(c->dir);
    generate(*c);
    complete_catalogue();
  }
  {
    InDir in(c->dir);
    describe(*c);
  }
  // Stored only when complete, so an exception on the way leaves the slot empty and the next call
  // tries again.
  slot = std::move(c);
  return *slot;
}

}  // namespace kvbench
