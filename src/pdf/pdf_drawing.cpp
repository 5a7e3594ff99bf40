// The drawing of print/drawing.hpp on PDF sheets: cairo for the lines, Pango for the text
// (the fonts fontconfig finds for what DejaVu lacks, shaping as in the reports).
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <string>

#include "print/buffered_sink.hpp"
#include "print/drawing.hpp"
#include "print/pdf_module.hpp"

namespace kv::print {

namespace {

// Draws lines, rectangles and boxed text on paper sheets and streams the PDF into a sink. The
// exported function builds the object and calls start(), which makes the surface, context and
// layout that the drawing calls rely on. Lengths come in as inches and become points just before
// cairo gets them. Measuring and drawing text share one layout, so both set the font first. The
// bytes cairo writes come back through put() into the buffered sink, and finish() sends the
// remainder and reports a failure of either side.
constexpr double kPointsPerInch = 72.0;
constexpr double kStrokeWidth = 0.25;              // points, as the labels' cut marks
constexpr double kFoldDash[] = {3.0, 2.0};         // points on, points off

class PdfDrawing : public Drawing {
 public:
  PdfDrawing(Paper paper, Sink sink) : paper_(size_of(paper)), out_(std::move(sink)) {}

  // If finish() was not called, destroying the surface finishes it, and cairo then still calls
  // put(). That works because out_ is a member and outlives this body.
  ~PdfDrawing() override {
    if (layout_) g_object_unref(layout_);
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
  }

  bool start(const std::string& title, std::string& error) {
    // cairo keeps this pointer for its writes, so the object must stay at its address while the
    // surface lives. paper_ is passed unconverted: its lengths are points, not the inches of the
    // drawing calls.
    surface_ = cairo_pdf_surface_create_for_stream(&PdfDrawing::put, this, paper_.width, paper_.height);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "korven");
    if (!title.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cr_ = cairo_create(surface_);
    layout_ = pango_cairo_create_layout(cr_);
    PangoContext* context = pango_layout_get_context(layout_);
    pango_cairo_context_set_resolution(context, 72.0);  // sizes in points, user space in points
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // The layout was made before the context's resolution and font options were set, so it has to
    // be told to drop what it derived from the old ones.
    pango_layout_context_changed(layout_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      error = std::string("Cannot make the PDF: ") + cairo_status_to_string(cairo_surface_status(surface_));
      return false;
    }
    return true;
  }

  void line(Stroke stroke, double x1, double y1, double x2, double y2) override {
    cairo_move_to(cr_, x1 * kPointsPerInch, y1 * kPointsPerInch);
    cairo_line_to(cr_, x2 * kPointsPerInch, y2 * kPointsPerInch);
    draw(stroke);
  }

  void rectangle(Stroke stroke, const Box& b) override {
    cairo_rectangle(cr_, b.x * kPointsPerInch, b.y * kPointsPerInch, b.width * kPointsPerInch,
                    b.height * kPointsPerInch);
    draw(stroke);
  }

