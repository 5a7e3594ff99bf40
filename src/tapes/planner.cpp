// The tape planner: a title's songs on side A and side B of a tape, the time used and left
// on each side, the songs that fit on neither; the tape, the gap and the break are the
// user's, and stored with the title.
#include <algorithm>
#include <string>
#include <vector>

#include "base/centre.hpp"
#include "base/playing_time.hpp"
#include "engine/more_menu.hpp"
#include "tapes/fill.hpp"
#include "tapes/plan.hpp"
#include "tapes/tapes.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::tapes {

using namespace data;
namespace k = ui::key;

namespace {

constexpr ui::Colors kWindow{15, 1};   // white on blue
constexpr ui::Colors kLabel{11, 1};    // light cyan on blue
constexpr ui::Colors kMessage{14, 1};  // yellow on blue
constexpr ui::Colors kShaded{0, 7};    // black on light grey
constexpr ui::Colors kOver{15, 4};     // white on red: an overflowing side
constexpr int kRows = 23, kCols = 78;
constexpr int kListRow = 8, kListRows = 11;  // the songs' rows
constexpr int kTotalsRow = 20;

int seconds_of(const CutRecord& song) { return base::song_time(song.LENGTH) / 100; }

// The side's line of the totals: "Side A  29:40 used   0:20 left", or the overflow.
std::string side_text(char name, const Side& s) {
  std::string t = "Side ";
  t += name;
  t += "  ";
  t += minutes_text(s.used);
  t += " used  ";
  t += minutes_text(s.overflow() ? -s.left : s.left);
  t += s.overflow() ? " over" : " left";
  return t;
}

class Planner {
 public:
  Planner(Catalogue& cat, const TitleRecord& title)
      : cat_(cat), title_(title), songs_(songs_of(cat, title.TITLE_NO)) {
    plan_ = plan_of(cat, title.TITLE_NO, &stored_);
    tape_ = planned_tape_ = plan_.TAPE;
    gap_ = plan_.GAP;
    for (const CutRecord& s : songs_) seconds_.push_back(seconds_of(s));
    break_at_ = stored_break(songs_, plan_);
    message_ = stored_ ? "Stored Plan" : "New Plan";
    replan();
  }

  void run() {
    ui::Window w(describe());
    window_ = &w;
    for (int key : {k::F6, k::F7, k::F8, k::F10, k::PgUp, k::PgDn, k::CtrlPgUp, k::CtrlPgDn})
      w.register_key(key);
    w.display();
    draw();
    for (;;) {
      w.accept();
      const int key = w.keycode();
      const int field = w.field();
      if (key == k::CtrlEsc || (key == k::Esc && field == 1)) return;
      if (key == k::F7 || key == k::F8) move_break(key == k::F7 ? -1 : 1);
      else if (key == k::F10) store();
      else if (key == k::F6) more();
      else if (key == k::PgUp || key == k::PgDn) scroll(key == k::PgUp ? -kListRows : kListRows);
      else if (key == k::CtrlPgUp) top_ = 0;
      else if (key == k::CtrlPgDn) scroll(static_cast<int>(rows_.size()));
      else check(field);
      replan();
      w.display();
      draw();
    }
  }

