// The cassette report: the titles held on cassette, in order of their reference numbers.
#include <optional>
#include <string>

#include "base/medium.hpp"
#include "base/playing_time.hpp"
#include "engine/report_run.hpp"
#include "reports/reports.hpp"
#include "ui/screen.hpp"

namespace kv::reports {

using namespace data;
using namespace engine;

namespace {

constexpr const char* kName = "Report Cassettes Only";  // header line 2, a PDF's title

// The heading is fetched through a reference to def when the header is printed, so the settings
// record must outlive the returned layout.
PageLayout page(const SettingsRecord& def) {
  PageLayout p;
  p.body = 50;
  p.header.blanks(14).field(45, [&def] { return def.HEADING.str(); }).bytes("\n\r");
  p.header.blanks(28).bytes(kName).bytes("\n\r");
  p.header.blanks(34).field(8, ui::today).bytes("\n\n\n\r");
  p.header.blanks(17).bytes("Title/Artist                  Source    NR    Length   Ref.\n\r");
  // The dashes mirror the fields of detail(): 4 blanks, then widths 40, 10, 5, 8 and 4 with gaps
  // of 1, 1, 1 and 2, ending at column 76. Change both together.
  p.header.blanks(4)
      .bytes("---------------------------------------- ---------- ----- --------  ----")
      .bytes("\r\n\n\r");
  p.footer.bytes("\r\n\r\f\r");
  return p;
}

// The title t as it is when printed.
Section detail(const TitleRecord& t) {
  Section s;
  s.blanks(4).field(40, [&t] { return t.TITLE.str(); }).blanks(1);
  s.field(10, [&t] { return t.TAPE_SOURCE.str(); }).blanks(1);
  s.field(5, [&t] { return t.NOISE_RED.str(); }).blanks(1);
  s.field(8, [&t] { return base::time_text(t.TOTAL_LENGTH); }).blanks(2);
  s.field(4, [&t] { return t.REF_NO.str(); }).bytes("\n\r");
  s.blanks(6).field(30, [&t] { return t.ARTIST.str(); }).bytes("\r\n\n\r");
  return s;
}

// Reads on to the next cassette; false at the end of the key.
bool next_cassette(ReportRun& run, TitleRecord& title) {
  for (;;) {
    if (!run.next_title(title)) return false;
    // Every title read counts as reviewed, also one that is passed over for its medium.
    run.reviewed();
    if (base::is_cassette(title.MEDIA.str())) {
      run.printed();
      return true;
    }
  }
}

}  // namespace

void cassette_report(Catalogue& cat) {
  const std::optional<std::string> device = choose_device(cat);
  if (!device) return;
  ReportRun run(cat, kName);
  if (!run.start(*device)) return;
  long long count = 0;
  Section total;
  total.blanks(4).bytes("Total Number of Titles:").blanks(2);
  // Reads count when the line is printed, so the total is right although the section is built
  // while count is still 0.
  total.field(5, [&count] { return grouped(count, 5); }).bytes("\r\n\r");
  TitleRecord t = cleared<TitleRecord>(Fill::Lowest);
  const Section title = detail(t);

  if (!run.probe()) {
    run.finish(false);
    return;
  }
  // Selects the key that next_title() follows, so it comes before the first read.
  cat.titles.set(TitleRecord::REF_NO_KEY);
  bool end = !next_cassette(run, t);
  run.open(page(cat.settings));
  try {
    // One title is always read ahead. With no cassettes the loop is skipped and the total line
    // shows 0.
    while (!end) {
      run.print(title);
      ++count;
      end = !next_cassette(run, t);
    }
    run.print(total);
  } catch (const Aborted&) {
    run.finish(false);
    return;
  }
  run.finish(true);
}

}  // namespace kv::reports
