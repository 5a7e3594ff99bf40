// Shaping runs of text with Pango, placed on the page's columns.
#include "pdf/shaper.hpp"

#include <algorithm>
#include <cmath>

namespace kv::pdf {

namespace {

// A shaped text repeated page after page is found again; a text seen once costs its
// entry until the table is this full, when it starts again.
constexpr std::size_t kShapedLimit = 1 << 14;

// A cluster no wider than its columns by this share of a column is not narrowed: the
// advances Pango gives in its units differ a little from the primary font's own.
constexpr double kTolerance = 0.02;

}  // namespace

Shaper::Shaper(const char* family, const std::array<Variant, 4>& variants) : variants_(variants) {
  map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map_) map_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(map_);
  // User space is in points: sizes are given in points, at 72 points to the inch.
  pango_cairo_context_set_resolution(context_, 72.0);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  layout_ = pango_layout_new(context_);
  for (std::size_t v = 0; v < descriptions_.size(); ++v) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family);
    pango_font_description_set_weight(d, variants_[v].bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, variants_[v].em * PANGO_SCALE);
    descriptions_[v] = d;
  }
}

Shaper::~Shaper() {
  for (auto& [key, font] : narrow_) cairo_scaled_font_destroy(font);
  for (auto* font : fonts_) cairo_scaled_font_destroy(font);
  for (auto* d : descriptions_)
    if (d) pango_font_description_free(d);
  if (layout_) g_object_unref(layout_);
  if (context_) g_object_unref(context_);
  if (map_) g_object_unref(map_);
}

cairo_scaled_font_t* Shaper::held(cairo_scaled_font_t* font) {
  if (font && fonts_.insert(font).second) cairo_scaled_font_reference(font);
  return font;
}

// The font drawn sixty_fourths/64 as wide.
cairo_scaled_font_t* Shaper::narrowed(cairo_scaled_font_t* font, int sixty_fourths) {
  const auto key = std::make_pair(font, sixty_fourths);
  if (const auto it = narrow_.find(key); it != narrow_.end()) return it->second;
  cairo_matrix_t m, ctm;
  cairo_scaled_font_get_font_matrix(font, &m);
  cairo_scaled_font_get_ctm(font, &ctm);
  const double s = sixty_fourths / 64.0;
  m.xx *= s;
  m.xy *= s;
  m.x0 *= s;
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_get_font_options(font, options);
  cairo_scaled_font_t* made = cairo_scaled_font_create(cairo_scaled_font_get_font_face(font), &m, &ctm, options);
  cairo_font_options_destroy(options);
  narrow_.emplace(key, made);
  return made;
}

// The glyphs from first to last (not included) as one block in the columns from x, width
// wide: centred, narrowed when wider.
void Shaper::place(Glyph* first, Glyph* last, double x, double width) {
  if (first == last) return;
  const double start = first->pen;
  double advance = 0;
  for (const Glyph* g = first; g != last; ++g) advance += g->advance;
  int fourths = 64;
  if (advance > width + kTolerance * width) fourths = std::max(1, static_cast<int>(std::floor(width / advance * 64)));
  const double s = fourths / 64.0;
  const double left = x + (width - advance * s) / 2;
  for (Glyph* g = first; g != last; ++g) {
    if (!g->font) continue;
    g->drawn_with = fourths < 64 ? narrowed(g->font, fourths) : g->font;
    g->x = left + (g->pen - start + g->dx) * s;
    g->y = g->dy;
  }
}