 private:
  ui::WindowSpec describe() {
    ui::WindowSpec s = ui::boxed({.rows = kRows, .cols = kCols, .colors = kWindow, .help = "HLP_TAPE"});
    s.add(ui::text(1, 33, " Tape Plan "))
        .add(ui::text(2, 4, "Title:", kLabel))
        .add(ui::show(2, 12, 40, [this] { return title_.TITLE.str(); }))
        .add(ui::text(3, 3, "Artist:", kLabel))
        .add(ui::show(3, 12, 30, [this] { return title_.ARTIST.str(); }))
        .add(ui::text(4, 5, "Tape:", kLabel))
        .add(ui::number(4, 12, 3, {[this] { return tape_; },
                                   [this](long long v) { tape_ = static_cast<int>(v); }},
                        true))
        .add(ui::text(4, 16, "minutes"))
        .add(ui::show(4, 24, 8, [this] {
          std::string shown = "(";
          shown += tape_name(planned_tape_);
          return shown += ')';
        }))
        .add(ui::text(4, 34, "Gap:", kLabel))
        .add(ui::number(4, 39, 2, {[this] { return gap_; },
                                   [this](long long v) { gap_ = static_cast<int>(v); }}))
        .add(ui::text(4, 42, "seconds between songs"))
        .add(ui::show(3, 46, 30, [this] { return base::centre(message_, 30); }, kMessage))
        .add(ui::tee(5, 1, kCols, ui::Line::Double))
        .add(ui::area(6, 3, 13, 74, kShaded))
        .add(ui::text(6, 4, "Side"))
        .add(ui::text(6, 10, "No"))
        .add(ui::text(6, 14, "Song Title"))
        .add(ui::text(6, 56, "Length"))
        .add(ui::text(6, 65, "Counter"))
        .add(ui::hfill(7, 3, 74, "─"))
        .add(ui::tee(19, 1, kCols, ui::Line::Single))
        .add(ui::text(22, 3, "F6 More  F7/F8 Break Up/Down  PgUp/PgDn Scroll  F10 Store  Esc Leave",
                      kLabel))
        .add(ui::text(kRows, 33, "[ F1 - Help ]"));
    return s;
  }

  // The tape and gap as typed: a length the planner cannot take is refused on its field.
  // The typed length stays in its field; the plan keeps the last length it could take.
  void check(int field) {
    if (field != 1) return;
    if (tape_ < 1 || tape_ > kLongestTape) {
      message_ = std::string("Tape: 1 to ") + std::to_string(kLongestTape) + " Minutes";
      window_->select(1);
      ui::beep();
      return;
    }
    planned_tape_ = tape_;
  }

  void move_break(int by) {
    const int n = static_cast<int>(songs_.size());
    const int at = sides_.break_at + by;
    if (at < 0 || at > n) {
      ui::beep();
      return;
    }
    break_at_ = at;
    message_ = "Break Moved";
  }

  void store() {
    TapePlanRecord p = plan_;
    p.TAPE = static_cast<int16_t>(planned_tape_);
    p.GAP = static_cast<uint8_t>(std::clamp(gap_, 0, 99));
    p.SIDE_B = 0;
    if (break_at_) {
      // Side B starts at the song after the break; a break after the last song is kept
      // as one past its number.
      const int n = static_cast<int>(songs_.size());
      p.SIDE_B = *break_at_ < n ? songs_[static_cast<std::size_t>(*break_at_)].CUT_NO
                                : static_cast<uint8_t>(n > 0 ? songs_.back().CUT_NO + 1 : 1);
    }
    AtomicUnit unit(cat_.store());
    Status s = store_plan(cat_, p);
    if (s.ok()) s = unit.commit();
    if (!s.ok()) {
      ui::stop(std::string("Error: ") + s.text() + (stored_ ? " Changing " : " Adding to ") +
               cat_.plans.name());
      return;
    }
    plan_ = p;
    stored_ = true;
    message_ = "Plan Stored";
  }

  // F6: fill the time left on a side from other titles' songs into a mix tape, whose
  // planner opens then.
  void more() {
    std::optional<TitleRecord> mix;
    const auto fill = [this, &mix](bool side_b) {
      mix = fill_side_of(cat_, title_, songs_, sides_, side_b, planned_tape_, gap_);
    };
    engine::more_menu({{"Fill Side A", [&fill] { fill(false); }},
                       {"Fill Side B", [&fill] { fill(true); }}});
    if (!mix) return;
    tape_planner(cat_, *mix);
    message_ = "Mix Tape Added";
  }

  void scroll(int by) {
    const int last_top = std::max(static_cast<int>(rows_.size()) - kListRows, 0);
    top_ = std::clamp(top_ + by, 0, last_top);
  }

