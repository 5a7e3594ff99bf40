// Find Anything: the titles of a search query, updated as the query is typed.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data/search.hpp"
#include "engine/turn.hpp"
#include "songs/songs.hpp"
#include "titles/titles.hpp"
#include "ui/screen.hpp"
#include "ui/typing.hpp"
#include "ui/window.hpp"

namespace kv::titles {

using data::SearchHit;
using data::SearchPosition;
namespace k = ui::key;

namespace {

constexpr ui::Colors kFrame{15, 4};   // white on red, as the title lists
constexpr ui::Colors kShaded{0, 7};   // black on light grey
constexpr int kQueryRow = 5, kQueryCol = 12, kQueryCells = 66;
constexpr int kListRow = 9, kListCol = 4, kRows = 11, kListCols = 75;
constexpr int kMatchRow = 21;
// The columns of a row: title, artist and medium, each cut to its cells.
constexpr int kTitleCol = 5, kTitleCells = 40;
constexpr int kArtistCol = 46, kArtistCells = 21;
constexpr int kMediumCol = 68, kMediumCells = 10;

ui::WindowSpec find_screen(data::Catalogue& cat) {
  ui::WindowSpec s;
  s.row = 1;
  s.col = 1;
  s.colors = kFrame;
  s.help = "HLP_SRCH";
  s.add(ui::frame(1, 1, 25, 80, ui::Line::Double))
      .add(ui::tee(4, 1, 80, ui::Line::Double))
      .add(ui::tee(22, 1, 80, ui::Line::Single))
      .add(ui::text(25, 72, std::string(8, ' ')))
      .add(ui::show(2, 19, 45, [&cat] { return cat.settings.HEADING.str(); }))
      .add(ui::show(3, 37, 8, [] { return ui::today(); }))
      .add(ui::text(5, 5, "Find:"))
      .add(ui::area(7, 4, 14, kListCols, kShaded))
      .add(ui::text(7, 22, "Title"))
      .add(ui::text(7, 53, "Artist"))
      .add(ui::text(7, 70, "Medium"))
      .add(ui::hfill(8, 4, kListCols, "─"))
      .add(ui::text(23, 5, "F1 - Help"))
      .add(ui::text(23, 19, "Enter - Change Title"))
      .add(ui::text(23, 43, "Esc - Return"))
      .add(ui::text(24, 5, "F2 - List/Add Song Titles"))
      .add(ui::text(24, 33, "Type words, \"a phrase\", field:word, -word"))
      .add(ui::show(25, 73, 5, [] { return ui::memory_text(5); }))
      .add(ui::text(25, 78, "k"));
  return s;
}

class FindAnything {
 public:
  explicit FindAnything(data::Catalogue& cat) : cat_(cat), search_(cat) {}

  void run() {
    ui::WindowSpec layout = find_screen(cat_);
    // 1: waits for a key while no title shows (in a cell of its own after the query)
    layout.add(ui::pause(kQueryRow, kQueryCol + kQueryCells + 1, " "));
    ui::ListField rows = ui::list(kListRow, kListCol, kRows, kListCols, &bar_,
                                  [this] { return static_cast<int>(hits_.size()); },
                                  ui::Colors{15, 0});
    rows.highlight = [this](int) { show_match(); };
    layout.add(std::move(rows));  // 2: the titles found
    window_.emplace(std::move(layout));
    paint();
    for (;;) {
      window_->display();
      show_query();
      window_->select(hits_.empty() ? 1 : 2);
      const int key = engine::wait_turn(*window_, {k::F2});
      if (key == k::CtrlEsc || key == k::Esc) break;
      if (key == k::CtrlEnter) continue;
      if (typing(key)) continue;
      act(key);
    }
    window_.reset();
  }

 private:
  // A character or Backspace changes the query; its titles are found again once no
  // further typing is waiting, so fast typing costs one search.
  bool typing(int key) {
    if (ui::key::printable(key)) {
      const ui::Typed t = ui::typed(query_.empty() ? 0 : query_.back(), ui::key::character(key));
      if (t.composed) {
        query_.back() = t.chars[0];
      } else {
        query_ += t.chars;
      }
    } else if (key == k::Backspace) {
      if (query_.empty()) return true;
      query_.pop_back();
    } else {
      return false;
    }
    show_query();
    const int waiting = ui::peek_key();
    if (ui::key::printable(waiting) || waiting == k::Backspace) return true;
    find();
    return true;
  }

  // The word being typed (the query does not end in a blank) is taken as a beginning, so
  // that the titles narrow letter by letter.
  void find() {
    error_.clear();
    const std::string text = ui::to_utf8(query_);
    if (!data::parse_search(text, query_parsed_, error_)) query_parsed_ = {};
    if (!query_parsed_.terms.empty() && !text.empty() && text.back() != ' ' && text.back() != '"') {
      data::SearchTerm& last = query_parsed_.terms.back();
      if (last.field != data::SearchField::Year && last.field != data::SearchField::Length &&
          !last.text.empty())
        last.prefix = true;
    }
    load(nullptr, true);
    bar_ = 1;
    paint();
  }

