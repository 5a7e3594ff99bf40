#include "print/jcard.hpp"

#include <algorithm>
#include <cmath>

#include "base/columns.hpp"
#include "base/utf8.hpp"

namespace kv::print {

namespace {

constexpr double kPad = 0.08 * kInch;      // inside each panel's edges
constexpr double kLeading = 1.2;           // line height over text size
constexpr double kMark = 9.0;              // a cut mark's length
constexpr double kMarkGap = 3.0;           // between a card's corner and its marks
constexpr double kBetween = 0.25 * kInch;  // between two cards on a sheet
constexpr double kMargin = 0.25 * kInch;   // the sheet's edge
constexpr const char* kEllipsis = "\u2026";

// The longest start of text that fits width with an ellipsis after it ("" when not even
// the ellipsis fits).
std::string cut_to(std::string_view text, double width, double size, bool bold,
                   const Measure& measure) {
  std::string best;
  std::string prefix;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    base::utf8::next(text, pos);
    prefix.append(text.substr(at, pos - at));
    std::string tried = prefix;
    while (!tried.empty() && tried.back() == ' ') tried.pop_back();
    tried += kEllipsis;
    if (measure(tried, size, bold) > width) break;
    best = tried;
  }
  if (best.empty() && measure(kEllipsis, size, bold) <= width) best = kEllipsis;
  return best;
}

// The largest size from nominal down to the minimum, in quarter points, at which text
// fits width; the minimum when none does.
double fitting_size(std::string_view text, double width, double nominal, bool bold,
                    const Measure& measure) {
  for (double s = nominal; s >= kMinimumSize; s -= 0.25)
    if (measure(text, s, bold) <= width) return s;
  return kMinimumSize;
}

// One line of text in width at the largest size that fits: cut with an ellipsis (and
// reported as what) when even the minimum is too large.
struct Fitted {
  std::string text;
  double size;
};
Fitted fit_line(std::string_view text, double width, double nominal, bool bold,
                const Measure& measure, const std::string& what, Drawing& d) {
  const double size = fitting_size(text, width, nominal, bold, measure);
  if (measure(text, size, bold) <= width) return {std::string(text), size};
  std::string said = what;
  said += " cut: ";
  said += text;
  d.cut.push_back(said);
  return {cut_to(text, width, size, bold, measure), size};
}

struct SongLine {
  bool heading = false;
  std::string text;  // the heading, or the song's title
  std::string number, length;
};

void draw_songs(Drawing& d, const JCardText& t, double left, double top, double width,
                double height, const Measure& measure) {
  std::vector<SongLine> lines;
  const bool sides = !t.side_b.empty();
  const auto add_side = [&](const char* name, const std::vector<JCardSong>& songs) {
    if (sides) lines.push_back({.heading = true, .text = name});
    for (const JCardSong& s : songs) lines.push_back({false, s.title, s.number, s.length});
  };
  add_side("Side A", t.side_a);
  if (sides) add_side("Side B", t.side_b);
  if (lines.empty()) return;

  // The largest size at which every line fits the height and every title its width; the
  // widths of number and length columns at that size.
  constexpr double kNominal = 8.0;
  const auto columns = [&](double size) {
    double number = 0, length = 0;
    for (const SongLine& l : lines) {
      if (l.heading) continue;
      number = std::max(number, measure(l.number, size, false));
      length = std::max(length, measure(l.length, size, false));
    }
    return std::pair{number, length};
  };
  const auto title_width = [&](double size) {
    const auto [number, length] = columns(size);
    const double space = measure(" ", size, false);
    return width - number - length - 2 * space;
  };
  const auto fits = [&](double size) {
    if (static_cast<double>(lines.size()) * size * kLeading > height) return false;
    const double w = title_width(size);
    for (const SongLine& l : lines)
      if (measure(l.text, size, l.heading) > (l.heading ? width : w)) return false;
    return true;
  };
  double size = kNominal;
  while (size > kMinimumSize && !fits(size)) size -= 0.25;
  size = std::max(size, kMinimumSize);

  const double step = size * kLeading;
  const auto room = static_cast<std::size_t>(std::floor(height / step));
  const std::size_t shown = std::min(lines.size(), room);
  if (shown < lines.size()) {
    // The last line that fits says that the rest did not.
    const std::size_t kept = shown > 0 ? shown - 1 : 0;
    std::size_t songs = 0;
    for (std::size_t i = kept; i < lines.size(); ++i) songs += !lines[i].heading;
    std::string what = std::to_string(songs);
    what += songs == 1 ? " song" : " songs";
    what += " left off the card of ";
    what += t.title;
    d.cut.push_back(what);
    lines.resize(kept);
    if (shown > 0) lines.push_back({.heading = true, .text = kEllipsis});
  }
  const double number_w = columns(size).first;
  const double space = measure(" ", size, false);
  const double title_w = title_width(size);
  double y = top + size;
  for (const SongLine& l : lines) {
    if (l.heading) {
      d.texts.push_back({left, y, size, l.text, true, false});
    } else {
      std::string title = l.text;
      if (measure(title, size, false) > title_w) {
        d.cut.push_back(std::string("song title cut: ") + l.text);
        title = cut_to(l.text, title_w, size, false, measure);
      }
      // Numbers and lengths right-aligned in their columns.
      d.texts.push_back({left + number_w - measure(l.number, size, false), y, size, l.number});
      d.texts.push_back({left + number_w + space, y, size, title});
      d.texts.push_back({left + width - measure(l.length, size, false), y, size, l.length});
    }
    y += step;
  }
}

// Text along a panel, read from bottom to top, centred across it.
void draw_along(Drawing& d, const std::string& text, double left, double top, double across,
                double along, double nominal, bool bold, const Measure& measure,
                const std::string& what) {
  if (text.empty()) return;
  const double nominal_fit = std::min(nominal, across * 0.6);
  const Fitted f = fit_line(text, along - 2 * kPad, nominal_fit, bold, measure, what, d);
  d.texts.push_back({left + across / 2 + f.size * 0.35, top + along - kPad, f.size, f.text, bold,
                     true});
}

void cut_marks(Drawing& d, double x, double y, double w, double h) {
  for (const double cx : {x, x + w}) {
    for (const double cy : {y, y + h}) {
      const double dx = cx == x ? -1 : 1, dy = cy == y ? -1 : 1;
      d.lines.push_back({cx + dx * kMarkGap, cy, cx + dx * (kMarkGap + kMark), cy});
      d.lines.push_back({cx, cy + dy * kMarkGap, cx, cy + dy * (kMarkGap + kMark)});
    }
  }
}

}  // namespace

