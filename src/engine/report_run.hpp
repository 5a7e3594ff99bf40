// What every printed report does around its sections, once it is told its device: the
// ready and progress windows (or the full screen for "CON"), the probe of the output, the
// report after the probe's CR, the check after each section (screen pages, keyboard
// abort) and the finish that always completes the last page.
//
// A run: start(device) (false: nothing is printed), probe(), open(), print()...,
// finish().
// print() throws Aborted when the user stops the report or the output failed; the caller
// catches it and calls finish(), the only way out once the report is open.
//
// What the user sees is paced by the screen's clock (read every few titles), not by the
// records: the progress counters are redrawn at most ten times a second and once more
// before every wait and at the finish (always showing the true counts), and waiting keys
// (Esc to abort) are looked for at the same pace, and at once after every wait for the
// user. The report's bytes go
// through the page engine's buffer, flushed before every wait for the user and at the
// finish; on the screen ("CON") also at the pace of the key checks, so that the lines
// printed so far are shown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/catalogue.hpp"
#include "engine/page.hpp"
#include "ui/pace.hpp"
#include "ui/window.hpp"

namespace kv::engine {

struct Aborted {};

class ReportRun {
 public:
  // The title names the report in a PDF's metadata.
  explicit ReportRun(data::Catalogue& cat, std::string title = {});
  ~ReportRun();
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;

  // The report goes to device ("LPT1", "CON" or a file name; device names in any letter
  // case): the ready window and the progress window, or the full screen for "CON".
  // False when the user gave up at the ready window.
  bool start(const std::string& device);
  // One CR to the device as named (creates or empties a file). A printer or a file stays
  // open for the report, so that a print is one job. False when it failed.
  bool probe();
  // Opens the report after the probe's CR (the device name is left as it is): the first
  // page header.
  void open(PageLayout layout);
  // Prints a section and runs the page check.
  void print(const Section& s);
  // Reads the next title along KVTITLE's sequence into title; false at the end (or on a
  // failure, shown), when title is left as it was.
  bool next_title(data::TitleRecord& title);
  void reviewed();  // the progress counters
  void printed();
  // The final key, the last footer, the windows closed.
  void finish(bool wait_for_key);

  Report& report() { return *report_; }

  // The counters' and the key checks' clock is read at their first call and then once in
  // this many calls (titles reviewed or printed, sections printed).
  static constexpr int kClockEvery = 64;

 private:
  void page_check();
  void show_counters();
  // Flushes the output, shows the counters, then the message; returns the key.
  int wait(const std::string& text);

  data::Catalogue& cat_;
  std::string title_;
  std::string device_;
  bool screen_ = false;
  long long on_file_ = 0, reviewed_ = 0, printed_ = 0;
  // A pace whose clock is read at the first call and then every kClockEvery calls: a
  // report asks it for every title and section, and a clock reading each time cost more
  // than the counters it paces.
  class CountedPace {
   public:
    bool due() {
      if (left_ > 0) {
        --left_;
        return false;
      }
      left_ = kClockEvery - 1;
      return pace_.due();
    }
    void restart() {
      pace_.restart();
      left_ = 0;
    }

   private:
    ui::Pace pace_;
    int left_ = 0;
  };
  CountedPace counters_pace_, keys_pace_;
  std::optional<ui::Window> window_;  // progress window or full screen
  std::unique_ptr<Report> report_;
  std::unique_ptr<base::Output> held_;  // the probed output, kept for the report
  std::string failure_;
};

}  // namespace kv::engine
