/*
 * Turns what the readers hand over into records of the catalogue, all inside one atomic unit.
 * begin() notes the state before the import and opens the unit, title(), loan() and lookup() write
 * into it, and commit() builds the deferred keys and then closes it. title() first brings every
 * text to its field and checks the songs, then tests for a duplicate, and only after that takes a
 * number and writes, the title before the records that carry its number. A FileError or StoreError
 * leaves the unit uncommitted, so whatever was written until then goes when the Importer is
 * destroyed.
 */
#include "exchange/importer.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "base/fold.hpp"
#include "base/medium.hpp"
#include "base/text.hpp"
#include "base/playing_time.hpp"
#include "base/shown.hpp"
#include "data/records.hpp"
#include "exchange/record_values.hpp"
#include "exchange/text_rules.hpp"

namespace kv::exchange {

using namespace data;

namespace {

// Takes the width from the field's type, so that the limits given to field_value() follow the
// record definitions without being repeated here.
template <int N>
constexpr int width_of(const Str<N>&) {
  return N;
}

// Changes A to Z only. The bytes of longer UTF-8 characters are all 0x80 or above, so they pass
// through whole.
std::string lower_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

// The five noise reductions of the title form, from the ways files write them.
std::string noise_reduction(const std::string& v, Texts texts) {
  // The comparison ignores ASCII case and outer space, but for texts that are not Cleaned only the
  // space at the end, since those are taken as written.
  const std::string k = lower_ascii(texts == Texts::Cleaned ? trim_space(v) : trim_right(v));
  static const std::array<std::pair<const char*, const char*>, 14> kNames = {{
      {"none", "None"}, {"no", "None"}, {"b", "B"}, {"dolby", "B"}, {"dolby b", "B"},
      {"dol", "B"}, {"dol b", "B"}, {"c", "C"}, {"dolby c", "C"}, {"dol c", "C"},
      {"dbx", "Dbx"}, {"hxpro", "HxPro"}, {"hx pro", "HxPro"}, {"dolby hx pro", "HxPro"},
  }};
  for (const auto& [name, stored] : kNames) {
    if (k == name) return stored;
  }
  // A name not in the table is kept as the file has it: "Dolby HX Pro" becomes "HxPro", while
  // "dolby s" stays "dolby s".
  return v;
}

// Only the lower-case spelling is changed, with or without blanks after it; "Cd" stays. It runs
// before resolve() and the duplicate test, so both see the capitals.
void cd_to_capitals(std::string& media) {
  if (trim_right(media) == "cd") media = "CD";
}

std::string write_error(const char* what, const Table& t, const Status& why) {
  return std::string(what) + " " + t.layout().file + " - Error: " + why.text();
}

// A refused write leaves as an exception, not as a status, so that title() stops at once and
// nothing after it is written to a unit that will not be committed.
template <class R>
void add_record(File<R>& file, R& record) {
  if (const Status s = file.add(record); !s.ok())
    throw StoreError(write_error("Adding to", file.table(), s));
}

// Used for the full title and the full artist alike. details_record() stores a full text made by
// fixed_and_full() without cutting it again, so FULL_ARTIST has to be as wide as FULL_TITLE.
constexpr int kFullWidth = decltype(DetailRecord::FULL_TITLE)::width;

// A catalogue of at most this many titles has its keys deferred from an import's first
// title on: building them again costs little beside the import.
constexpr int64_t kFewTitles = 10000;

}  // namespace

Importer::Importer(Catalogue& cat, Report& report, bool allow_duplicates)
    : cat_(cat), report_(report), allow_duplicates_(allow_duplicates) {}

Importer::~Importer() = default;  // an uncommitted unit rolls back

std::string Importer::begin() {
  // Positions past every possible title number and steps back once, which lands on the highest one
  // in use. An empty file has no previous record and gives 0, which in_catalogue() reads as
  // nothing to compare with.
  TitleRecord last = cleared<TitleRecord>(Fill::Highest);
  cat_.titles.set_at(TitleRecord::TITLE_NO_KEY, last);
  highest_before_ = cat_.titles.previous(last).ok() ? last.TITLE_NO : 0;
  const int64_t before = cat_.titles.records();
  keep_numbers_ = before == 0;
  // Building a deferred key sorts every record of the file, those held before the import
  // too: it pays once the import adds a good share of what the file holds. Into a small
  // catalogue the keys are deferred at the first title.
  defer_after_ = before <= kFewTitles ? 1 : before / 4;
  // Held in 64 bits: after title 2147483647 the next number is 2147483648, which number_for() can
  // compare and refuse instead of overflowing.
  next_no_ = static_cast<int64_t>(highest_before_) + 1;
  for (Table* t : {&cat_.titles.table(), &cat_.songs.table()}) t->cache(KeyId{0}, 1.0);
  // The unit starts last, after the numbers above were read from the files as they stood.
  // Resetting or destroying it without a commit undoes the writes.
  unit_ = std::make_unique<AtomicUnit>(cat_.store());
  return "";
}

void Importer::defer_keys() {
  // Counts a title only while the keys are still in place, and goes on just once, at title number
  // defer_after_. The count is raised before the comparison, so a value of 1 means the first
  // title.
  if (deferred_ || ++added_ < defer_after_) return;
  deferred_ = true;
  // The keys the import does not read are built once at the end: the title number keys
  // (each add checks them) and the titles' title key (the duplicate test) stay. Done at
  // a title (the first, or once enough are added: begin()), so that an import that adds
  // none leaves the files untouched.
  Table& titles = cat_.titles.table();
  Table& songs = cat_.songs.table();
  // The keys listed are those that stay. Dropping TITLE_KEY here would leave in_catalogue()
  // without the order it walks, and dropping TITLE_NO_KEY would let a repeated title number
  // through until the end.
  if (const Status s = titles.defer_keys({TitleRecord::TITLE_KEY, TitleRecord::TITLE_NO_KEY});
      !s.ok())
    throw StoreError(write_error("Preparing", titles, s));
  if (const Status s = songs.defer_keys({CutRecord::TITLE_NO_KEY}); !s.ok())
    throw StoreError(write_error("Preparing", songs, s));
}

std::string Importer::commit() {
  if (!unit_) return "";
  // The keys are built while the unit is still open, so they become durable together with the
  // records. When building fails the unit is left as it is, and the destructor rolls everything
  // back.
  for (Table* t : {&cat_.titles.table(), &cat_.songs.table()}) {
    if (!deferred_) break;
    if (const Status s = t->build_deferred_keys(); !s.ok())
      return write_error("Building the keys of", *t, s);
  }
  const Status committed = unit_->commit();
  // Ends the unit whether or not the commit succeeded; a second call of commit() then finds none
  // and returns "" at once.
  unit_.reset();
  for (Table* t : {&cat_.titles.table(), &cat_.songs.table()}) t->release_cache();
  return committed.ok() ? "" : "the import could not be written - Error: " + committed.text();
}

// Gives the spelling the lookup table holds for value, adding an entry when there is none. The
// answer is remembered by the exact text given, so two spellings that compare equal as keys have
// an entry each, both leading to the same stored one.
std::string Importer::resolve(Lookup table, const std::string& value) {
  // A blank value means that the title has no artist, category or medium: it is handed back and
  // never becomes a lookup entry.
  if (trim_right(value).empty()) return value;
  auto& known = spelling_[static_cast<int>(table)];
  if (auto it = known.find(value); it != known.end()) return it->second;
  std::string stored;
  auto find_or_add = [&](auto& file, auto field, long& added) {
    using R = typename std::remove_reference_t<decltype(file)>::Record;
    R entry = cleared<R>();
    entry.*field = value;
    if (file.get(KeyId{0}, entry).ok()) {
      stored = (entry.*field).str();
      return;
    }
    // The record is cleared and filled again, so that what is added does not depend on what the
    // failed get() left in it.
    entry = cleared<R>();
    entry.*field = value;
    if (const Status s = file.add(entry); !s.ok())
      throw StoreError(write_error("Adding to", file.table(), s));
    ++added;
    // Read back from the field, not copied from value, so that the title carries just what the
    // lookup record holds, also where the field changed the text.
    stored = (entry.*field).str();
  };
  switch (table) {
    case Lookup::Artist:
      find_or_add(cat_.artists, &ArtistRecord::ARTIST, report_.summary.artists_added);
      break;
    case Lookup::Category:
      find_or_add(cat_.categories, &CategoryRecord::CATEGORY, report_.summary.categories_added);
      break;
    case Lookup::Media:
      find_or_add(cat_.media, &MediaRecord::MEDIA, report_.summary.media_added);
      break;
  }
  // A cache of the lookup file, kept small: a file of a million artists costs no memory.
  if (known.size() >= 65536) known.clear();
  known.emplace(value, stored);
  return stored;
}

// Brings in an entry of a lookup table that comes by itself, without a title. It goes through the
// same steps as the value of a title, so both end up at the same entry.
void Importer::lookup(Lookup table, const std::string& value, const Place& place) {
  // Indexed by the value of Lookup, so the rows must stay in the order of its enumerators. The
  // widths are those of the fields that the values go to.
  static constexpr std::array<std::pair<int, const char*>, 3> kFields = {
      {{30, "artist"}, {20, "category"}, {10, "media"}}};
  const auto& [width, name] = kFields[static_cast<std::size_t>(table)];
  std::string v = field_value(value, width, name, place, report_, texts);
  if (table == Lookup::Media) cd_to_capitals(v);
  resolve(table, v);
}

bool Importer::in_catalogue(const std::string& title, const std::string& artist,
                            const std::string& media) {
  if (highest_before_ == 0) return false;
  TitleRecord t = cleared<TitleRecord>();
  // The quick test: most new titles have no namesake, and for them the walk below is not needed.
  t.TITLE = title;
  // Any title at all under this title (record 0: every title counts).
  if (!cat_.titles.duplicate(TitleRecord::TITLE_KEY, t, 0)) return false;
  const std::string want = title;
  // Walks the titles from the first one with this title key, and stops at the first whose title
  // differs. Several records can share a title and differ in artist or medium, so one lookup would
  // not do.
  cat_.titles.set_at(TitleRecord::TITLE_KEY, t);
  while (cat_.titles.next(t).ok()) {
    if (!same_key(t.TITLE, want)) break;
    // Numbers above highest_before_ were given by this import. Leaving them out means that two
    // equal titles within the imported files are both added.
    if (t.TITLE_NO <= highest_before_ && same_key(t.ARTIST, artist) && same_key(t.MEDIA, media)) {
      return true;
    }
  }
  return false;
}

// Called only once the title is sure to be added, since each call uses up a number. Example in an
// empty catalogue: a file number 7 is kept and next_no_ becomes 8, a later 3 is kept and leaves it
// at 8, and a title without a number then gets 8.
int32_t Importer::number_for(const InTitle& t) {
  if (keep_numbers_ && t.title_no) {
    const int32_t n = *t.title_no;
    if (n < 1) throw FileError(t.place, "title number " + std::to_string(n) + " is not 1 or more");
    // A repeat of a remembered number is told with the place of the first; any other
    // repeat, by the number key of the titles file when the title is added.
    if (auto it = numbers_.find(n); it != numbers_.end()) {
      throw FileError(t.place, "title number " + std::to_string(n) + " is taken already (" +
                                   it->second.text() + ")");
    }
    // Numbers handed out below are not remembered here. A file number that repeats one of them is
    // refused by the key when title() adds the record.
    if (numbers_.size() < kRememberedNumbers) numbers_.emplace(n, t.place);
    if (n >= next_no_) next_no_ = static_cast<int64_t>(n) + 1;
    return n;
  }
  if (next_no_ > std::numeric_limits<int32_t>::max()) {
    throw FileError(t.place, "no title number is left for this title");
  }
  return static_cast<int32_t>(next_no_++);
}

// The text of a field whose whole text has a home in the details: cut to width in the
// field (reported as cut), the whole of it, up to full_width, in full.
std::string Importer::fixed_and_full(const std::string& raw, int width, int full_width,
                                     const char* field, const Place& p, std::string& full) {
  // Cut to the full width first, so that even the whole text fits its field in the details;
  // field_value() reports that cut, and report_.cut() below the one to the short field.
  std::string v = field_value(raw, full_width, field, p, report_, texts);
  const std::string_view kept = trim_right(v);
  // Widths count characters, not bytes, and blanks at the end do not count. A text that fits is
  // returned and full is left alone, so an empty full tells the caller that there is nothing to
  // keep in the details.
  if (char_count(kept) <= static_cast<std::size_t>(width)) return v;
  // The byte offset after the first width characters. With a width of 30 and a text of 42
  // characters, the field gets the first 30, the notice quotes from the 31st on, and full gets all
  // 42.
  const std::size_t at = cut_size(kept, static_cast<std::size_t>(width));
  report_.cut(p, field,
              "cut to " + std::to_string(width) + " characters (\"" + base::shown(kept.substr(at), base::kExcerpt) +
                  "\" left out), kept whole in the details");
  full = std::string(kept);
  return std::string(kept.substr(0, at));
}

namespace {

// The values of a list field, each cut to its width, repeats and those after the last one
// the field holds left out, with notices.
std::string list_value(const std::vector<std::string>& raw, const char* one, const char* all,
                       const Place& p, Report& report, Texts texts) {
  std::vector<std::string> values;
  for (const std::string& v : raw) {
    values.push_back(field_value(v, DetailRecord::kValueWidth, one, p, report, texts));
  }
  int dropped = 0;
  // Each value was brought to kValueWidth above, before list_field() joins them, so values that
  // differ only beyond that width count as repeats of each other.
  std::string field = list_field(values, DetailRecord::kValueWidth, DetailRecord::kValues, &dropped);
  if (dropped > 0) {
    report.cut(p, all, "after the first " + std::to_string(DetailRecord::kValues) + ": " +
                           std::to_string(dropped) + " not imported");
  }
  return field;
}

// Leaves TITLE_NO unset: title() asks holds_something() about the result first, and a number would
// make an empty record look filled.
DetailRecord details_record(const InDetails& x, const Place& p, Report& report, Texts texts,
                            const std::string& full_title, const std::string& full_artist) {
  DetailRecord d;
  auto text = [&](auto& field, const std::string& value, const char* name) {
    field = field_value(value, width_of(field), name, p, report, texts);
  };
  text(d.LABEL, x.label, "label");
  d.CATALOG_NOS =
      list_value(x.catalog_nos, "catalogue number", "catalogue numbers", p, report, texts);
  text(d.BARCODE, x.barcode, "barcode");
  text(d.RELEASED, x.released, "release date");
  text(d.COUNTRY, x.country, "country");
  text(d.FORMAT, x.format, "format");
  // Held to what the byte can store: 300 discs become 255 and -1 becomes 0, where a plain cast
  // would wrap 300 to 44. The rating is held to 0 to 5 in the same way.
  d.DISCS = static_cast<uint8_t>(std::clamp(x.discs, 0, 255));
  text(d.MEDIA_COND, x.media_cond, "media condition");
  text(d.SLEEVE_COND, x.sleeve_cond, "sleeve condition");
  d.RATING = static_cast<uint8_t>(std::clamp(x.rating, 0, 5));
  text(d.ADDED, x.added, "date added");
  text(d.BOUGHT, x.bought, "purchase date");
  d.PRICE = x.price;
  text(d.CURRENCY, x.currency, "currency");
  text(d.WHERE_BOUGHT, x.where_bought, "where bought");
  text(d.LOCATION, x.location, "location");
  d.TAGS = list_value(x.tags, "tag", "tags", p, report, texts);
  text(d.DISCOGS_ID, x.discogs_id, "Discogs id");
  text(d.MB_ID, x.mb_id, "MusicBrainz id");
  // A full title from the file goes before the one that was saved when the short title was cut.
  // Without either, the field stays empty.
  if (x.full_title.empty()) {
    d.FULL_TITLE = full_title;
  } else {
    text(d.FULL_TITLE, x.full_title, "full title");
  }
  if (x.full_artist.empty()) {
    d.FULL_ARTIST = full_artist;
  } else {
    text(d.FULL_ARTIST, x.full_artist, "full artist");
  }
  return d;
}

}  // namespace

void Importer::add_loan(int32_t title_no, const InLoan& in) {
  const Place& p = in.place;
  LoanRecord l;
  l.TITLE_NO = title_no;
  l.BORROWER = field_value(in.borrower, width_of(l.BORROWER), "borrower", p, report_, texts);
  l.LENT = field_value(in.lent, width_of(l.LENT), "date lent", p, report_, texts);
  l.DUE = field_value(in.due, width_of(l.DUE), "date due", p, report_, texts);
  l.RETURNED = field_value(in.returned, width_of(l.RETURNED), "date returned", p, report_, texts);
  const std::string who = l.BORROWER.str();
  // Tested on the values as they will be stored, so a borrower of nothing but blanks that were
  // cleaned away counts as missing. The loan is dropped with a notice and the title stays.
  if (who.empty() || l.LENT.str().empty()) {
    report_.left_out(p, "a loan without " + std::string(who.empty() ? "a borrower" : "the date lent") +
                            ": not imported");
    return;
  }
  if (l.RETURNED.str().empty()) {
    // Only loans without a return date are remembered, so any number of returned ones can be
    // stored beside the one that is out. The first open loan given wins; emplace() leaves it in
    // place and the later one is reported.
    const auto [it, fresh] = out_.emplace(title_no, l);
    if (!fresh) {
      report_.left_out(p, "loan to " + who + " of " + l.LENT.str() + " not imported: the title is out with " +
                              it->second.BORROWER.str() + " since " + it->second.LENT.str() + " already");
      return;
    }
  }
  add_record(cat_.loans, l);
  ++report_.summary.loans;
}

void Importer::loan(int32_t title_no, InLoan& loan) { add_loan(title_no, loan); }

// Adds one title with everything that belongs to it and returns its number, or 0 when it was
// skipped as a duplicate.
int32_t Importer::title(InTitle& in) {
  const Place& p = in.place;
  TitleRecord t;
  std::string full_title, full_artist;
  // When the file gives a full title of its own, that one goes to the details and the short title
  // is simply cut. Otherwise the short title may be too long and is saved whole through
  // full_title. The artist is treated alike.
  const std::string title =
      in.details.full_title.empty()
          ? fixed_and_full(in.title, width_of(t.TITLE), kFullWidth, "title", p, full_title)
          : field_value(in.title, width_of(t.TITLE), "title", p, report_, texts);
  const std::string artist =
      in.details.full_artist.empty()
          ? fixed_and_full(in.artist, width_of(t.ARTIST), kFullWidth, "artist", p, full_artist)
          : field_value(in.artist, width_of(t.ARTIST), "artist", p, report_, texts);
  const std::string category =
      field_value(in.category, width_of(t.CATEGORY), "category", p, report_, texts);
  std::string media = field_value(in.media, width_of(t.MEDIA), "media", p, report_, texts);
  cd_to_capitals(media);
  std::string source;
  // A source given by the file is used even when it is blank; only a file that says nothing about
  // it gets the medium as source. For a tape without a source the field stays empty.
  if (in.tape_source) {
    source =
        field_value(*in.tape_source, width_of(t.TAPE_SOURCE), "source media", p, report_, texts);
    cd_to_capitals(source);
  } else if (!base::is_tape(media)) {
    source = media;
  }
  const std::string noise = field_value(noise_reduction(in.noise_red, texts), width_of(t.NOISE_RED),
                                        "noise reduction", p, report_, texts);
  const std::string ref =
      field_value(in.ref_no, width_of(t.REF_NO), "reference number", p, report_, texts);
  const std::string comment =
      field_value(in.comment, width_of(t.COMMENT), "comment", p, report_, texts);

  DetailRecord details = details_record(in.details, p, report_, texts, full_title, full_artist);

  // The songs, checked before anything of the title is written.
  std::vector<CutRecord> songs;
  std::vector<SongDetailRecord> song_details;
  songs.reserve(in.songs.size());
  // Indexed by song number, 1 to 99, so place 0 is not used. The range check below must come
  // before it is read.
  std::array<bool, 100> used{};
  int highest = 0;
  long long total = 0;
  bool timed = false;
  for (InSong& s : in.songs) {
    // An unnumbered song follows the highest number so far, not the song before it: after songs 5
    // and 2 the next one is 6. After song 99 it would be 100, which is refused.
    const int no = s.cut_no ? *s.cut_no : highest + 1;
    if (no < 1 || no > 99) {
      throw FileError(s.place, s.cut_no ? "song number " + std::to_string(no) + " does not fit (1 to 99)"
                                        : std::string("a title holds at most 99 songs"));
    }
    if (used[static_cast<std::size_t>(no)]) {
      throw FileError(s.place, "song number " + std::to_string(no) + " repeats an earlier song of this title");
    }
    used[static_cast<std::size_t>(no)] = true;
    if (no > highest) highest = no;
    CutRecord& c = songs.emplace_back();
    c.CUT_NO = static_cast<uint8_t>(no);
    SongDetailRecord sd;
    std::string full_song;
    c.SONG_TITLE = s.full_title.empty()
                       ? fixed_and_full(s.song_title, width_of(c.SONG_TITLE), width_of(sd.FULL_TITLE),
                                        "song title", s.place, full_song)
                       : field_value(s.song_title, width_of(c.SONG_TITLE), "song title", s.place,
                                     report_, texts);
    c.AUTHOR = field_value(s.author, width_of(c.AUTHOR), "author", s.place, report_, texts);
    sd.CUT_NO = c.CUT_NO;
    sd.DISC = static_cast<uint8_t>(std::clamp(s.disc, 0, 255));
    sd.ARTIST =
        field_value(s.song_artist, width_of(sd.ARTIST), "song artist", s.place, report_, texts);
    sd.FULL_TITLE = s.full_title.empty()
                        ? full_song
                        : field_value(s.full_title, width_of(sd.FULL_TITLE), "full song title",
                                      s.place, report_, texts);
    // The song number alone is no reason to store details, so it is taken out of a copy before
    // asking. TITLE_NO is still unset at this point.
    SongDetailRecord probe = sd;
    probe.CUT_NO = 0;
    if (holds_something(probe)) song_details.push_back(sd);
    c.LENGTH = s.length;
    c.COUNTER = s.counter;
    if (s.length > 0) {
      timed = true;
      // Each time counts one too many, so one is taken off per song and added back once for the
      // sum: 181 and 241 give 180 + 240 = 420, stored as 421.
      total += base::song_time(s.length) - 1;
    }
  }

  // Stands before number_for() and resolve(), so that a skipped title uses no number and adds no
  // artist, category or medium.
  if (!allow_duplicates_ && in_catalogue(title, artist, media)) {
    ++report_.summary.duplicates;
    report_.note(p, "\"" + base::shown(title, base::kExcerpt) + "\" by " +
                        (artist.empty() ? "(no artist)" : base::shown(artist, base::kExcerpt)) + " on " +
                        (media.empty() ? "(no media)" : base::shown(media, base::kExcerpt)) +
                        " is in the catalogue already: skipped");
    return 0;
  }

  t.TITLE_NO = number_for(in);
  t.TITLE = title;
  t.ARTIST = resolve(Lookup::Artist, artist);
  t.CATEGORY = resolve(Lookup::Category, category);
  t.MEDIA = resolve(Lookup::Media, media);
  t.TAPE_SOURCE = resolve(Lookup::Media, source);
  t.NOISE_RED = noise;
  if (in.total_length) {
    // A total in the file is kept even when it differs from the sum of the songs. Without one and
    // without a timed song the field keeps its initial value, not a total of zero.
    t.TOTAL_LENGTH = *in.total_length;
  } else if (timed) {
    t.TOTAL_LENGTH = static_cast<int32_t>(std::min<long long>(total + 1, std::numeric_limits<int32_t>::max()));
  }
  t.COPYRIGHT = in.copyright;
  t.REF_NO = ref;
  t.COMMENT = comment;
  // After the duplicate test and right before the add, so that only titles really added are
  // counted and an import of nothing but duplicates drops no key.
  defer_keys();
  if (const Status s = cat_.titles.add(t); !s.ok()) {
    // With numbers kept from the file a repeat is a mistake in the file and is reported at its
    // place. With numbers given here it would be a failure of the store.
    if (s.code() == CREATES_DUPLICATE_KEY && keep_numbers_) {
      throw FileError(p, "title number " + std::to_string(t.TITLE_NO) + " is taken already");
    }
    throw StoreError(write_error("Adding to", cat_.titles.table(), s));
  }
  ++report_.summary.titles;
  // The songs were checked before the title had a number, so they get it now.
  for (CutRecord& c : songs) {
    c.TITLE_NO = t.TITLE_NO;
    if (const Status s = cat_.songs.add(c); !s.ok())
      throw StoreError(write_error("Adding to", cat_.songs.table(), s));
  }
  report_.summary.songs += static_cast<long>(songs.size());
  for (SongDetailRecord& sd : song_details) {
    sd.TITLE_NO = t.TITLE_NO;
    add_record(cat_.song_details, sd);
  }
  // Asked before TITLE_NO is filled in, as for the songs, so that a title without details gets no
  // empty record.
  if (holds_something(details)) {
    details.TITLE_NO = t.TITLE_NO;
    add_record(cat_.details, details);
  }
  for (const InLoan& l : in.loans) add_loan(t.TITLE_NO, l);
  if (in.plan) {
    TapePlanRecord plan;
    plan.TITLE_NO = t.TITLE_NO;
    plan.TAPE = static_cast<int16_t>(in.plan->tape);
    plan.GAP = static_cast<uint8_t>(in.plan->gap);
    plan.SIDE_B = static_cast<uint8_t>(in.plan->side_b);
    add_record(cat_.plans, plan);
  }
  return t.TITLE_NO;
}

void Importer::progress(std::size_t done, std::size_t total) {
  if (on_progress) on_progress(done, total);
}

}  // namespace kv::exchange
