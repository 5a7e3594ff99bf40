/*
 * Writes titles built from scanned files into the catalogue and keeps the scan's own records in
 * step. begin() comes first, as it finds the next free title number. album() joins a group's fresh
 * files with those kept from its earlier title and writes songs, title, details and scan records;
 * rebuild() renumbers or removes a title that lost files, from stored data alone. Both read the
 * old songs through kept_members() before write_songs() deletes them. A failed write throws
 * StoreError, and nothing here takes back the writes made before it.
 */
#include "exchange/scan_writer.hpp"

#include <algorithm>
#include <climits>
#include <limits>
#include <set>

#include "base/fold.hpp"
#include "base/playing_time.hpp"
#include "base/text.hpp"
#include "exchange/importer.hpp"
#include "exchange/record_values.hpp"
#include "exchange/text_rules.hpp"

namespace kv::exchange {

using namespace data;

namespace {

// Takes the width from the field's type, so the cuts in this file follow the record layout when it
// changes.
template <int N>
constexpr int width_of(const Str<N>&) {
  return N;
}

// One limit serves the title's full title and full artist and the song's full title, so those
// detail fields need to have the same width.
constexpr int kFullWidth = decltype(DetailRecord::FULL_TITLE)::width;

std::string write_error(const char* what, const Table& t, const Status& why) {
  return std::string(what) + " " + t.layout().file + " - Error: " + why.text();
}

void check(const Status& s, const char* what, const Table& t) {
  if (!s.ok()) throw StoreError(write_error(what, t, s));
}

// The record numbers of file's records whose title number is title_no, along key (which
// begins with it).
template <class R>
std::vector<int32_t> of_title(File<R>& file, KeyId key, int32_t title_no) {
  std::vector<int32_t> out;
  // With the lowest fill and the title number set, the position lies before the title's first
  // record; the loop ends at the first record of another title. The numbers are all collected
  // before a caller removes anything, so deletions cannot disturb the walk.
  R rec = cleared<R>(Fill::Lowest);
  rec.TITLE_NO = title_no;
  file.set_at(key, rec);
  while (file.next(rec).ok() && rec.TITLE_NO == title_no) out.push_back(file.pointer());
  return out;
}

template <class R>
void remove_all(File<R>& file, const std::vector<int32_t>& recnos) {
  for (int32_t r : recnos) check(file.remove(r), "Deleting from", file.table());
}

// A song length (minutes * 100 + seconds) of a number of seconds.
int32_t song_length(int seconds) {
  // 245 seconds are 4 minutes 5 and become 405. The clamp turns a negative length into 0 and stops
  // at 99999 minutes, stored as 9999900, which fits in 32 bits.
  const int s = std::clamp(seconds, 0, 99999 * 60);
  return static_cast<int32_t>(s / 60 * 100 + s % 60);
}

}  // namespace

std::string folder_of(const std::string& path) {
  // A file directly under "/" gives "" as well, which ends the climb through parent folders in
  // album().
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

ScanWriter::ScanWriter(Catalogue& cat, File<ScanRecord>& scans, Report& report,
                       ScanSummary& summary, const ScanOptions& options)
    : cat_(cat), scans_(scans), report_(report), summary_(summary), options_(options) {}

void ScanWriter::begin() {
  // Stepping back from the highest possible key lands on the last title. The next number is held
  // in 64 bits, so adding 1 to the largest 32-bit number does not overflow; album() checks the
  // limit before it uses the number. An empty catalogue starts at 1.
  TitleRecord last = cleared<TitleRecord>(Fill::Highest);
  cat_.titles.set_at(TitleRecord::TITLE_NO_KEY, last);
  next_no_ = cat_.titles.previous(last).ok() ? static_cast<int64_t>(last.TITLE_NO) + 1 : 1;
}

// The value of a field from a tag's text: cleaned, cut to width (the whole text, up to the
// details' width, in *full when there is a place for it).
std::string ScanWriter::fit(const std::string& raw, int width, const char* field,
                            std::string* full) {
  // With a place for the full text the value is first allowed the details' width, so that the cut
  // below can still see what is lost: at width 30, a text of 45 characters returns 30 and leaves
  // all 45 in *full. Without one, field_value() must already bring it within width, since the code
  // after the test writes through full. *full stays untouched when the text fits.
  const std::string v =
      field_value(raw, full ? kFullWidth : width, field, Place{}, report_, Texts::Cleaned);
  if (char_count(v) <= static_cast<std::size_t>(width)) return v;
  const std::string kept = cut(v, static_cast<std::size_t>(width));
  report_.cut(Place{}, field,
              "cut to " + std::to_string(width) + " characters, kept whole in the details");
  *full = v;
  return kept;
}

// Finds value in one of three lists (0 artists, 1 categories, 2 media), adds it if it is missing,
// and returns the spelling the list holds, so that titles and lists agree. A blank value is
// returned as it is and adds no entry.
std::string ScanWriter::resolve(int table, const std::string& value) {
  if (trim_right(value).empty()) return value;
  auto& known = spelling_[table];
  if (auto it = known.find(value); it != known.end()) return it->second;
  std::string stored;
  auto find_or_add = [&](auto& file, auto field, long& added) {
    using R = typename std::remove_reference_t<decltype(file)>::Record;
    R entry = cleared<R>();
    entry.*field = value;
    // A successful get() fills entry with the stored record, whose spelling is the one to use from
    // here on.
    if (file.get(KeyId{0}, entry).ok()) {
      stored = (entry.*field).str();
      return;
    }
    // Built anew, so that nothing left by the failed lookup gets into the added record.
    entry = cleared<R>();
    entry.*field = value;
    check(file.add(entry), "Adding to", file.table());
    ++added;
    stored = (entry.*field).str();
  };
  if (table == 0) find_or_add(cat_.artists, &ArtistRecord::ARTIST, summary_.artists_added);
  if (table == 1)
    find_or_add(cat_.categories, &CategoryRecord::CATEGORY, summary_.categories_added);
  if (table == 2) find_or_add(cat_.media, &MediaRecord::MEDIA, summary_.media_added);
  // Remembered under the tag's spelling: the next title with the same text needs no lookup and
  // cannot add or count the entry again.
  known.emplace(value, stored);
  return stored;
}

int32_t ScanWriter::scanned_title(int32_t title_no) {
  // Two things must hold: a scan record of kind kTitle for this number, and a catalogue title
  // whose text still matches the one noted there. A title renamed since then also fails the test;
  // album() then passes over it and rebuild() leaves it alone.
  ScanRecord probe = cleared<ScanRecord>();
  probe.TITLE_NO = title_no;
  probe.KIND = ScanRecord::kTitle;
  if (!scans_.get(ScanRecord::TITLE_NO_KEY, probe).ok()) return 0;
  TitleRecord t;
  t.TITLE_NO = title_no;
  if (!cat_.titles.get(TitleRecord::TITLE_NO_KEY, t).ok()) return 0;
  // A number that now holds a title entered by hand (the scan's was deleted) is not the scan's.
  return same_key(t.TITLE, probe.TITLE) ? title_no : 0;
}

std::vector<Member> ScanWriter::kept_members(int32_t title_no,
                                             const std::unordered_set<int32_t>& changed,
                                             const std::unordered_set<int32_t>& gone) {
  std::vector<Member> out;
  ScanRecord r = cleared<ScanRecord>(Fill::Lowest);
  r.TITLE_NO = title_no;
  r.KIND = ScanRecord::kFile;
  scans_.set_at(ScanRecord::TITLE_NO_KEY, r);
  std::vector<std::pair<ScanRecord, int32_t>> files;
  while (scans_.next(r).ok() && r.TITLE_NO == title_no && r.KIND == ScanRecord::kFile) {
    const int32_t recno = scans_.pointer();
    // A changed file comes in as a fresh member or now belongs to another title, and a gone one is
    // being pruned; keeping either would store a song twice or hold on to a lost one.
    if (changed.count(recno) || gone.count(recno)) continue;
    files.emplace_back(r, recno);
  }
  for (auto& [f, recno] : files) {
    Member m;
    m.fresh = false;
    m.path = decode_path(f.PATH.str());
    m.stamp = f.STAMP.str();
    m.recno = recno;
    m.disc = f.DISC;
    m.track = f.TRACK;
    m.song.TITLE_NO = title_no;
    // The song is looked up by the number the last write gave it, so this has to happen before
    // write_songs() numbers the title again.
    m.song.CUT_NO = f.CUT_NO;
    if (!cat_.songs.get(CutRecord::TITLE_NO_KEY, m.song).ok()) continue;  // deleted by hand
    SongDetailRecord d;
    d.TITLE_NO = title_no;
    d.CUT_NO = f.CUT_NO;
    // Details are optional: a song without them is kept with details left empty.
    if (cat_.song_details.get(SongDetailRecord::TITLE_NO_KEY, d).ok()) m.details = d;
    out.push_back(std::move(m));
  }
  return out;
}

void ScanWriter::remove_of_title(int32_t title_no) {
  remove_all(cat_.songs, of_title(cat_.songs, CutRecord::TITLE_NO_KEY, title_no));
  remove_all(cat_.song_details, of_title(cat_.song_details, SongDetailRecord::TITLE_NO_KEY, title_no));
}

// Numbers the members (sorted by disc, track and path), removes the title's songs and
// adds the members' songs, writes their KVSCAN records; total receives the title's length.
void ScanWriter::write_songs(int32_t title_no, const std::string& title_artist,
                             std::vector<Member>& members, int32_t& total, bool together,
                             bool fresh_title) {
  // Files without a track number count as INT_MAX and so follow the numbered ones of their disc.
  // The path settles ties, so the same files come out in the same order at each scan.
  std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    const int ta = a.track > 0 ? a.track : INT_MAX, tb = b.track > 0 ? b.track : INT_MAX;
    if (a.disc != b.disc) return a.disc < b.disc;
    if (ta != tb) return ta < tb;
    return a.path < b.path;
  });
  std::vector<int> numbers(members.size());
  int last = 0, base = 0, disc = -1;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].disc != disc) {
      // With discs together, numbering runs on: if disc 1 ended at 12, base is 12 and track 1 of
      // disc 2 becomes 13.
      base = together ? last : 0;
      disc = members[i].disc;
    }
    const int want = members[i].track > 0 ? base + members[i].track : last + 1;
    // Numbers always rise, so no two songs share one: tracks 1, 1, 3 become 1, 2, 3, while a gap
    // as in 1, 4 stays.
    last = std::max(want, last + 1);
    numbers[i] = last;
  }
  // Track numbers are given up for plain positions once one passes 99: 1, 2, 150 become 1, 2, 3.
  // If there are more than 99 songs, the loop below reports each one that does not fit.
  if (last > 99) {
    for (std::size_t i = 0; i < members.size(); ++i) numbers[i] = static_cast<int>(i) + 1;
    if (members.size() <= 99) {
      report_.file = shown_path(folder_of(members.front().path));
      report_.note(Place{}, "track numbers run past 99: the songs are numbered 1 to " +
                                std::to_string(members.size()) + " in track order");
    }
  }
  // The old songs go before the new ones are added, because the new ones use the same numbers
  // again. The kept songs are not lost: members already holds copies of them.
  if (!fresh_title) remove_of_title(title_no);
  long long time = 0;
  bool timed = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    Member& m = members[i];
    report_.file = shown_path(m.path);
    if (numbers[i] > 99) {
      report_.note(Place{}, "not stored: a title holds at most 99 songs, and this one has " +
                                std::to_string(members.size()));
      ++summary_.songs_left_out;
      // The scan's record goes too, so that none is left naming a song number that was not
      // written.
      if (m.recno) check(scans_.remove(m.recno), "Deleting from", scans_.table());
      continue;
    }
    CutRecord c;
    std::optional<SongDetailRecord> sd;
    if (m.fresh) {
      std::string full;
      c.SONG_TITLE = fit(m.tags.title, width_of(c.SONG_TITLE), "song title", &full);
      c.AUTHOR = fit(m.tags.composer, width_of(c.AUTHOR), "author", nullptr);
      c.LENGTH = song_length(m.tags.seconds);
      SongDetailRecord d;
      d.DISC = together ? static_cast<uint8_t>(std::clamp(m.disc, 0, 255)) : 0;
      // The artist is stored with the song only where it differs from the title's, as on a
      // compilation.
      if (!same_key(m.tags.artist, title_artist))
        d.ARTIST = fit(m.tags.artist, width_of(d.ARTIST), "song artist", nullptr);
      d.FULL_TITLE = full;
      // Tested before the title and song numbers are filled in, so that these do not count as
      // content and a plain song gets no details record.
      if (holds_something(d)) sd = d;
    } else {
      // A kept song is carried over as stored, with edits made by hand; only its title and song
      // numbers are set again.
      c = m.song;
      sd = m.details;
    }
    c.TITLE_NO = title_no;
    c.CUT_NO = static_cast<uint8_t>(numbers[i]);
    check(cat_.songs.add(c), "Adding to", cat_.songs.table());
    ++summary_.songs;
    if (sd) {
      sd->TITLE_NO = title_no;
      sd->CUT_NO = c.CUT_NO;
      check(cat_.song_details.add(*sd), "Adding to", cat_.song_details.table());
    }
    // Each song adds its value less 1 and the total gets a single 1 back, so a title of one song
    // totals exactly song_time() of its length. timed keeps a title without any known length at 0,
    // not 1.
    if (c.LENGTH > 0) {
      timed = true;
      time += base::song_time(c.LENGTH) - 1;
    }
    ScanRecord f;
    f.KIND = ScanRecord::kFile;
    f.TITLE_NO = title_no;
    f.CUT_NO = c.CUT_NO;
    f.DISC = static_cast<uint8_t>(std::clamp(m.disc, 0, 255));
    f.TRACK = static_cast<int16_t>(std::clamp(m.track, 0, 32767));
    f.PATH = encode_path(m.path);
    f.STAMP = m.stamp;
    // Written in place, so the file keeps its record number; for a file that moved to another
    // title this is also where the record gets its new title number.
    if (m.recno) {
      check(scans_.put(m.recno, f), "Writing to", scans_.table());
    } else {
      check(scans_.add(f), "Adding to", scans_.table());
    }
  }
  // Summed in 64 bits and capped at the largest value the 32-bit field can hold.
  total = timed ? static_cast<int32_t>(std::min<long long>(time + 1, std::numeric_limits<int32_t>::max()))
                : 0;
}

