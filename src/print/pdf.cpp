// The PDF renderer: the print head laid out on sheets of paper, or on labels packed onto
// sheets, with cairo and DejaVu Sans Mono.
//
// Geometry, in points: columns 7.2 apart at 10 characters per inch and 72/17.1 apart
// compressed, lines 12 apart at 6 lines per inch and 9 at 8. The font is sized so that
// its advance is the column pitch (about 12 points at 10 characters per inch, 7 points
// compressed), which keeps its shapes and lets a reader of the PDF find the columns; its
// baseline stands 7.5 below the top of its line. Report sheets start 0.3 inch (three
// columns) from the left edge and 1/2 inch from the top; a line that would reach past 1/4
// inch above the bottom goes on a new sheet, as on continuous paper. Glyphs are placed one
// by one at the head's position, so overprinted text merges exactly.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "print/buffered_sink.hpp"
#include "print/chart.hpp"
#include "print/renderer.hpp"
#include "print/stream.hpp"

namespace kv::print {

namespace {

constexpr double kPitch10 = 72.0 / 10.0;
constexpr double kPitch17 = 72.0 / 17.1;
constexpr double kLine6 = 72.0 / 6.0;
constexpr double kLine8 = 72.0 / 8.0;
constexpr double kBaseline = 7.5;

constexpr double kSheetLeft = 21.6, kSheetTop = 36.0, kSheetBottom = 18.0;

// Labels: the sheet's margin, the gap between two labels, and the cut marks at each
// corner, kMarkLength long and kMarkOffset away from the corner.
constexpr double kLabelMargin = 36.0, kLabelGap = 27.0;
constexpr double kMarkLength = 9.0, kMarkOffset = 3.0, kMarkWidth = 0.25;

constexpr const char* kFamily = "DejaVu Sans Mono";
constexpr unsigned long kUnknown = ~0UL;

// A face of the font found through fontconfig; nullptr when the family is not installed.
cairo_font_face_t* find_face(bool bold) {
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcPattern* found = FcFontMatch(nullptr, want, &result);
  FcPatternDestroy(want);
  if (!found) return nullptr;
  FcChar8* family = nullptr;
  int weight = 0;
  const bool right = FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch &&
                     std::strcmp(reinterpret_cast<const char*>(family), kFamily) == 0 &&
                     FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                     (weight >= FC_WEIGHT_BOLD) == bold;
  cairo_font_face_t* face = right ? cairo_ft_font_face_create_for_pattern(found) : nullptr;
  FcPatternDestroy(found);
  return face;
}

class PdfRenderer : public Renderer, Listener {
 public:
  PdfRenderer(const Codes& codes, const Layout& layout, Sink sink)
      : stream_(codes, *this), layout_(layout), paper_(size_of(layout.paper)), out_(std::move(sink)) {}

  ~PdfRenderer() override {
    for (auto& row : scaled_)
      for (auto* f : row)
        if (f) cairo_scaled_font_destroy(f);
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
  }

  bool start(std::string& error) {
    cairo_font_face_t* faces[2] = {find_face(false), find_face(true)};
    if (!faces[0] || !faces[1]) {
      for (auto* f : faces)
        if (f) cairo_font_face_destroy(f);
      error = std::string("The font ") + kFamily + " is not installed (package fonts-dejavu-core)";
      return false;
    }
    surface_ = cairo_pdf_surface_create_for_stream(&PdfRenderer::put, this, paper_.width, paper_.height);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "korven");
    cr_ = cairo_create(surface_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    for (int bold = 0; bold < 2; ++bold) {
      // The font's advance, measured, so that its glyphs fill the column pitch exactly.
      cairo_matrix_t probe;
      cairo_matrix_init_scale(&probe, 1000.0, 1000.0);
      cairo_scaled_font_t* measure = cairo_scaled_font_create(faces[bold], &probe, &identity, options);
      cairo_text_extents_t ext;
      cairo_scaled_font_text_extents(measure, "0", &ext);
      const double advance = ext.x_advance > 0 ? ext.x_advance / 1000.0 : 0.6;
      cairo_scaled_font_destroy(measure);
      for (int compressed = 0; compressed < 2; ++compressed) {
        cairo_matrix_t m;
        const double em = (compressed ? kPitch17 : kPitch10) / advance;
        cairo_matrix_init_scale(&m, em, em);
        scaled_[bold][compressed] = cairo_scaled_font_create(faces[bold], &m, &identity, options);
      }
      cairo_font_face_destroy(faces[bold]);
      ascii_[bold].fill(kUnknown);
    }
    cairo_font_options_destroy(options);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      error = std::string("Cannot make the PDF: ") + cairo_status_to_string(cairo_surface_status(surface_));
      return false;
    }
    return true;
  }

