// Cassette labels on the report page engine, without a page length: every label counts
// its own lines from the page engine's line.
#include "reports/labels.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "base/columns.hpp"
#include "base/playing_time.hpp"
#include "engine/page.hpp"
#include "engine/print_output.hpp"
#include "engine/print_windows.hpp"
#include "ui/keys.hpp"
#include "ui/pace.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::reports {

using engine::PageLayout;
using engine::Report;
using engine::Section;
using namespace data;
namespace k = ui::key;

namespace {

constexpr const char* CR = "\r";
constexpr const char* LF = "\n";
constexpr int kLine = 79;     // a label line
constexpr int kOverlay = 68;  // the part printed over the category line
constexpr int kSmallestLarge = 9;  // below it the title block alone fills a label

std::string margin(int m) { return std::string(static_cast<std::size_t>(std::clamp(m, 0, 99)), ' '); }

// The lines of a title's particulars, with the margin m.
// The title and the song titles take their 40 columns, wide characters counting two.
std::string line_a(const TitleRecord& t, int m) {
  return margin(m) + base::fit_columns(t.TITLE.str(), 40) + " Ref No: " + t.REF_NO.str();
}
std::string line_b(const TitleRecord& t, int m) {
  if (t.TOTAL_LENGTH == 0) return margin(m) + t.ARTIST.str();
  return margin(m) + t.ARTIST.str() + "     Length:  " + base::time_text(t.TOTAL_LENGTH);
}
std::string line_c(int m) { return margin(m) + "Category:"; }
std::string line_d(const TitleRecord& t, int m) {
  return margin(m) + t.CATEGORY.str() + "     NR:  " + t.NOISE_RED.str();
}

// Lines A to C and the overprinted D of title t, as both label sizes print them; `after_d`
// ends it.
Section& particulars(Section& s, const TitleRecord& t, int m, const char* after_d) {
  return s.field(kLine, [&t, m] { return line_a(t, m); })
      .bytes(LF).bytes(CR)
      .field(kLine, [&t, m] { return line_b(t, m); })
      .bytes(LF).bytes(CR)
      .field(kLine, [m] { return line_c(m); })
      .bytes(CR).blanks(11)
      .field(kOverlay, [&t, m] { return line_d(t, m); })
      .bytes(after_d);
}

Section codes(const SettingsRecord& def, bool on, const char* tail) {
  Section s;
  if (on) {
    s.field(10, [&def] { return def.LPI8.padded(); })
        .blanks(1)
        .field(10, [&def] { return def.COMPRESS_ON.padded(); });
  } else {
    s.field(10, [&def] { return def.COMPRESS_OFF.padded(); })
        .blanks(1)
        .field(10, [&def] { return def.LPI6.padded(); });
  }
  s.bytes(tail);
  return s;
}

Section simple(const char* bytes) {
  Section s;
  s.bytes(bytes);
  return s;
}

constexpr ui::Colors kReady{15, 1};  // white on blue

// The ready window, then one CR to the printer before anything else. The printer stays
// open for the labels, laid out in labels of `lines` lines where it takes rendered pages,
// so that they are one print job. nullptr when the user gave up or the printer cannot be
// written (shown): nothing is printed.
std::unique_ptr<base::Output> ready(Catalogue& cat, int lines) {
  if (!engine::ready_to_print(kReady)) return nullptr;
  std::string error;
  auto out = engine::probe_output(cat, "LPT1", {true, lines}, error);
  if (!out) ui::stop(error);
  return out;
}

// Reads the keys that wait; true when one of them stops the labels.
bool stopped() {
  bool stop = false;
  while (ui::peek_key() != 0) {
    const int key = ui::ask();
    stop = stop || key == k::Esc || key == k::CtrlEsc;
  }
  return stop;
}

// Reads on in the sequence of file into rec; false at its end, or at the first record that
// is not of the group (same(rec) false), when rec is left as it was.
template <class R, class Same>
bool next_in_group(File<R>& file, R& rec, Same same) {
  if (file.at_end()) return false;
  R read;
  if (!file.next(read).ok() || !same(read)) return false;
  rec = read;
  return true;
}

void close_label(Report& label) {
  if (!label.close()) ui::stop(label.error());
}

}  // namespace

