// CAS_TITLE and CAS_LABEL: cassette labels on the report page engine, without a page
// length: every label counts its own lines from GLO.LINE.
#include "reports/labels.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "base/columns.hpp"
#include "base/playing_time.hpp"
#include "data/records.hpp"
#include "engine/page.hpp"
#include "engine/print_output.hpp"
#include "engine/print_windows.hpp"
#include "engine/session.hpp"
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
std::string line_a(int m) {
  return margin(m) + base::fit_columns(TIT.TITLE.str(), 40) + " Ref No: " + TIT.REF_NO.str();
}
std::string line_b(int m) {
  if (TIT.TOTAL_LENGTH == 0) return margin(m) + TIT.ARTIST.str();
  return margin(m) + TIT.ARTIST.str() + "     Length:  " + base::time_text(TIT.TOTAL_LENGTH);
}
std::string line_c(int m) { return margin(m) + "Category:"; }
std::string line_d(int m) { return margin(m) + TIT.CATEGORY.str() + "     NR:  " + TIT.NOISE_RED.str(); }

// Lines A to C and the overprinted D, as both label sizes print them; `after_d` ends it.
Section& particulars(Section& s, int m, const char* after_d) {
  return s.field(kLine, [m] { return line_a(m); })
      .bytes(LF).bytes(CR)
      .field(kLine, [m] { return line_b(m); })
      .bytes(LF).bytes(CR)
      .field(kLine, [m] { return line_c(m); })
      .bytes(CR).blanks(11)
      .field(kOverlay, [m] { return line_d(m); })
      .bytes(after_d);
}

Section codes(bool on, const char* tail) {
  Section s;
  if (on) {
    s.field(10, [] { return DEF.LPI8.padded(); }).blanks(1).field(10, [] { return DEF.COMPRESS_ON.padded(); });
  } else {
    s.field(10, [] { return DEF.COMPRESS_OFF.padded(); }).blanks(1).field(10, [] { return DEF.LPI6.padded(); });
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
std::unique_ptr<base::Output> ready(int lines) {
  if (!engine::ready_to_print(kReady)) return nullptr;
  std::string error;
  auto out = engine::probe_output("LPT1", {true, lines}, GLO.options, error);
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

// Reads on in the sequence of file; false at its end, or at the first record that is not
// of the group (same() false), after which restore() sets the buffer's key field back.
template <class R, class Same, class Restore>
bool next_in_group(File<R>& file, Same same, Restore restore) {
  if (file.at_end()) return false;
  file.next();
  if (file.error_code() == 0 && same()) return true;
  restore();
  return false;
}

void close_label(Report& label) {
  if (!label.close()) ui::stop(label.error());
}

}  // namespace

void CAS_TITLE() {
  bool end = false;
  // Every small label is its 3 lines and blank lines up to its height.
  auto printer = ready(std::max<int>(DEF.SMALL_LINES, 3));
  if (!printer) return;
  const int m = DEF.SMALL_MARGIN;
  const int32_t remembered = KVTITLE.pointer();
  const Str<40> title = TIT.TITLE;
  KVTITLE.clear(Fill::Lowest);
  TIT.TITLE = title.str();
  KVTITLE.set_at(TIT.TITLE_KEY);
  auto read = [&] {
    end = !next_in_group(KVTITLE, [&] { return TIT.TITLE == title; },
                         [&] { TIT.TITLE = title.str(); });
  };
  read();

  Section body;
  particulars(body, m, "\r\n\r");
  const Section blank = simple("\r\n\r");
  PageLayout layout{codes(true, " \xFF\r\r"), codes(false, "\r\r"), 0};
  Report label(std::move(layout), std::move(printer));
  label.open();
  bool aborted = false;
  ui::Pace keys;  // a long run of labels looks for Esc ten times a second
  while (!end) {
    const int first = GLO.LINE;
    label.print(body);
    while (GLO.LINE - first < DEF.SMALL_LINES) label.print(blank);
    if ((aborted = keys.due() && stopped())) break;
    read();
  }
  if (!aborted) {
    label.print(simple(CR));
    stopped();
  }
  close_label(label);
  KVTITLE.get(remembered);
}

void CAS_LABEL() {
  bool end = false;
  CUT.TITLE_NO = TIT.TITLE_NO;
  CUT.CUT_NO = 1;
  KVCUT.get(CUT.TITLE_NO_KEY);
  if (KVCUT.error_code() != 0) CUT.TITLE_NO = 0;  // no song 1: printed without songs
  // Below the smallest height the title block and the songs make one label, however long.
  auto printer = ready(DEF.LARGE_LINES >= kSmallestLarge ? DEF.LARGE_LINES : 0);
  if (!printer) return;
  const int m = DEF.LARGE_MARGIN;
  const int32_t remembered = KVCUT.pointer();
  const int32_t title_no = CUT.TITLE_NO;
  KVCUT.clear(Fill::Lowest);
  CUT.TITLE_NO = title_no;
  KVCUT.set_at(CUT.TITLE_NO_KEY);
  auto read = [&] {
    end = !next_in_group(KVCUT, [&] { return CUT.TITLE_NO == title_no; },
                         [&] { CUT.TITLE_NO = title_no; });
  };
  read();

  Section block;
  particulars(block, m, "\n\n\r")
      .field(kLine, [m, title_no] {
        return title_no == 0 ? std::string()
                             : margin(m) + "No Song Title                               Ln    Cn";
      })
      .bytes("\r\n\r");
  Section song;
  song.field(kLine, [m] { return margin(m) + std::to_string(CUT.CUT_NO); })
      .bytes(CR).blanks(3)
      .field(76, [m] { return margin(m) + base::fit_columns(CUT.SONG_TITLE.str(), 40); })
      .bytes(CR).blanks(44)
      .field(35, [m] { return CUT.LENGTH == 0 ? std::string() : margin(m) + base::length_text(CUT.LENGTH); })
      .bytes(CR).blanks(50)
      .field(29, [m] { return CUT.COUNTER == 0 ? std::string() : margin(m) + std::to_string(CUT.COUNTER); })
      .bytes("\r\n\r");
  const Section blank = simple("\r\n\r");
  const Section footer = codes(false, "\r\r\n\r");
  PageLayout layout{codes(true, "\r\r"), footer, 0};
  Report label(std::move(layout), std::move(printer));

  bool aborted = false;
  ui::Pace keys;
  // After every section: a full label goes on on a new one with the title block again.
  // A height below the smallest that holds the block and a song prints the songs on.
  auto check = [&] {
    while (DEF.LARGE_LINES >= kSmallestLarge && GLO.LINE >= DEF.LARGE_LINES - 2) {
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
  while (GLO.LINE < DEF.LARGE_LINES) label.print(blank);
  close_label(label);
  KVCUT.get(remembered);
}

}  // namespace kv::reports
