// RPT_CASSETTE: the titles held on cassette, in order of their reference numbers.
#include <string>

#include "base/medium.hpp"
#include "base/playing_time.hpp"
#include "data/records.hpp"
#include "engine/report_run.hpp"
#include "engine/session.hpp"
#include "reports/reports.hpp"
#include "ui/screen.hpp"

namespace kv::reports {

using namespace data;
using namespace engine;

namespace {

PageLayout page() {
  PageLayout p;
  p.body = 50;
  p.header.blanks(14).field(45, [] { return DEF.HEADING.str(); }).bytes("\n\r");
  p.header.blanks(28).bytes("Report Cassettes Only\n\r");
  p.header.blanks(34).field(8, ui::today).bytes("\n\n\n\r");
  p.header.blanks(17).bytes("Title/Artist                  Source    NR    Length   Ref.\n\r");
  // The dashes mark the columns of detail(): 4 blanks, then 40, 1, 10, 1, 5, 1, 8, 2 and 4. A
  // width changed in one must change in the other.
  p.header.blanks(4)
      .bytes("---------------------------------------- ---------- ----- --------  ----")
      .bytes("\r\n\n\r");
  p.footer.bytes("\r\n\r\f\r");
  return p;
}

// The fields read TIT when the section is printed, so one section built before the loop serves
// every title. Each title takes three line feeds, one after the reference number and two after the
// artist.
Section detail() {
  Section s;
  s.blanks(4).field(40, [] { return TIT.TITLE.str(); }).blanks(1);
  s.field(10, [] { return TIT.TAPE_SOURCE.str(); }).blanks(1);
  s.field(5, [] { return TIT.NOISE_RED.str(); }).blanks(1);
  s.field(8, [] { return base::time_text(TIT.TOTAL_LENGTH); }).blanks(2);
  s.field(4, [] { return TIT.REF_NO.str(); }).bytes("\n\r");
  s.blanks(6).field(30, [] { return TIT.ARTIST.str(); }).bytes("\r\n\n\r");
  return s;
}

// Reads on to the next cassette; false at the end of the key.
bool next_cassette(ReportRun& run) {
  for (;;) {
    if (!run.next_title()) return false;
    // Every title read counts as reviewed, but only a cassette as printed, and that before its
    // detail goes out.
    run.reviewed();
    if (base::is_cassette(TIT.MEDIA.str())) {
      run.printed();
      return true;
    }
  }
}

}  // namespace

void RPT_CASSETTE() {
  SELDEV();
  if (GLO.ACTION == action::Done) return;
  ReportRun run;
  if (!run.start(GLO.DEVICE.str())) return;
  long long count = 0;
  Section total;
  total.blanks(4).bytes("Total Number of Titles:").blanks(2);
  // count is captured by reference: the section is built while it is 0 and shows the value reached
  // when it is printed.
  total.field(5, [&count] { return grouped(count, 5); }).bytes("\r\n\r");
  const Section title = detail();

  KVTITLE.clear(Fill::Lowest);
  if (!run.probe()) {
    run.finish(false);
    return;
  }
  KVTITLE.set(TIT.REF_NO_KEY);
  // Reading one cassette ahead settles end before the loop, so a catalogue without cassettes
  // prints no detail, only the total.
  bool end = !next_cassette(run);
  run.open(page());
  try {
    while (!end) {
      run.print(title);
      ++count;
      end = !next_cassette(run);
    }
    run.print(total);
  } catch (const Aborted&) {
    // An abort while printing or reading on skips the total.
    run.finish(false);
    return;
  }
  run.finish(true);
}

}  // namespace kv::reports
