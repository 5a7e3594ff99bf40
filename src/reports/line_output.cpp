// The full screen of lines and the report of lines.
#include "reports/line_output.hpp"

#include <algorithm>

#include "base/columns.hpp"
#include "engine/report_run.hpp"
#include "reports/reports.hpp"
#include "ui/help.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::reports {

using namespace engine;

namespace {

constexpr ui::Colors kScreen{15, 1};  // white on blue
constexpr ui::Colors kBar{0, 7};      // black on light grey
// The body covers rows kFirst to kFirst + kBody - 1, that is 3 to 24; view_lines also uses kBody
// as the page step and to find the last scroll position.
constexpr int kFirst = 3, kBody = 22;

// 14 blanks and the heading, the title centred, the date at column 33; 5 lines, then
// 53 lines of body and the footer: 59 lines a page, as every report's.
PageLayout page(const data::SettingsRecord& def, const std::string& title) {
  PageLayout p;
  p.body = 53;
  // Blanks in front of the title: one of 20 columns gets (80 - 20) / 2 = 30, and one wider than 80
  // gets 0 instead of a negative count.
  const int centre = std::max(0, (80 - static_cast<int>(base::line_columns(title))) / 2);
  // The heading is read through a reference when the field is evaluated, so the settings record
  // must outlive the layout; the title's bytes are fixed here.
  p.header.blanks(14).field(45, [&def] { return def.HEADING.str(); }).bytes("\n\r");
  p.header.blanks(centre).bytes(title).bytes("\n\r");
  p.header.blanks(33).field(8, ui::today).bytes("\n\n\n\r");
  p.footer.bytes("\r\n\r\f\r");
  return p;
}

}  // namespace

void view_lines(const std::string& title, const std::string& help,
                const std::vector<std::string>& lines) {
  ui::WindowSpec layout;
  layout.colors = kScreen;
  layout.help = help;
  // Screen columns count from 1, hence the + 1; a title too wide to centre starts in column 1.
  const int centre = std::max(1, (ui::kCols - static_cast<int>(base::line_columns(title))) / 2 + 1);
  layout.add(ui::area(1, 1, 1, ui::kCols, kBar))
      .add(ui::text(1, centre, title))
      .add(ui::area(ui::kRows, 1, 1, ui::kCols, kBar))
      .add(ui::text(ui::kRows, 9, "Esc - Return   \u2191\u2193 PgUp PgDn Home End - Scroll   F1 - Help"));
  ui::Window w(std::move(layout));
  w.cursor_off();
  const int count = static_cast<int>(lines.size());
  // The highest first line that still fills the body: 30 lines give 30 - 22 = 8. With 22 lines or
  // fewer it is 0, and the scroll keys then leave the text where it is.
  const int last_top = std::max(count - kBody, 0);
  int first = 0;
  for (;;) {
    w.blank(kFirst, 1, kBody, ui::kCols);
    for (int i = 0; i < kBody && first + i < count; ++i) {
      w.show(kFirst + i, 1, ui::kCols, lines[static_cast<std::size_t>(first + i)]);
    }
    const int k = ui::ask();
    if (k == ui::key::Esc || k == ui::key::CtrlEsc) return;
    if (k == ui::key::F1) ui::show_help(help);
    if (k == ui::key::Up) first = std::max(first - 1, 0);
    if (k == ui::key::Down) first = std::min(first + 1, last_top);
    if (k == ui::key::PgUp) first = std::max(first - kBody, 0);
    if (k == ui::key::PgDn) first = std::min(first + kBody, last_top);
    if (k == ui::key::Home || k == ui::key::CtrlPgUp) first = 0;
    if (k == ui::key::End || k == ui::key::CtrlPgDn) first = last_top;
  }
}

// The lines are made only once a device is chosen and the run has started, so cancelling costs no
// reading of the files. Each return after a successful start goes through run.finish, with true
// only when the whole report was output.
void print_lines(data::Catalogue& cat, const std::string& title, const MakeLines& make) {
  const std::optional<std::string> device = choose_device(cat);
  if (!device) return;
  ReportRun run(cat);
  if (!run.start(*device)) return;
  std::string error;
  const std::optional<Printed> printed = make(error);
  if (!printed) {
    ui::stop("Error: " + error);
    run.finish(false);
    return;
  }
  if (!run.probe()) {
    run.finish(false);
    return;
  }
  run.open(page(cat.settings, title));
  try {
    for (const std::string& line : printed->lines) {
      run.reviewed();
      Section s;
      if (!line.empty()) {
        // The width is counted in screen columns, not bytes, because the bars of the statistics
        // use multi-byte characters. An empty line gets no field but still its line ending, so it
        // keeps its place on the page.
        s.field(static_cast<int>(base::line_columns(line)), [&line] { return line; });
      }
      s.bytes("\r\n\r");
      run.print(s);
      run.printed();
    }
    // Inside the try block, so an Aborted thrown while a chart is output also finishes the run as
    // failed.
    for (const base::Chart& c : printed->charts) run.report().chart(c);
  } catch (const Aborted&) {
    run.finish(false);
    return;
  }
  run.finish(true);
}

}  // namespace kv::reports