int32_t ScanWriter::album(const std::string& group, std::vector<Member> fresh,
                          const std::unordered_set<int32_t>& changed,
                          const std::unordered_set<int32_t>& gone) {
  // The earlier scan's title of this group, if it is still the scan's.
  int32_t title_no = 0;
  int32_t title_recno = 0;
  ScanRecord g = cleared<ScanRecord>();
  g.KIND = ScanRecord::kTitle;
  g.GROUP = group;
  scans_.set_at(ScanRecord::GROUP_KEY, g);
  while (scans_.next(g).ok() && g.KIND == ScanRecord::kTitle && same_key(g.GROUP, group)) {
    // same_key() only bounds the walk. The exact comparison chooses, so a group that it treats as
    // equal but that is spelled differently keeps its own title.
    if (g.GROUP.str() != group) continue;
    const int32_t recno = scans_.pointer();
    if (scanned_title(g.TITLE_NO)) {
      title_no = g.TITLE_NO;
      title_recno = recno;
      break;
    }
  }
  std::vector<Member> members = std::move(fresh);
  if (title_no) {
    std::vector<Member> kept = kept_members(title_no, changed, gone);
    for (Member& m : kept) members.push_back(std::move(m));
  }
  // The title's fields come from the first file read now, in disc and track order, that
  // has tags.
  const Member* lead = nullptr;
  for (const Member& m : members) {
    if (!m.fresh) continue;
    // A tagged file goes before an untagged one whatever their order; between two of the same
    // sort, the lowest disc, track and path wins.
    const bool before = !lead || (m.tags.tagged && !lead->tags.tagged) ||
                        (m.tags.tagged == lead->tags.tagged &&
                         std::tie(m.disc, m.track, m.path) < std::tie(lead->disc, lead->track, lead->path));
    if (before) lead = &m;
  }
  // A copy, because write_songs() sorts members and lead would then point at some other file,
  // while first is still needed for the disc count. It also relies on at least one fresh member,
  // or lead is null.
  const Member first = *lead;
  // The album's folder: the folder all its files share.
  std::string folder = folder_of(members.front().path);
  // Climbs until the folder holds every file: "/m/A/CD1" and "/m/A/CD2" meet at "/m/A". Comparing
  // with the slash added keeps "/m/A" from matching "/m/AB/x.mp3".
  for (const Member& m : members) {
    while (!folder.empty() && m.path.compare(0, folder.size() + 1, folder + "/") != 0)
      folder = folder_of(folder);
  }
  // Set before the fields are fitted, since fit() reports its cuts with an empty Place and the
  // file named here is what locates them.
  report_.file = shown_path(folder);
  const bool together = !options_.discs_apart;
  std::string album = first.album;
  // Discs kept apart need titles that can be told apart. Disc 1 gets the addition only if its tag
  // speaks of more discs: "1/2" gives "(disc 1)", a lone "1" gives none.
  if (!together && first.disc > 0 && (first.tags.discs > 1 || first.disc > 1))
    album += " (disc " + std::to_string(first.disc) + ")";

  TitleRecord t;
  std::string full_title, full_artist;
  t.TITLE = fit(album, width_of(t.TITLE), "title", &full_title);
  const std::string artist = fit(first.title_artist, width_of(t.ARTIST), "artist", &full_artist);
  const std::string category = fit(first.tags.genre, width_of(t.CATEGORY), "category", nullptr);
  const std::string media = fit(first.tags.format, width_of(t.MEDIA), "media", nullptr);
  t.ARTIST = resolve(0, artist);
  t.CATEGORY = resolve(1, category);
  t.MEDIA = resolve(2, media);
  t.TAPE_SOURCE = t.MEDIA;  // a file is no tape: its medium is its source
  t.COPYRIGHT = static_cast<int16_t>(std::clamp(first.tags.year, 0, 9999));

  int32_t recno = 0;
  if (title_no) {
    TitleRecord old;
    old.TITLE_NO = title_no;
    check(cat_.titles.get(TitleRecord::TITLE_NO_KEY, old), "Reading", cat_.titles.table());
    recno = cat_.titles.pointer();
    // What the files do not say stays as the collector left it.
    t.NOISE_RED = old.NOISE_RED;
    t.REF_NO = old.REF_NO;
    t.COMMENT = old.COMMENT;
  } else {
    if (next_no_ > std::numeric_limits<int32_t>::max())
      throw StoreError("no title number is left for " + report_.file);
    title_no = static_cast<int32_t>(next_no_++);
  }
  t.TITLE_NO = title_no;
  // Comes before the title is written, because it fills in TOTAL_LENGTH.
  write_songs(title_no, artist, members, t.TOTAL_LENGTH, together, recno == 0);
  report_.file = shown_path(folder);
  if (recno) {
    check(cat_.titles.put(recno, t), "Writing to", cat_.titles.table());
    ++summary_.titles_updated;
  } else {
    check(cat_.titles.add(t), "Adding to", cat_.titles.table());
    ++summary_.titles_added;
  }

  // The details the files give (the year is the copyright year's alone, so that a title
  // of one disc with short texts needs no details); the collector's own stay.
  DetailRecord d;
  d.TITLE_NO = title_no;
  // If details exist, d now holds them, and only the three fields set below are replaced, with
  // empty values too where the texts now fit.
  const bool had = recno != 0 && cat_.details.get(DetailRecord::TITLE_NO_KEY, d).ok();
  const int32_t details_recno = had ? cat_.details.pointer() : 0;
  std::set<int> discs;
  for (const Member& m : members) discs.insert(m.disc);
  // One file without a disc number (0) makes counting unreliable, so the lead file's tagged total
  // then stands alone. Discs 1 and 2 without totals give 2; a lead tagged "1/3" gives 3 even if no
  // other disc is there.
  const int disc_count = std::max<int>(first.tags.discs, discs.count(0) ? 0 : static_cast<int>(discs.size()));
  d.DISCS = together && disc_count > 1 ? static_cast<uint8_t>(std::min(disc_count, 255)) : 0;
  d.FULL_TITLE = full_title;
  d.FULL_ARTIST = full_artist;
  if (had) {
    check(cat_.details.put(details_recno, d), "Writing to", cat_.details.table());
  } else if (DetailRecord given = d; given.TITLE_NO = 0, holds_something(given)) {
    // The test uses a copy with its title number set to 0, so that the number by itself does not
    // call for a details record.
    check(cat_.details.add(d), "Adding to", cat_.details.table());
  }

  ScanRecord s;
  s.KIND = ScanRecord::kTitle;
  s.TITLE_NO = title_no;
  s.PATH = encode_path(folder);
  s.GROUP = group;
  // The title as stored, not as tagged: scanned_title() compares it with the catalogue at a later
  // scan.
  s.TITLE = t.TITLE.str();
  if (title_recno) {
    check(scans_.put(title_recno, s), "Writing to", scans_.table());
  } else {
    check(scans_.add(s), "Adding to", scans_.table());
  }
  return title_no;
}

