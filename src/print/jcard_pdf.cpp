// J-cards to PDF: the drawing of print/jcard.hpp on cairo, its text laid out by Pango in
// DejaVu Sans with the fallback fontconfig chooses for what that font lacks (so every
// script prints), widths measured by the same layout that draws them.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>

#include "print/buffered_sink.hpp"
#include "print/jcard.hpp"
#include "print/jcard_pdf.hpp"

namespace kv::print {

namespace {

constexpr const char* kFamily = "DejaVu Sans";
constexpr double kLineWidth = 0.25;

// One Pango layout reused for every measure and every text of a run.
class Typesetter {
 public:
  Typesetter() {
    // A recording surface only to give the layout a context with the PDF's metrics (no
    // hinting, points as units).
    scratch_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cr_ = cairo_create(scratch_);
    layout_ = pango_cairo_create_layout(cr_);
    font_ = pango_font_description_new();
    pango_font_description_set_family(font_, kFamily);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
    cairo_font_options_destroy(options);
  }
  ~Typesetter() {
    pango_font_description_free(font_);
    g_object_unref(layout_);
    cairo_destroy(cr_);
    cairo_surface_destroy(scratch_);
  }
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  PangoLayout* set(std::string_view text, double size, bool bold) {
    pango_font_description_set_absolute_size(font_, size * PANGO_SCALE);
    pango_font_description_set_weight(font_, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout_, font_);
    pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    return layout_;
  }
  double width(std::string_view text, double size, bool bold) {
    PangoRectangle logical;
    pango_layout_get_extents(set(text, size, bold), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
  }
  // Draws text with its baseline's start at (x, y) of cr; rotated: reading upward.
  void draw(cairo_t* cr, const DrawText& t) {
    PangoLayout* l = set(t.text, t.size, t.bold);
    const double baseline = static_cast<double>(pango_layout_get_baseline(l)) / PANGO_SCALE;
    cairo_save(cr);
    cairo_translate(cr, t.x, t.y);
    if (t.rotated) cairo_rotate(cr, -M_PI / 2);
    cairo_move_to(cr, 0, -baseline);
    pango_cairo_update_layout(cr, l);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
  }

 private:
  cairo_surface_t* scratch_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;
  PangoFontDescription* font_ = nullptr;
};

struct Out {
  BufferedSink sink;
};

cairo_status_t put(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<Out*>(closure);
  return out->sink.put(std::string_view(reinterpret_cast<const char*>(data), length))
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool jcard_pdf(const std::vector<JCardText>& cards, Paper paper, const JCardSize& size,
               const std::string& title, const Sink& sink, std::string& error,
               std::vector<std::string>* cut) {
  Typesetter type;
  const Measure measure = [&type](std::string_view text, double s, bool bold) {
    return type.width(text, s, bold);
  };
  const std::vector<Drawing> sheets = jcard_sheets(cards, paper, size, measure);
  const PaperSize page = size_of(paper);
  Out out{BufferedSink(sink)};
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(put, &out, page.width, page.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "korven");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, kLineWidth);
  const double dash[] = {3.0, 2.0};
  for (const Drawing& d : sheets) {
    for (const DrawLine& l : d.lines) {
      cairo_set_dash(cr, dash, l.dashed ? 2 : 0, 0);
      cairo_move_to(cr, l.x0, l.y0);
      cairo_line_to(cr, l.x1, l.y1);
      cairo_stroke(cr);
    }
    cairo_set_dash(cr, dash, 0, 0);
    for (const DrawText& t : d.texts) type.draw(cr, t);
    cairo_show_page(cr);
    if (cut) cut->insert(cut->end(), d.cut.begin(), d.cut.end());
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  const bool flushed = out.sink.flush();
  if (status != CAIRO_STATUS_SUCCESS || !flushed) {
    error = status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : "the output refused the PDF";
    return false;
  }
  return true;
}

}  // namespace kv::print
