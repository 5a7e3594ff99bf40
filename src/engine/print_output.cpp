// Raw, PDF or text output of a print run.
#include "engine/print_output.hpp"

#include "data/catalogue.hpp"
#include "print/renderer.hpp"

namespace kv::engine {

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

print::Codes settings_codes(const data::SettingsRecord& def) {
  return {def.COMPRESS_ON.str(), def.COMPRESS_OFF.str(), def.BOLD_ON.str(),
          def.BOLD_OFF.str(),    def.LPI6.str(),         def.LPI8.str()};
}

// The device's bytes go through a renderer, whose document goes to the device.
class RenderedOutput : public ui::Output {
 public:
  explicit RenderedOutput(std::unique_ptr<ui::Output> device) : device_(std::move(device)) {}

  void render(std::unique_ptr<print::Renderer> r) { renderer_ = std::move(r); }
  print::Sink sink() {
    return [this](std::string_view bytes) { return device_->write(bytes); };
  }

  bool write(std::string_view bytes) override {
    if (!error_.empty()) return false;
    renderer_->write(bytes);
    keep_error();
    return error_.empty();
  }

  bool flush() override {
    if (error_.empty()) device_->flush();
    keep_error();
    return error_.empty();
  }

  bool close() override {
    if (closed_) return error_.empty();
    closed_ = true;
    const bool rendered = renderer_->finish();
    keep_error();
    const bool closed = device_->close();
    keep_error();
    if (error_.empty() && !rendered) error_ = "Cannot Print - Error: " + renderer_->error();
    return error_.empty() && closed;
  }

 private:
  void keep_error() {
    if (error_.empty() && !device_->error().empty()) error_ = device_->error();
  }

  std::unique_ptr<ui::Output> device_;
  std::unique_ptr<print::Renderer> renderer_;
  bool closed_ = false;
};

// The paper of KORVEN.INI, or the locale's. False for a name that is not a paper size.
bool paper(print::Paper& p, std::string& error) {
  const std::string named = ui::ini_setting("paper");
  if (named.empty()) {
    p = print::locale_paper();
    return true;
  }
  if (const auto known = print::paper_named(named)) {
    p = *known;
    return true;
  }
  error = "Cannot Print - Error: paper = " + named + " in KORVEN.INI is not A4 or Letter";
  return false;
}

}  // namespace

bool is_pdf_name(const std::string& name) {
  std::string n = trimmed(name);
  if (n.starts_with("+")) n = trimmed(n.substr(1));
  return n.size() > 4 && upper(n.substr(n.size() - 4)) == ".PDF";
}

std::unique_ptr<ui::Output> open_print_output(data::Catalogue& cat, const std::string& device,
                                              Labels labels, std::string& error) {
  error.clear();
  const std::string name = trimmed(device);
  const ui::Device kind = ui::device_of(name);
  ui::PrinterFormat format = ui::PrinterFormat::Raw;
  if (kind == ui::Device::Printer) {
    format = ui::printer_format();
  } else if (kind == ui::Device::File && is_pdf_name(name)) {
    if (name.starts_with("+")) {
      error = "A PDF file cannot be added to: name a new file, or one to replace";
      return nullptr;
    }
    format = ui::PrinterFormat::Pdf;
  }
  if (format == ui::PrinterFormat::Raw) return ui::open_output(device, error);

  print::Layout layout;
  layout.labels = labels.on;
  layout.label_lines = labels.lines;
  if (format == ui::PrinterFormat::Pdf && !paper(layout.paper, error)) return nullptr;
  auto out = ui::open_output(device, error);
  if (!out) return nullptr;
  auto rendered = std::make_unique<RenderedOutput>(std::move(out));
  if (format == ui::PrinterFormat::Text) {
    rendered->render(print::text_renderer(settings_codes(cat.settings), rendered->sink()));
  } else {
    std::string why;
    auto pdf = print::pdf_renderer(settings_codes(cat.settings), layout, rendered->sink(), why);
    if (!pdf) {
      error = "Cannot Print - Error: " + why;
      return nullptr;
    }
    rendered->render(std::move(pdf));
  }
  return rendered;
}

}  // namespace kv::engine