  void write(std::string_view bytes) override {
    if (!out_.failed()) stream_.feed(bytes);
  }

  // Charts come after the stream's sheets, each on sheets of its own.
  void chart(const base::Chart& c) override {
    if (!labels()) charts_.push_back(c);
  }

  bool finish() override {
    stream_.end();
    if (labels()) {
      end_label();
      if (on_sheet_ > 0) cairo_show_page(cr_);
    } else if (ink_) {
      end_sheet();
    }
    for (const base::Chart& c : charts_) {
      draw_chart(cr_, paper_.width, paper_.height, c);
      cairo_show_page(cr_);
    }
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    out_.flush();
    if (out_.failed()) {
      error_ = "the output refused the PDF";
    } else if (status != CAIRO_STATUS_SUCCESS) {
      error_ = std::string("Cannot make the PDF: ") + cairo_status_to_string(status);
    }
    return error_.empty();
  }

 private:
  static cairo_status_t put(void* self, const unsigned char* data, unsigned int length) {
    auto* r = static_cast<PdfRenderer*>(self);
    return r->out_.put(std::string_view(reinterpret_cast<const char*>(data), length))
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
  }

  bool labels() const { return layout_.labels; }
  double pitch() const { return mode_.compressed ? kPitch17 : kPitch10; }
  double spacing() const { return mode_.eight_lpi ? kLine8 : kLine6; }
  int variant() const { return (mode_.bold ? 2 : 0) + (mode_.compressed ? 1 : 0); }

  unsigned long index_of(char32_t c) {
    const int bold = mode_.bold ? 1 : 0;
    if (c < 128 && ascii_[bold][c] != kUnknown) return ascii_[bold][c];
    if (c >= 128) {
      const auto it = other_[bold].find(c);
      if (it != other_[bold].end()) return it->second;
    }
    utf8proc_uint8_t text[4];
    const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), text);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    unsigned long index = 0;  // the font's box for a character it does not have
    if (cairo_scaled_font_text_to_glyphs(scaled_[bold][0], 0, 0, reinterpret_cast<const char*>(text),
                                         static_cast<int>(n), &glyphs, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS &&
        count > 0)
      index = glyphs[0].index;
    cairo_glyph_free(glyphs);
    if (c < 128) ascii_[bold][c] = index;
    else other_[bold][c] = index;
    return index;
  }

  void put_glyph(char32_t c, double x) {
    glyphs_[variant()].push_back({index_of(c), x, y_ + kBaseline});
    ink_ = true;
  }

  // The head.
  void glyph(char32_t c, int cells) override {
    last_x_ = x_;
    last_ = c;
    last_variant_ = variant();
    put_glyph(c, x_);
    advance(cells);
  }
  // A mark that composes with its letter becomes the letter's own accented glyph, so that
  // the text reads as typed; any other is drawn over the letter.
  void mark(char32_t c) override {
    if (last_x_ < 0) return;
    const char32_t one = composed(last_, c);
    if (one != 0 && last_variant_ == variant() && !glyphs_[last_variant_].empty()) {
      glyphs_[last_variant_].back().index = index_of(one);
      last_ = one;
      return;
    }
    put_glyph(c, last_x_);
  }
  void blank(int cells) override { advance(cells); }
  void advance(int cells) {
    x_ += cells * pitch();
    width_ = std::max(width_, x_);
  }
  void carriage_return() override {
    x_ = 0;
    last_x_ = -1;
  }
  void line_feed() override {
    carriage_return();
    if (labels()) {
      if (label_spacing_ == 0) label_spacing_ = spacing();
      y_ += spacing();
      ++label_line_;
      if ((layout_.label_lines > 0 && label_line_ >= layout_.label_lines) ||
          y_ + spacing() > paper_.height - 2 * kLabelMargin)
        end_label();
      return;
    }
    y_ += spacing();
    used_ = true;
    if (kSheetTop + y_ + spacing() > paper_.height - kSheetBottom) end_sheet();
  }
  void form_feed() override {
    carriage_return();
    if (labels()) {
      end_label();
    } else if (ink_ || used_) {
      end_sheet();
    }
  }
  void mode(const Mode& m) override { mode_ = m; }

