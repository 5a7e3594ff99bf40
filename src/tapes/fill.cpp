// Filling a side: the user marks titles, the planner suggests the songs of those titles
// that come closest to the time left on the side, and the user takes them into a new
// title (a mix tape) with the planned songs and the suggested ones copied.
#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "base/playing_time.hpp"
#include "engine/browse.hpp"
#include "tapes/fill.hpp"
#include "tapes/plan.hpp"
#include "tapes/tapes.hpp"
#include "ui/help.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"
#include "ui/window.hpp"

namespace kv::tapes {

using namespace data;
namespace k = ui::key;

namespace {

constexpr ui::Colors kWindow{15, 3};   // white on cyan
constexpr ui::Colors kShaded{0, 7};    // black on light grey
constexpr ui::Colors kLabel{14, 3};    // yellow on cyan

// The titles in title order, Space marking the highlighted one; Enter ends with the marked
// titles (or the highlighted one when none is marked).
// The marks: a base of the picker, so that they exist before its columns, which show them.
struct Marks {
  std::set<int32_t> marked_;
};

class MarkTitles : private Marks, public engine::Browse<TitleRecord> {
 public:
  explicit MarkTitles(Catalogue& cat) : Browse(describe(cat, marked_)) {}

  std::vector<int32_t> run_marks() {
    const std::optional<TitleRecord> last = pick(cleared<TitleRecord>());
    if (!last) return {};
    if (marked_.empty()) return {last->TITLE_NO};
    return {marked_.begin(), marked_.end()};
  }

 private:
  static Description describe(Catalogue& cat, const std::set<int32_t>& marked) {
    Description d;
    ui::WindowSpec& s = d.screen =
        ui::boxed({.rows = 20, .cols = 70, .colors = kWindow, .help = "HLP_FILL"});
    s.add(ui::text(1, 26, " Titles to Fill From "))
        .add(ui::text(3, 4, "Find by Title:", kLabel))
        .add(ui::tee(4, 1, 70, ui::Line::Double))
        .add(ui::area(5, 3, 14, 66, kShaded))
        .add(ui::text(5, 24, "Title"))
        .add(ui::text(5, 54, "Artist"))
        .add(ui::hfill(6, 3, 66, "─"))
        .add(ui::text(20, 12, "[ Space - Mark   Enter - Done   Esc - Leave   F1 - Help ]"));
    d.file = &cat.titles;
    d.key = TitleRecord::TITLE_KEY;
    d.has_form = false;
    d.area = {.row = 7, .col = 3, .rows = 12, .cols = 66};
    d.fields = {.row = 20, .col = 69};
    d.locator = engine::Locator{.row = 3, .col = 19, .limit = 40};
    d.locate_value = [](TitleRecord& r, std::string_view v) { r.TITLE = v; };
    d.keys = {' '};
    d.columns = {
        {.col = 4,
         .width = 1,
         .text = [&marked](const TitleRecord& r) {
           return marked.count(r.TITLE_NO) ? std::string("√") : std::string(" ");
         }},
        {.col = 6, .width = 40, .text = [](const TitleRecord& r) { return r.TITLE.str(); }},
        {.col = 48, .width = 20, .text = [](const TitleRecord& r) { return r.ARTIST.str(); }},
    };
    return d;
  }