double monospaced_width(std::string_view text, double size, bool /*bold*/) {
  return static_cast<double>(base::line_columns(text)) * 0.6 * size;
}

void draw_jcard(Drawing& d, const JCardText& t, const JCardSize& s, double x, double y,
                const Measure& measure) {
  cut_marks(d, x, y, s.width(), s.height);
  // The folds: between front and spine, between spine and flap.
  d.lines.push_back({x + s.front, y, x + s.front, y + s.height, true});
  d.lines.push_back({x + s.front + s.spine, y, x + s.front + s.spine, y + s.height, true});

  // The front: title, artist, then the songs.
  const double inner = s.front - 2 * kPad;
  double top = y + kPad;
  const Fitted title = fit_line(t.title, inner, 12.0, true, measure, "title", d);
  d.texts.push_back({x + kPad, top + title.size, title.size, title.text, true});
  top += title.size * kLeading;
  if (!t.artist.empty()) {
    const Fitted artist = fit_line(t.artist, inner, 9.0, false, measure, "artist", d);
    d.texts.push_back({x + kPad, top + artist.size, artist.size, artist.text});
    top += artist.size * kLeading;
  }
  top += 4.0;  // a little air above the songs
  draw_songs(d, t, x + kPad, top, inner, y + s.height - kPad - top, measure);

  // The spine: title and artist along it.
  std::string spine = t.title;
  if (!t.artist.empty()) {
    spine += "  \u2014  ";
    spine += t.artist;
  }
  draw_along(d, spine, x + s.front, y, s.spine, s.height, 10.0, true, measure, "spine");

  // The flap: the tape, its noise reduction, its source.
  std::string flap;
  const std::string source = t.tape_source.empty() ? std::string() : std::string("Source: ") + t.tape_source;
  for (const std::string& part : {t.tape, t.noise_reduction, source}) {
    if (part.empty()) continue;
    if (!flap.empty()) flap += "  \u00b7  ";
    flap += part;
  }
  draw_along(d, flap, x + s.front + s.spine, y, s.flap, s.height, 8.0, false, measure, "flap");
}

std::vector<Place> jcard_places(Paper paper, const JCardSize& s) {
  const PaperSize sheet = size_of(paper);
  const double room_x = sheet.width - 2 * kMargin, room_y = sheet.height - 2 * kMargin;
  const int across = std::max(1, static_cast<int>((room_x + kBetween) / (s.width() + kBetween)));
  const int down = std::max(1, static_cast<int>((room_y + kBetween) / (s.height + kBetween)));
  const double used_x = across * s.width() + (across - 1) * kBetween;
  const double used_y = down * s.height + (down - 1) * kBetween;
  const double x0 = (sheet.width - used_x) / 2, y0 = (sheet.height - used_y) / 2;
  std::vector<Place> out;
  for (int r = 0; r < down; ++r)
    for (int c = 0; c < across; ++c)
      out.push_back({x0 + c * (s.width() + kBetween), y0 + r * (s.height + kBetween)});
  return out;
}

std::vector<Drawing> jcard_sheets(const std::vector<JCardText>& texts, Paper paper,
                                  const JCardSize& size, const Measure& measure) {
  const std::vector<Place> places = jcard_places(paper, size);
  std::vector<Drawing> sheets;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i % places.size() == 0) sheets.emplace_back();
    const Place& p = places[i % places.size()];
    draw_jcard(sheets.back(), texts[i], size, p.x, p.y, measure);
  }
  return sheets;
}

}  // namespace kv::print