void ScanWriter::rebuild(int32_t title_no, const std::unordered_set<int32_t>& changed,
                         const std::unordered_set<int32_t>& gone) {
  // A title that is no longer the scan's is left as it is, songs included.
  if (!scanned_title(title_no)) return;
  std::vector<Member> members = kept_members(title_no, changed, gone);
  TitleRecord t;
  t.TITLE_NO = title_no;
  check(cat_.titles.get(TitleRecord::TITLE_NO_KEY, t), "Reading", cat_.titles.table());
  const int32_t recno = cat_.titles.pointer();
  report_.file = "title " + std::to_string(title_no) + " \"" + shown_path(t.TITLE.str()) + "\"";
  if (members.empty()) {
    if (options_.prune) {
      remove_of_title(title_no);
      for (int32_t r : of_title(cat_.details, DetailRecord::TITLE_NO_KEY, title_no))
        check(cat_.details.remove(r), "Deleting from", cat_.details.table());
      for (int32_t r : of_title(cat_.loans, LoanRecord::TITLE_NO_KEY, title_no))
        check(cat_.loans.remove(r), "Deleting from", cat_.loans.table());
      for (int32_t r : of_title(cat_.plans, TapePlanRecord::TITLE_NO_KEY, title_no))
        check(cat_.plans.remove(r), "Deleting from", cat_.plans.table());
      check(cat_.titles.remove(recno), "Deleting from", cat_.titles.table());
      // Deletes every scan record still under this number, those of files and of the title. Files
      // that moved to another title must have been written by album() before this, as it puts
      // their records back by record number.
      remove_all(scans_, of_title(scans_, ScanRecord::TITLE_NO_KEY, title_no));
      ++summary_.titles_removed;
      report_.note(Place{}, "removed: none of its files is left");
      return;
    }
    report_.note(Place{}, "none of its files is left: kept (--prune removes it)");
  }
  // With no members left this still removes the title's songs and sets its length to 0, leaving
  // the title itself in place. Passing false makes the old songs go first; of the title record,
  // only TOTAL_LENGTH changes.
  write_songs(title_no, t.ARTIST.str(), members, t.TOTAL_LENGTH, !options_.discs_apart, false);
  check(cat_.titles.put(recno, t), "Writing to", cat_.titles.table());
  ++summary_.titles_updated;
}

}  // namespace kv::exchange