  // The page from `from` that way (nullptr: the first page, or the last one backward).
  bool load(const SearchPosition* from, bool forward) {
    std::vector<SearchHit> got;
    const data::Status s = search_.page(query_parsed_, from, forward, kRows, got);
    if (!s.ok()) {
      error_ = "Error: " + s.text();
      got.clear();
    }
    if (!forward) std::reverse(got.begin(), got.end());
    if (from && got.empty()) return false;
    hits_ = std::move(got);
    return true;
  }

  static SearchPosition position(const SearchHit& h) { return {h.key, h.recno}; }

  // One title more at that end of the page, the other end's dropped; false at the end.
  bool step(bool forward) {
    if (hits_.empty()) return false;
    const SearchPosition edge = position(forward ? hits_.back() : hits_.front());
    std::vector<SearchHit> one;
    if (!search_.page(query_parsed_, &edge, forward, 1, one).ok() || one.empty()) return false;
    if (forward) {
      hits_.push_back(std::move(one[0]));
      if (static_cast<int>(hits_.size()) > kRows) hits_.erase(hits_.begin());
    } else {
      hits_.insert(hits_.begin(), std::move(one[0]));
      if (static_cast<int>(hits_.size()) > kRows) hits_.pop_back();
    }
    return true;
  }

  void act(int key) {
    switch (key) {
      case k::Enter:
      case k::F2: {
        const SearchHit* h = highlighted();
        if (!h) break;
        data::TitleRecord title;
        if (!cat_.titles.get(h->recno, title).ok()) break;
        if (key == k::F2) {
          songs::song_list(cat_, title);
        } else {
          (void)title_form(cat_, engine::Mode::Change, title, h->recno);
        }
        refresh();
        break;
      }
      case k::Down:
        if (step(true)) bar_ = static_cast<int>(hits_.size());
        paint();
        break;
      case k::Up:
        if (step(false)) bar_ = 1;
        paint();
        break;
      case k::PgDn:
        if (!hits_.empty()) {
          const SearchPosition last = position(hits_.back());
          if (load(&last, true) && static_cast<int>(hits_.size()) < kRows) end_page();
        }
        paint();
        break;
      case k::PgUp:
        if (!hits_.empty()) {
          const SearchPosition first = position(hits_.front());
          if (load(&first, false) && static_cast<int>(hits_.size()) < kRows) top_page();
        }
        paint();
        break;
      case k::CtrlPgUp:
        top_page();
        bar_ = 1;
        paint();
        break;
      case k::CtrlPgDn:
        end_page();
        bar_ = static_cast<int>(hits_.size());
        paint();
        break;
      default:
        break;
    }
  }

  void top_page() { load(nullptr, true); }
  void end_page() { load(nullptr, false); }

  // After a form or the song list: the page again from its first title on (a title
  // changed may have left the query, or moved).
  void refresh() {
    const int bar = bar_;
    if (hits_.empty()) {
      top_page();
    } else {
      const SearchPosition first = position(hits_.front());
      std::vector<SearchHit> before;
      (void)search_.page(query_parsed_, &first, false, 1, before);
      if (before.empty()) {
        top_page();
      } else {
        const SearchPosition from = position(before[0]);
        load(&from, true);
      }
      if (hits_.empty()) top_page();
    }
    bar_ = std::clamp(bar, 1, std::max(1, static_cast<int>(hits_.size())));
    paint();
  }

  const SearchHit* highlighted() const {
    return bar_ >= 1 && bar_ <= static_cast<int>(hits_.size()) ? &hits_[static_cast<std::size_t>(bar_ - 1)]
                                                               : nullptr;
  }

  void paint() {
    if (bar_ > static_cast<int>(hits_.size())) bar_ = std::max(1, static_cast<int>(hits_.size()));
    for (int i = 0; i < kRows; ++i) {
      const int row = kListRow + i;
      window_->blank(row, kListCol, 1, kListCols);
      if (i >= static_cast<int>(hits_.size())) continue;
      const auto& t = hits_[static_cast<std::size_t>(i)].title;
      window_->show(row, kTitleCol, kTitleCells, t.TITLE.str());
      window_->show(row, kArtistCol, kArtistCells, t.ARTIST.str());
      window_->show(row, kMediumCol, kMediumCells, t.MEDIA.str());
    }
    show_match();
  }

  // The line under the list: what of the highlighted title matched that its row does
  // not show, or why nothing was found.
  void show_match() {
    std::string line;
    if (!error_.empty()) {
      line = error_;
    } else if (const SearchHit* h = highlighted()) {
      line = search_.matched(query_parsed_, h->title);
    } else if (!query_parsed_.empty()) {
      line = "No title found";
    }
    window_->show(kMatchRow, 5, 73, line);
  }

  // The end of the query stays in sight when it takes more cells than the field has.
  void show_query() {
    std::u32string_view shown = query_;
    while (!shown.empty() && ui::cells(shown) >= kQueryCells) shown.remove_prefix(1);
    window_->show(kQueryRow, kQueryCol, kQueryCells, ui::to_utf8(shown));
    window_->cursor_at(kQueryRow, kQueryCol + ui::cells(shown));
  }

  data::Catalogue& cat_;
  data::TitleSearch search_;
  std::optional<ui::Window> window_;
  std::u32string query_;
  data::SearchQuery query_parsed_;
  std::string error_;
  std::vector<SearchHit> hits_;
  int bar_ = 1;
};

}  // namespace

void find_anything(data::Catalogue& cat) {
  FindAnything screen(cat);
  screen.run();
}

}  // namespace kv::titles