  // Report sheets.
  void end_sheet() {
    cairo_save(cr_);
    cairo_translate(cr_, kSheetLeft, kSheetTop);
    show_glyphs();
    cairo_restore(cr_);
    cairo_show_page(cr_);
    y_ = 0;
    ink_ = used_ = false;
  }

  void show_glyphs() {
    for (int v = 0; v < 4; ++v) {
      auto& g = glyphs_[v];
      if (g.empty()) continue;
      cairo_set_scaled_font(cr_, scaled_[v >> 1][v & 1]);
      cairo_show_glyphs(cr_, g.data(), static_cast<int>(g.size()));
      g.clear();
    }
  }

  // Labels: a finished label is placed after the one before it, left to right and top to
  // bottom, on a new sheet when the sheet is full. A label without ink is not drawn.
  void end_label() {
    if (ink_) {
      const double usable_w = paper_.width - 2 * kLabelMargin;
      const double usable_h = paper_.height - 2 * kLabelMargin;
      const double line = label_spacing_ > 0 ? label_spacing_ : spacing();
      const double h = std::min(usable_h, layout_.label_lines > 0 && label_line_ >= layout_.label_lines
                                              ? layout_.label_lines * line
                                              : std::max(y_, line));
      place_label(std::min(usable_w, width_), h);
    }
    for (auto& g : glyphs_) g.clear();
    ink_ = false;
    x_ = y_ = width_ = label_spacing_ = 0;
    last_x_ = -1;
    label_line_ = 0;
  }

  void place_label(double w, double h) {
    const double right = paper_.width - kLabelMargin, bottom = paper_.height - kLabelMargin;
    if (slot_x_ > kLabelMargin && slot_x_ + w > right) {
      slot_x_ = kLabelMargin;
      slot_y_ += row_h_ + kLabelGap;
      row_h_ = 0;
    }
    if (on_sheet_ > 0 && slot_y_ + h > bottom) {
      cairo_show_page(cr_);
      slot_x_ = slot_y_ = kLabelMargin;
      row_h_ = 0;
      on_sheet_ = 0;
    }
    cut_marks(slot_x_, slot_y_, w, h);
    cairo_save(cr_);
    cairo_rectangle(cr_, slot_x_, slot_y_, w, h);
    cairo_clip(cr_);
    cairo_translate(cr_, slot_x_, slot_y_);
    show_glyphs();
    cairo_restore(cr_);
    slot_x_ += w + kLabelGap;
    row_h_ = std::max(row_h_, h);
    ++on_sheet_;
  }

  // At each corner a short line along each edge, outside the label.
  void cut_marks(double x, double y, double w, double h) {
    const double near = kMarkOffset, far = kMarkOffset + kMarkLength;
    for (const double cx : {x, x + w}) {
      const double out = cx == x ? -1 : 1;
      for (const double cy : {y, y + h}) {
        const double up = cy == y ? -1 : 1;
        cairo_move_to(cr_, cx + out * near, cy);
        cairo_line_to(cr_, cx + out * far, cy);
        cairo_move_to(cr_, cx, cy + up * near);
        cairo_line_to(cr_, cx, cy + up * far);
      }
    }
    cairo_set_line_width(cr_, kMarkWidth);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_stroke(cr_);
  }

  Stream stream_;
  Layout layout_;
  PaperSize paper_;
  BufferedSink out_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<base::Chart> charts_;  // drawn after the last sheet
  cairo_scaled_font_t* scaled_[2][2] = {};  // [bold][compressed]
  std::array<unsigned long, 128> ascii_[2];
  std::unordered_map<char32_t, unsigned long> other_[2];

  Mode mode_;
  double x_ = 0, y_ = 0;  // the head, from the top left of the sheet's print area or label
  double last_x_ = -1;    // where the last glyph of the line went, for a combining mark
  char32_t last_ = 0;     // and what it is
  int last_variant_ = 0;
  std::vector<cairo_glyph_t> glyphs_[4];  // by variant() until the sheet or label is drawn
  bool ink_ = false;   // something printed on this sheet or label
  bool used_ = false;  // the paper moved on this sheet

  double width_ = 0;          // the farthest the head went on this label
  double label_spacing_ = 0;  // the label's line spacing, from its first line feed
  int label_line_ = 0;
  double slot_x_ = kLabelMargin, slot_y_ = kLabelMargin, row_h_ = 0;
  int on_sheet_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> pdf_renderer(const Codes& codes, const Layout& layout, Sink sink,
                                       std::string& error) {
  auto r = std::make_unique<PdfRenderer>(codes, layout, std::move(sink));
  if (!r->start(error)) return nullptr;
  return r;
}

}  // namespace kv::print