void small_labels(Catalogue& cat, const TitleRecord& of) {
  const SettingsRecord& def = cat.settings;
  bool end = false;
  // Every small label is its 3 lines and blank lines up to its height.
  auto printer = ready(cat, std::max<int>(def.SMALL_LINES, 3));
  if (!printer) return;
  const int m = def.SMALL_MARGIN;
  TitleRecord t = cleared<TitleRecord>(Fill::Lowest);
  t.TITLE = of.TITLE.str();
  cat.titles.set_at(TitleRecord::TITLE_KEY, t);
  t = of;  // printed as it is when no title is stored under it
  auto read = [&] {
    end = !next_in_group(cat.titles, t, [&](const TitleRecord& r) { return r.TITLE == of.TITLE; });
  };
  read();

  Section body;
  particulars(body, t, m, "\r\n\r");
  const Section blank = simple("\r\n\r");
  PageLayout layout{codes(def, true, " \xFF\r\r"), codes(def, false, "\r\r"), 0};
  Report label(std::move(layout), std::move(printer));
  label.open();
  bool aborted = false;
  ui::Pace keys;  // a long run of labels looks for Esc ten times a second
  while (!end) {
    const int first = label.line();
    label.print(body);
    while (label.line() - first < def.SMALL_LINES) label.print(blank);
    if ((aborted = keys.due() && stopped())) break;
    read();
  }
  if (!aborted) {
    label.print(simple(CR));
    stopped();
  }
  close_label(label);
}

void large_label(Catalogue& cat, const TitleRecord& t) {
  const SettingsRecord& def = cat.settings;
  bool end = false;
  CutRecord first = cleared<CutRecord>();
  first.TITLE_NO = t.TITLE_NO;
  first.CUT_NO = 1;
  // No song 1: printed without songs.
  const int32_t title_no = cat.songs.get(CutRecord::TITLE_NO_KEY, first).ok() ? t.TITLE_NO : 0;
  // Below the smallest height the title block and the songs make one label, however long.
  auto printer = ready(cat, def.LARGE_LINES >= kSmallestLarge ? def.LARGE_LINES : 0);
  if (!printer) return;
  const int m = def.LARGE_MARGIN;
  CutRecord s = cleared<CutRecord>(Fill::Lowest);
  s.TITLE_NO = title_no;
  cat.songs.set_at(CutRecord::TITLE_NO_KEY, s);
  auto read = [&] {
    end = !next_in_group(cat.songs, s, [&](const CutRecord& r) { return r.TITLE_NO == title_no; });
  };
  read();

  Section block;
  particulars(block, t, m, "\n\n\r")
      .field(kLine, [m, title_no] {
        return title_no == 0 ? std::string()
                             : margin(m) + "No Song Title                               Ln    Cn";
      })
      .bytes("\r\n\r");
  Section song;
  song.field(kLine, [&s, m] { return margin(m) + std::to_string(s.CUT_NO); })
      .bytes(CR).blanks(3)
      .field(76, [&s, m] { return margin(m) + base::fit_columns(s.SONG_TITLE.str(), 40); })
      .bytes(CR).blanks(44)
      .field(35, [&s, m] { return s.LENGTH == 0 ? std::string() : margin(m) + base::length_text(s.LENGTH); })
      .bytes(CR).blanks(50)
      .field(29, [&s, m] { return s.COUNTER == 0 ? std::string() : margin(m) + std::to_string(s.COUNTER); })
      .bytes("\r\n\r");
  const Section blank = simple("\r\n\r");
  const Section footer = codes(def, false, "\r\r\n\r");
  PageLayout layout{codes(def, true, "\r\r"), footer, 0};
  Report label(std::move(layout), std::move(printer));

  bool aborted = false;
  ui::Pace keys;
  // After every section: a full label goes on on a new one with the title block again.
  // A height below the smallest that holds the block and a song prints the songs on.
  auto check = [&] {
    while (def.LARGE_LINES >= kSmallestLarge && label.line() >= def.LARGE_LINES - 2) {
      label.print(blank);
      label.print(blank);
      label.print(footer);
      label.page_header();
      label.print(block);
    }
    aborted = aborted || (keys.due() && stopped());
  };

  label.open();
  label.print(block);
  check();
  while (!end && !aborted) {
    label.print(song);
    check();
    if (aborted) break;
    read();
  }
  if (!aborted) {
    label.print(simple(CR));  // the group footer
    check();
  }
  if (!aborted) {
    label.print(simple(CR));  // the End
    check();
  }
  while (label.line() < def.LARGE_LINES) label.print(blank);
  close_label(label);
}

}  // namespace kv::reports