const std::vector<Piece>& Shaper::shape(int v, std::string_view text, const std::vector<RunCell>& cells) {
  std::string key(1, static_cast<char>('0' + v));
  key.append(text);
  if (const auto it = shaped_.find(key); it != shaped_.end()) return it->second;
  if (shaped_.size() >= kShapedLimit) shaped_.clear();  // the fonts stay held

  // The glyphs of the line, in the order they are seen, with the pen where each starts.
  glyphs_.clear();
  bool right_to_left = false;
  pango_layout_set_font_description(layout_, descriptions_[static_cast<std::size_t>(v)]);
  pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  double pen = 0;
  if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0)) {
    for (GSList* l = line->runs; l; l = l->next) {
      const auto* run = static_cast<const PangoGlyphItem*>(l->data);
      right_to_left = right_to_left || run->item->analysis.level % 2 == 1;
      cairo_scaled_font_t* font =
          run->item->analysis.font ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font))
                                   : nullptr;
      const std::size_t first = glyphs_.size();
      const auto offset = static_cast<std::size_t>(run->item->offset);
      const auto item_end = offset + static_cast<std::size_t>(run->item->length);
      for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& g = run->glyphs->glyphs[i];
        const bool drawn = font && g.glyph != PANGO_GLYPH_EMPTY && (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0;
        const double advance = static_cast<double>(g.geometry.width) / PANGO_SCALE;
        glyphs_.push_back({drawn ? held(font) : nullptr, g.glyph, pen,
                           static_cast<double>(g.geometry.x_offset) / PANGO_SCALE,
                           static_cast<double>(g.geometry.y_offset) / PANGO_SCALE, advance,
                           offset + static_cast<std::size_t>(run->glyphs->log_clusters[i]), item_end});
        pen += advance;
      }
      // Each cluster ends where the next one of the item starts, in the text's order.
      for (std::size_t i = first; i < glyphs_.size(); ++i)
        for (std::size_t k = first; k < glyphs_.size(); ++k)
          if (glyphs_[k].cluster > glyphs_[i].cluster && glyphs_[k].cluster < glyphs_[i].cluster_end)
            glyphs_[i].cluster_end = glyphs_[k].cluster;
    }
  }

  // Groups of glyphs that print together: in text that reads left to right, the glyphs of
  // one column's character with its marks (Pango may give a mark a cluster of its own), or
  // of a ligature over several columns; in text that reads right to left, Pango's clusters.
  // Each group [begin, end) of glyphs prints the bytes [from, to) of the text.
  struct Group {
    std::size_t begin, end, from, to;
  };
  std::vector<Group> groups;
  const auto cell_of = [&cells](std::size_t byte) {
    const auto it = std::upper_bound(cells.begin(), cells.end(), byte,
                                     [](std::size_t b, const RunCell& c) { return b < c.byte; });
    return static_cast<std::size_t>((it == cells.begin() ? it : it - 1) - cells.begin());
  };
  for (std::size_t at = 0; at < glyphs_.size();) {
    const Glyph& g = glyphs_[at];
    Group group{at, at + 1, g.cluster, g.cluster_end};
    if (!right_to_left) {
      std::size_t last_cell = cell_of(g.cluster_end - 1);
      while (group.end < glyphs_.size() && cell_of(glyphs_[group.end].cluster) <= last_cell) {
        const Glyph& n = glyphs_[group.end++];
        group.to = std::max(group.to, n.cluster_end);
        last_cell = std::max(last_cell, cell_of(n.cluster_end - 1));
      }
    } else {
      while (group.end < glyphs_.size() && glyphs_[group.end].cluster == g.cluster) ++group.end;
    }
    groups.push_back(group);
    at = group.end;
  }

  const double pitch = variants_[static_cast<std::size_t>(v)].pitch;
  if (!cells.empty()) {
    if (right_to_left) {
      const RunCell& end = cells.back();
      place(glyphs_.data(), glyphs_.data() + glyphs_.size(), 0, (end.column + end.cells) * pitch);
    } else {
      for (const Group& group : groups) {
        const RunCell& first = cells[cell_of(group.from)];
        const RunCell& last = cells[cell_of(group.to - 1)];
        place(glyphs_.data() + group.begin, glyphs_.data() + group.end, first.column * pitch,
              (last.column + last.cells - first.column) * pitch);
      }
    }
  }

  // Pieces: groups next to each other drawn with one font. Undrawn glyphs (Pango's empty
  // ones) keep their bytes in the piece they are in.
  std::vector<Piece> pieces;
  for (const Group& group : groups) {
    cairo_scaled_font_t* font = nullptr;
    for (std::size_t k = group.begin; k < group.end && !font; ++k) font = glyphs_[k].drawn_with;
    if (pieces.empty() || (font && pieces.back().font && font != pieces.back().font))
      pieces.push_back({font, group.from, group.to, {}, {}, right_to_left});
    Piece& p = pieces.back();
    if (!p.font) p.font = font;
    p.begin = std::min(p.begin, group.from);
    p.end = std::max(p.end, group.to);
    // Pango's clusters map the text to the glyphs.
    for (std::size_t k = group.begin; k < group.end;) {
      std::size_t next = k + 1;
      while (next < group.end && glyphs_[next].cluster == glyphs_[k].cluster) ++next;
      int count = 0;
      for (std::size_t i = k; i < next; ++i) {
        if (!glyphs_[i].drawn_with) continue;
        p.glyphs.push_back({glyphs_[i].index, glyphs_[i].x, glyphs_[i].y});
        ++count;
      }
      p.clusters.push_back({static_cast<int>(glyphs_[k].cluster_end - glyphs_[k].cluster), count});
      k = next;
    }
  }
  std::erase_if(pieces, [](const Piece& p) { return p.glyphs.empty(); });
  for (Piece& p : pieces) {
    if (p.backward) {
      std::reverse(p.clusters.begin(), p.clusters.end());
    } else if (std::all_of(p.glyphs.begin(), p.glyphs.end(), [](const PlacedGlyph& g) { return g.y == 0; })) {
      // On the baseline (CJK, say, or marks the font places beside their letter): the piece
      // as one cluster, found as one word although a wide glyph leaves room on either side
      // of it in its columns. (A reader of the PDF takes such a cluster to run from its
      // first glyph to its last: a raised mark at either end would tilt it.)
      p.clusters = {{static_cast<int>(p.end - p.begin), static_cast<int>(p.glyphs.size())}};
    }
  }
  return shaped_.emplace(std::move(key), std::move(pieces)).first->second;
}

}  // namespace kv::pdf