  void text(const Box& b, std::string_view utf8, const TextStyle& style) override {
    const double x = b.x * kPointsPerInch, y = b.y * kPointsPerInch;
    const double w = b.width * kPointsPerInch, h = b.height * kPointsPerInch;
    // Brings negative turns into 0 to 3 as well: -1 % 4 is -1, plus 4 is 3, so one turn back
    // equals three forward.
    const int turns = ((style.quarter_turns % 4) + 4) % 4;
    const bool across = turns % 2 == 1;
    const double width = across ? h : w;  // along the reading

    set_font(style);

    blank_ = false;
    cairo_save(cr_);
    // The clip is set in sheet coordinates, before the turn, and lasts until the final
    // cairo_restore. cairo_clip also empties the path, which a restore would not do.
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    // The box turned so that its text reads along x from its top left corner.
    switch (turns) {
      case 1: cairo_translate(cr_, x, y + h); break;
      case 2: cairo_translate(cr_, x + w, y + h); break;
      case 3: cairo_translate(cr_, x + w, y); break;
      default: cairo_translate(cr_, x, y); break;
    }
    cairo_rotate(cr_, -turns * std::numbers::pi / 2);
    double top = 0;
    std::string_view rest = utf8;
    while (true) {
      const auto end = rest.find('\n');
      const std::string_view one = rest.substr(0, end);
      pango_layout_set_text(layout_, one.data(), static_cast<int>(one.size()));
      // Hands the layout the turned transformation before it is measured and shown.
      pango_cairo_update_layout(cr_, layout_);
      PangoRectangle ink, logical;
      pango_layout_get_extents(layout_, &ink, &logical);
      const double line_width = static_cast<double>(logical.width) / PANGO_SCALE;
      const double line_height = static_cast<double>(logical.height) / PANGO_SCALE;
      // A line of 200 points in a width of 150 gets scale 0.75 and starts at 0 whatever its
      // alignment. One of 100 points keeps its size and starts at 0, 25 or 50 for left, centre or
      // right. An empty line has no width, so nothing is divided by zero.
      const double scale = line_width > width ? width / line_width : 1.0;
      const double drawn = line_width * scale;
      const double left = style.align == Align::Left    ? 0
                          : style.align == Align::Right ? width - drawn
                                                        : (width - drawn) / 2;
      // Narrowed as it was laid out: the layout is not made again for the narrower space.
      cairo_save(cr_);
      cairo_translate(cr_, left, top);
      cairo_scale(cr_, scale, 1.0);
      pango_cairo_show_layout(cr_, layout_);
      cairo_restore(cr_);
      top += line_height;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    cairo_restore(cr_);
  }

  // The result is the width before any narrowing, so it can exceed a box. Pango units go to
  // points, then to inches: 147456 / 1024 is 144 points, or 2 inches.
  double width(std::string_view utf8, const TextStyle& style) override {
    set_font(style);
    pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE / kPointsPerInch;
  }

  void next_sheet() override {
    cairo_show_page(cr_);
    blank_ = true;
  }

  bool finish() override {
    // A sheet left empty after next_sheet() adds no page at the end, whereas next_sheet() itself
    // emits a page even when it is blank.
    if (!blank_) cairo_show_page(cr_);
    cairo_surface_finish(surface_);
    // Read after the surface is finished, because finishing still writes and can fail.
    const cairo_status_t status = cairo_surface_status(surface_);
    out_.flush();
    // Tested first: a refusal by the sink also reaches cairo as a write error, and this message
    // names the real cause.
    if (out_.failed()) {
      error_ = "the output refused the PDF";
    } else if (status != CAIRO_STATUS_SUCCESS) {
      error_ = std::string("Cannot make the PDF: ") + cairo_status_to_string(status);
    }
    return error_.empty();
  }

 private:
  // The sink sees data only once 64 KiB have gathered, so a refusal reported here may concern
  // bytes from earlier calls.
  static cairo_status_t put(void* self, const unsigned char* data, unsigned int length) {
    auto* d = static_cast<PdfDrawing*>(self);
    return d->out_.put(std::string_view(reinterpret_cast<const char*>(data), length)) ? CAIRO_STATUS_SUCCESS
                                                                                       : CAIRO_STATUS_WRITE_ERROR;
  }

  void set_font(const TextStyle& style) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, style.mono ? "DejaVu Sans Mono" : "DejaVu Sans");
    pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in Pango units and ignores the context's resolution: size 10 becomes
    // 10240. The layout copies the description, so it can be freed below.
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout_, font);
    pango_font_description_free(font);
  }

  void draw(Stroke stroke) {
    blank_ = false;
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_set_line_width(cr_, kStrokeWidth);
    // The dash stays set on the context, so a cut line has to clear it or it would come out dashed
    // after a fold.
    if (stroke == Stroke::Fold) cairo_set_dash(cr_, kFoldDash, 2, 0);
    else cairo_set_dash(cr_, nullptr, 0, 0);
    cairo_stroke(cr_);
  }

  PaperSize paper_;
  BufferedSink out_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;
  bool blank_ = true;  // nothing drawn on this sheet yet
};

}  // namespace

}  // namespace kv::print

// Exported under an unmangled name so that it can be looked up in the loaded module. The caller
// owns the returned object and must delete it; when start() fails, the object is destroyed here
// and error holds the reason.
extern "C" __attribute__((visibility("default"))) kv::print::Drawing* korven_pdf_drawing(
    kv::print::Paper paper, const std::string& title, kv::print::Sink sink, std::string& error) {
  auto d = std::make_unique<kv::print::PdfDrawing>(paper, std::move(sink));
  if (!d->start(title, error)) return nullptr;
  return d.release();
}
