// The duplicates of the collection: titles entered more than once and songs on several
// titles, found along the title and song-title keys, with their lines, screen and report.
#include <algorithm>
#include <map>
#include <utility>

#include "base/columns.hpp"
#include "base/fold.hpp"
#include "data/groups.hpp"
#include "engine/page.hpp"
#include "reports/collection.hpp"
#include "reports/line_output.hpp"
#include "ui/stop.hpp"

namespace kv::reports {

using namespace data;

namespace {

// A text as the keys compare it: folded, without trailing blanks.
std::string folded(const std::string& text) {
  // Folding comes first, then the trailing blanks go, so a padded field and a bare one compare
  // equal. A text of blanks alone becomes the empty string, which makes records with no artist or
  // author one group together.
  std::string f = base::fold(text);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return f;
}

// Takes off trailing blanks alone: the leading ones are the indent of a report line and must stay.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The records of one value of a key whose first record is number first, in key order,
// each with its record number: the run of entries whose field folds as the first's.
template <class R, class Field>
Status run_of(File<R>& file, KeyId key, int32_t first, Field field,
              std::vector<std::pair<R, int32_t>>& out) {
  out.clear();
  // The group gives just the number of its first record, so that record is read to learn the value
  // and to place the key sequence.
  R probe;
  if (Status s = file.get(first, probe); !s.ok()) return s;
  const std::string value = folded((probe.*field).str());
  file.set_at(key, probe);
  for (R r; ;) {
    const Status s = file.next(r);
    // Running off the end of the key is the normal close of the last run, so it counts as success;
    // any other status is handed to the caller.
    if (!s.ok()) return s.code() == RECORD_NOT_AVAILABLE ? Status() : s;
    // The first record with another value ends the run and is not added. This relies on the key
    // keeping equal folded values next to each other.
    if (folded((r.*field).str()) != value) return Status();
    // The record number belongs to the record just read, so it is taken before the next read moves
    // the file on.
    out.emplace_back(r, file.pointer());
  }
}

// Records grouped by the folded value of a second field, groups in folded order, each
// in record order.
template <class R, class Field>
std::map<std::string, std::vector<std::pair<R, int32_t>>> by_folded(
    const std::vector<std::pair<R, int32_t>>& run, Field field) {
  // The map's own ordering by its string key gives the folded order of the groups.
  std::map<std::string, std::vector<std::pair<R, int32_t>>> out;
  for (const auto& e : run) out[folded((e.first.*field).str())].push_back(e);
  for (auto& [k, v] : out) {
    // The run arrives in key order. Sorting by record number makes front() the lowest-numbered
    // record, whose spelling heads the group in the report.
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  }
  return out;
}

std::string failure(const Status& s, const char* what) {
  return s.text() + " " + what;
}

}  // namespace

// Works in two passes, titles and then songs, each splitting the runs of a key by a second field.
// The first read failure sets error and gives up the whole result, so a caller never gets a
// partial list.
std::optional<Duplicates> duplicates(Catalogue& cat, std::string& error) {
  Duplicates d;
  std::vector<Group> groups;
  if (Status s = cat.titles.table().key_groups(TitleRecord::TITLE_KEY, 2, groups); !s.ok()) {
    error = failure(s, "Reading KVTITLE");
    return std::nullopt;
  }
  std::vector<std::pair<TitleRecord, int32_t>> titles;
  for (const Group& g : groups) {
    if (Status s = run_of(cat.titles, TitleRecord::TITLE_KEY, g.first, &TitleRecord::TITLE, titles);
        !s.ok()) {
      error = failure(s, "Reading KVTITLE");
      return std::nullopt;
    }
    for (auto& [artist, same] : by_folded(titles, &TitleRecord::ARTIST)) {
      // A shared title is not enough. Two records of one title by two artists form one run of 2,
      // split here into two groups of 1, and both are skipped.
      if (same.size() < 2) continue;
      TitleDuplicates td;
      for (auto& [t, recno] : same) td.titles.push_back({t, recno});
      d.titles.push_back(std::move(td));
    }
  }
  if (Status s = cat.songs.table().key_groups(CutRecord::CUT_KEY, 2, groups); !s.ok()) {
    error = failure(s, "Reading KVCUT");
    return std::nullopt;
  }
  std::vector<std::pair<CutRecord, int32_t>> songs;
  for (const Group& g : groups) {
    if (Status s = run_of(cat.songs, CutRecord::CUT_KEY, g.first, &CutRecord::SONG_TITLE, songs);
        !s.ok()) {
      error = failure(s, "Reading KVCUT");
      return std::nullopt;
    }
    for (auto& [author, same] : by_folded(songs, &CutRecord::AUTHOR)) {
      // Counts distinct titles, not song records. Title numbers 7, 3, 7 sort to 3, 7, 7 and shrink
      // to 3, 7, so the song is kept; 7, 7 shrinks to one number and is skipped, being a song
      // repeated on a single title.
      std::vector<int32_t> numbers;
      for (const auto& [c, recno] : same) numbers.push_back(c.TITLE_NO);
      std::sort(numbers.begin(), numbers.end());
      numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
      if (numbers.size() < 2) continue;
      SongDuplicates sd;
      sd.song = same.front().first;
      for (const int32_t no : numbers) {
        Holder h;
        h.title = cleared<TitleRecord>();
        // The number is set before the read because it is the key value that get looks for.
        h.title.TITLE_NO = no;
        if (Status s = cat.titles.get(TitleRecord::TITLE_NO_KEY, h.title); s.ok()) {
          h.recno = cat.titles.pointer();
        } else if (s.code() == RECORD_NOT_FOUND) {
          // The record is cleared again after the failed read, so nothing but the number is shown;
          // recno is not set on this path.
          h.title = cleared<TitleRecord>();  // a song whose title is gone: shown by number
          h.title.TITLE_NO = no;
        } else {
          error = failure(s, "Reading KVTITLE");
          return std::nullopt;
        }
        sd.titles.push_back(std::move(h));
      }
      d.songs.push_back(std::move(sd));
    }
  }
  return d;
}

// Builds the report text from the result alone, without reading a file.
std::vector<std::string> duplicates_lines(const Duplicates& d) {
  std::vector<std::string> out;
  std::size_t entered = 0;
  // Adds up the records inside the groups: groups of 2 and 3 make 5 entries, against 2 titles in
  // the totals.
  for (const TitleDuplicates& g : d.titles) entered += g.titles.size();
  out.push_back("  Titles entered more than once: same title and artist, any medium");
  out.push_back("      Media       Ref.  Title No.  Title as entered");
  for (const TitleDuplicates& g : d.titles) {
    const TitleRecord& t = g.titles.front().title;
    out.emplace_back();
    out.push_back(trimmed("  " + base::fit_columns(t.TITLE.str(), 40) + " " + t.ARTIST.str()));
    for (const Holder& h : g.titles) {
      // The widths follow the heading above: 6 blanks, media 10 and 2 blanks put Ref. after 18
      // columns, the number after 24 and the title after 35. Change the heading and these
      // together.
      out.push_back(trimmed("      " + base::fit_columns(h.title.MEDIA.str(), 10) + "  " +
                            base::fit_columns(h.title.REF_NO.str(), 4) + "  " +
                            engine::grouped(h.title.TITLE_NO, 9) + "  " + h.title.TITLE.str()));
    }
  }
  out.emplace_back();
  out.emplace_back();
  out.push_back("  Songs on more than one title: same song title and author");
  out.push_back("      Media       Ref.  Title No.  Title");
  for (const SongDuplicates& g : d.songs) {
    out.emplace_back();
    out.push_back(trimmed("  " + base::fit_columns(g.song.SONG_TITLE.str(), 40) + " " +
                          g.song.AUTHOR.str()));
    for (const Holder& h : g.titles) {
      // Same columns as the title section. A holder whose title is gone still shows its number in
      // place, as the fields before it are filled to their widths.
      out.push_back(trimmed("      " + base::fit_columns(h.title.MEDIA.str(), 10) + "  " +
                            base::fit_columns(h.title.REF_NO.str(), 4) + "  " +
                            engine::grouped(h.title.TITLE_NO, 9) + "  " + h.title.TITLE.str()));
    }
  }
  auto total = [&out](const std::string& label, std::size_t n) {
    out.push_back("  " + base::fit_columns(label, 32) + engine::grouped(static_cast<long long>(n), 9));
  };
  out.emplace_back();
  out.emplace_back();
  total("Titles entered more than once:", d.titles.size());
  total("Their entries:", entered);
  total("Songs on more than one title:", d.songs.size());
  return out;
}

void duplicates_report(Catalogue& cat) {
  // The search runs inside the callback, and a failure travels back as nullopt with its text in
  // error.
  print_lines(cat, "Report of Duplicates",
              [&cat](std::string& error) -> std::optional<Printed> {
                const std::optional<Duplicates> d = duplicates(cat, error);
                if (!d) return std::nullopt;
                return Printed{duplicates_lines(*d), {}};
              });
}

}  // namespace kv::reports
