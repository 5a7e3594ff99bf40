// The windows, the probe, the page check and the finish of a printed report.
#include "engine/report_run.hpp"

#include "engine/print_output.hpp"
#include "engine/print_windows.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"

namespace kv::engine {

namespace k = ui::key;

namespace {

constexpr int kScreenReserve = 2;
constexpr ui::Colors kReady{15, 4};     // white on red
constexpr ui::Colors kProgress{15, 1};  // white on blue
constexpr ui::Colors kNotice{14, 1};    // yellow on blue
constexpr ui::Colors kLabel{11, 1};     // light cyan on blue

bool is_abort(int key) {
  return key == k::Esc || key == k::CtrlEsc;
}

}  // namespace

ReportRun::ReportRun(data::Catalogue& cat) : cat_(cat) {}
ReportRun::~ReportRun() = default;

bool ReportRun::start(const std::string& device) {
  device_ = device;
  screen_ = device_of(device) == Device::Screen;
  if (!screen_) {
    if (!ready_to_print(kReady)) return false;
    on_file_ = cat_.titles.records();
    ui::WindowSpec s = ui::boxed({.rows = 9, .cols = 40, .row = 9, .col = 21, .colors = kProgress});
    s.add(ui::tee(3, 1, 40, ui::Line::Double))
        .add(ui::tee(7, 1, 40, ui::Line::Double))
        .add(ui::text(2, 10, "Printing in Progress...", kNotice))
        .add(ui::text(8, 10, "<ESC> to Abort Report.", kNotice))
        .add(ui::text(4, 5, "Total Records on File :", kLabel))
        .add(ui::text(5, 5, "Total Records Reviewed:", kLabel))
        .add(ui::text(6, 5, "Total Records Printed :", kLabel))
        .add(ui::show(4, 30, 7, [this] { return grouped(on_file_, 7); }))
        .add(ui::show(5, 30, 7, [this] { return grouped(reviewed_, 7); }))
        .add(ui::show(6, 30, 7, [this] { return grouped(printed_, 7); }));
    window_.emplace(std::move(s));
    window_->cursor_off();
    show_counters();
  } else {
    ui::WindowSpec s;
    s.row = 1;
    s.col = 1;
    s.colors = {15, 0};
    window_.emplace(std::move(s));
    window_->cursor_at(1, 1);
    window_->cursor_off();
  }
  return true;
}

void ReportRun::show_counters() {
  if (screen_ || !window_) return;
  window_->display();
  ui::refresh();
}

void ReportRun::reviewed() {
  ++reviewed_;
  if (counters_pace_.due()) show_counters();
}

void ReportRun::printed() {
  ++printed_;
  if (counters_pace_.due()) show_counters();
}

int ReportRun::wait(const std::string& text) {
  if (report_) report_->flush();
  show_counters();
  const int key = message(text);
  // Keys typed ahead of the report going on are looked for at the next section.
  keys_pace_.restart();
  return key;
}

bool ReportRun::probe() {
  std::string error;
  auto out = probe_output(cat_, device_, {}, error);
  // The screen starts afresh for the report; a printer or a file goes on with the same
  // output, so that the probe and the report are one print job and one PDF.
  if (out && screen_ && !out->close()) error = out->error();
  if (out && !screen_) held_ = std::move(out);
  failure_ = error;
  return failure_.empty();
}

void ReportRun::open(PageLayout layout) {
  // A printer or a file goes on with the probe's output, the screen starts afresh. The
  // name is left as it is: an append mark put in front of it pushed the last character of
  // a name of the full 30 characters out.
  std::string error;
  auto out = held_ ? std::move(held_)
                   : engine::open_print_output(cat_, device_, {}, error);
  const bool opened = out != nullptr;
  if (!opened) failure_ = error;
  report_ = std::make_unique<Report>(std::move(layout), std::move(out));
  if (opened) report_->open();
}

void ReportRun::print(const Section& s) {
  if (report_->failed()) throw Aborted{};
  report_->print(s);
  if (report_->failed()) throw Aborted{};
  page_check();
}

void ReportRun::page_check() {
  if (screen_ && report_->line() > 24 - kScreenReserve) {
    if (is_abort(wait("Press any key to continue; ESC to abort."))) throw Aborted{};
    window_->blank(1, 1, ui::kRows, ui::kCols);
    window_->cursor_at(1, 1);
    window_->cursor_off();
    report_->page_header();
  }
  if (!keys_pace_.due()) return;
  if (screen_) report_->flush();
  while (ui::peek_key() != 0) {
    if (is_abort(ui::ask())) {
      wait("Aborted; press any key.");
      throw Aborted{};
    }
    wait("Press any key to continue.");
  }
}

bool ReportRun::next_title(data::TitleRecord& title) {
  const data::Status s = cat_.titles.next(title);
  if (s.ok()) return true;
  if (s.code() != data::RECORD_NOT_AVAILABLE) ui::stop("Error: " + s.text() + " Reading KVTITLE");
  return false;
}

void ReportRun::finish(bool wait_for_key) {
  if (report_) report_->flush();
  show_counters();
  if (wait_for_key && (!report_ || !report_->failed())) message("Press any key to continue.");
  if (screen_ && window_) window_->blank(1, 1, ui::kRows, ui::kCols);
  if (report_ && !report_->close() && failure_.empty()) failure_ = report_->error();
  if (!failure_.empty()) message(failure_);
  window_.reset();
}

}  // namespace kv::engine