  void replan() {
    sides_ = plan_sides(seconds_, side_seconds(planned_tape_), gap_, break_at_);
    rows_.clear();
    const int n = static_cast<int>(songs_.size());
    for (int i = 0; i < n; ++i) {
      if (i == sides_.break_at) rows_.push_back({-1, "Side B"});
      if (i == sides_.left_over_first && sides_.left_over_count > 0)
        rows_.push_back({-1, "Left Over"});
      rows_.push_back({i, ""});
    }
    if (sides_.break_at == n) rows_.push_back({-1, "Side B"});
    scroll(0);
  }

  char side_of(int i) const {
    if (i < sides_.break_at) return 'A';
    return i < sides_.left_over_first ? 'B' : '-';
  }

  void draw() {
    ui::Window& w = *window_;
    for (int r = 0; r < kListRows; ++r) {
      const int at = top_ + r;
      w.blank(kListRow + r, 3, 1, 74);
      if (at >= static_cast<int>(rows_.size())) continue;
      const Row& row = rows_[static_cast<std::size_t>(at)];
      if (row.song < 0) {
        // A heading across the list: "───── Side B ─────".
        const int text = static_cast<int>(row.text.size()) + 2;
        const int before = (74 - text) / 2;
        std::string line;
        for (int i = 0; i < before; ++i) line += "─";
        line += ' ';
        line += row.text;
        line += ' ';
        for (int i = before + text; i < 74; ++i) line += "─";
        w.show(kListRow + r, 3, 74, line);
        continue;
      }
      const CutRecord& song = songs_[static_cast<std::size_t>(row.song)];
      std::string no = std::to_string(song.CUT_NO);
      if (no.size() < 2) no.insert(0, 1, ' ');
      w.show(kListRow + r, 5, 1, std::string(1, side_of(row.song)));
      w.show(kListRow + r, 10, 2, no);
      w.show(kListRow + r, 14, 40, song.SONG_TITLE.str());
      w.show(kListRow + r, 56, 8, base::length_text(song.LENGTH));
      if (song.COUNTER != 0) w.show(kListRow + r, 65, 7, std::to_string(song.COUNTER));
    }
    w.blank(kTotalsRow, 3, 2, 74);
    const std::string a = side_text('A', sides_.a), b = side_text('B', sides_.b);
    if (sides_.a.overflow()) w.show(kTotalsRow, 4, a, kOver);
    else w.show(kTotalsRow, 4, a);
    if (sides_.b.overflow()) w.show(kTotalsRow, 42, b, kOver);
    else w.show(kTotalsRow, 42, b);
    std::string line = tape_name(planned_tape_);
    line += ", ";
    line += minutes_text(side_seconds(planned_tape_));
    line += " a side";
    if (sides_.left_over_count > 0) {
      line += ";  left over: ";
      line += std::to_string(sides_.left_over_count);
      line += sides_.left_over_count == 1 ? " song, " : " songs, ";
      line += minutes_text(
          run_seconds(seconds_, sides_.left_over_first, sides_.left_over_count, gap_));
    }
    w.show(kTotalsRow + 1, 4, 72, line);
  }

  struct Row {
    int song;          // index into songs_, or -1 for a heading
    std::string text;  // the heading
  };

  Catalogue& cat_;
  const TitleRecord& title_;
  std::vector<CutRecord> songs_;
  std::vector<int> seconds_;
  TapePlanRecord plan_;  // as stored (or the default)
  bool stored_ = false;
  int tape_ = kDefaultTape;          // as typed
  int planned_tape_ = kDefaultTape;  // the length the sides are planned for
  int gap_ = kDefaultGap;
  std::optional<int> break_at_;  // the user's break; none: the planner's
  Plan sides_;  // the songs on the sides as planned now
  std::vector<Row> rows_;
  int top_ = 0;
  std::string message_;
  ui::Window* window_ = nullptr;
};

}  // namespace

void tape_planner(Catalogue& cat, const TitleRecord& title) {
  Planner planner(cat, title);
  planner.run();
}

}  // namespace kv::tapes