  void on_key(int key, bool list_has_control) override {
    if (key != ' ' || !list_has_control) return;
    const std::optional<TitleRecord> t = load_highlighted();
    if (!t) return;
    if (!marked_.erase(t->TITLE_NO)) marked_.insert(t->TITLE_NO);
    refresh_page();
  }
};

struct Candidate {
  TitleRecord title;
  CutRecord song;
  int seconds;
};

// The suggested songs and what they fill: Enter takes them, Esc leaves.
bool confirm(const std::vector<Candidate>& chosen, char side_name, int left, int used) {
  constexpr int kList = 12;
  ui::WindowSpec s = ui::boxed({.rows = 20, .cols = 70, .colors = kWindow, .help = "HLP_FILL"});
  std::string heading = " Fill Side ";
  heading += side_name;
  heading += ' ';
  s.add(ui::text(1, 29, heading))
      .add(ui::text(3, 4, "Time left:", kLabel))
      .add(ui::text(3, 15, minutes_text(left)))
      .add(ui::text(3, 30, "Filled:", kLabel))
      .add(ui::text(3, 38, minutes_text(used)))
      .add(ui::text(3, 48, "Songs:", kLabel))
      .add(ui::text(3, 55, std::to_string(chosen.size())))
      .add(ui::tee(4, 1, 70, ui::Line::Double))
      .add(ui::area(5, 3, 14, 66, kShaded))
      .add(ui::text(5, 14, "Song"))
      .add(ui::text(5, 44, "From"))
      .add(ui::text(5, 61, "Length"))
      .add(ui::hfill(6, 3, 66, "─"))
      .add(ui::text(20, 10, "[ Enter - Make a Mix Tape   Esc - Leave   F1 - Help ]"));
  ui::Window w(std::move(s));
  for (int key : {k::PgUp, k::PgDn}) w.register_key(key);
  int top = 0;
  const int n = static_cast<int>(chosen.size());
  for (;;) {
    for (int r = 0; r < kList; ++r) {
      w.blank(7 + r, 3, 1, 66);
      const int i = top + r;
      if (i >= n) continue;
      const Candidate& c = chosen[static_cast<std::size_t>(i)];
      w.show(7 + r, 4, 38, c.song.SONG_TITLE.str());
      w.show(7 + r, 43, 16, c.title.TITLE.str());
      w.show(7 + r, 61, 5, base::length_text(c.song.LENGTH));
    }
    w.cursor_off();
    const int key = ui::ask();
    if (key == k::Enter) return true;
    if (key == k::Esc || key == k::CtrlEsc) return false;
    if (key == k::F1) ui::show_help("HLP_FILL");
    if (key == k::PgDn) top = std::min(top + kList, std::max(n - kList, 0));
    if (key == k::PgUp) top = std::max(top - kList, 0);
  }
}

}  // namespace

std::optional<TitleRecord> fill_side_of(Catalogue& cat, const TitleRecord& title,
                                        const std::vector<CutRecord>& songs, const Plan& plan,
                                        bool side_b, int tape, int gap) {
  const Side& side = side_b ? plan.b : plan.a;
  const char side_name = side_b ? 'B' : 'A';
  if (side.left <= 0) {
    ui::beep();
    return std::nullopt;
  }
  const std::vector<int32_t> from = MarkTitles(cat).run_marks();
  if (from.empty()) return std::nullopt;

  // The songs of the marked titles, title by title in the order marked, each in song order.
  // Of the planned title itself only the songs left over are offered: the others are on
  // the tape already.
  std::set<int> on_tape;
  for (int i = 0; i < plan.left_over_first; ++i) on_tape.insert(songs[static_cast<std::size_t>(i)].CUT_NO);
  std::vector<Candidate> candidates;
  for (int32_t no : from) {
    TitleRecord t = cleared<TitleRecord>();
    t.TITLE_NO = no;
    if (!cat.titles.get(TitleRecord::TITLE_NO_KEY, t).ok()) continue;
    for (const CutRecord& s : songs_of(cat, no)) {
      if (no == title.TITLE_NO && on_tape.count(s.CUT_NO)) continue;
      candidates.push_back({t, s, base::song_time(s.LENGTH) / 100});
    }
  }
  std::vector<int> seconds;
  for (const Candidate& c : candidates) seconds.push_back(c.seconds);
  const std::vector<int> picked = fill_side(seconds, side.left, gap, side.count == 0);
  if (picked.empty()) {
    ui::beep();
    return std::nullopt;
  }
  std::vector<Candidate> chosen;
  int used = 0;
  for (int i : picked) {
    const Candidate& c = candidates[static_cast<std::size_t>(i)];
    used += c.seconds + (!chosen.empty() || side.count > 0 ? gap : 0);
    chosen.push_back(c);
  }
  if (!confirm(chosen, side_name, side.left, used)) return std::nullopt;

  // The mix tape: side A's songs, side B's, with the chosen ones at the end of the side
  // filled; up to 99 songs, as the song list numbers them.
  std::vector<CutRecord> mix;
  const auto take = [&](int first, int count) {
    for (int i = first; i < first + count; ++i) mix.push_back(songs[static_cast<std::size_t>(i)]);
  };
  take(plan.a.first, plan.a.count);
  if (!side_b)
    for (const Candidate& c : chosen) mix.push_back(c.song);
  const int side_b_from = static_cast<int>(mix.size());
  take(plan.b.first, plan.b.count);
  if (side_b)
    for (const Candidate& c : chosen) mix.push_back(c.song);
  if (mix.size() > 99) mix.resize(99);

  TitleRecord t = cleared<TitleRecord>();
  t.TITLE_NO = cat.next_title_no();
  std::string name = title.TITLE.str();
  name += " (Mix)";
  t.TITLE = name;
  t.ARTIST = title.ARTIST.str();
  t.CATEGORY = title.CATEGORY.str();
  t.MEDIA = title.MEDIA.str();
  t.NOISE_RED = title.NOISE_RED.str();
  t.TAPE_SOURCE = title.TAPE_SOURCE.str();
  long long total = 0;
  for (const CutRecord& s : mix) total += base::song_time(s.LENGTH) / 100;
  t.TOTAL_LENGTH = static_cast<int32_t>(std::min<long long>(total * 100 + 1, INT32_MAX));

  AtomicUnit unit(cat.store());
  Status s = cat.titles.add(t);
  int number = 0;
  for (std::size_t i = 0; s.ok() && i < mix.size(); ++i) {
    CutRecord song = mix[i];
    song.TITLE_NO = t.TITLE_NO;
    song.CUT_NO = static_cast<uint8_t>(++number);
    s = cat.songs.add(song);
  }
  if (s.ok()) {
    TapePlanRecord p = cleared<TapePlanRecord>();
    p.TITLE_NO = t.TITLE_NO;
    p.TAPE = static_cast<int16_t>(tape);
    p.GAP = static_cast<uint8_t>(gap);
    p.SIDE_B = static_cast<uint8_t>(side_b_from + 1);
    s = store_plan(cat, p);
  }
  if (s.ok()) s = unit.commit();
  if (!s.ok()) {
    ui::stop(std::string("Error: ") + s.text() + " Adding to " + cat.titles.name());
    return std::nullopt;
  }
  return t;
}

}  // namespace kv::tapes
