// Raw, PDF or text output of a print run.
#include "engine/print_output.hpp"

#include <optional>

#include "data/records.hpp"
#include "data/catalogue_files.hpp"
#include "print/paper.hpp"
#include "print/renderer.hpp"
#include "print/spooler.hpp"
#include "ui/console_output.hpp"

namespace kv::engine {

namespace {

// Strips spaces only; a string of nothing but spaces comes back empty, and inner spaces stay.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // A first hit guarantees a last one: "  A B " has them at 2 and 4, so 3 characters are kept, "A
  // B".
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Only a to z change, whatever the locale, so accented letters and UTF-8 bytes pass through
// untouched.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Also strips tabs and carriage returns. The result points into the caller's characters and must
// not outlive them.
std::string_view blanks_off(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The name without the blanks around it and without a "+" in front; marked tells whether
// it had one.
std::string plain_name(std::string_view device, bool* marked = nullptr) {
  std::string name(blanks_off(device));
  const bool plus = name.starts_with("+");
  // Blanks may follow the mark too: " + list.txt" becomes "list.txt" with marked true. Just one
  // plus goes, so "++a" gives "+a".
  if (plus) name = blanks_off(std::string_view(name).substr(1));
  if (marked) *marked = plus;
  return name;
}

// The device as it is, its bytes unchanged.
std::unique_ptr<base::Output> open_device(const std::string& device,
                                          const std::optional<base::Printer>& printer,
                                          std::string& error) {
  error.clear();
  bool marked = false;
  const std::string name = plain_name(device, &marked);
  if (name.empty()) {
    error = "No output device or file name was given";
    return nullptr;
  }
  switch (device_of(name)) {
    case Device::Printer:
      if (!printer) {
        error = "Cannot Print - Error: no printer command in KORVEN.INI";
        return nullptr;
      }
      // The append mark has no effect here or on the screen; it is passed on for files alone.
      return print::open_printer(*printer, error);
    case Device::Screen:
      return std::make_unique<ui::ConsoleOutput>();
    case Device::File:
      break;
  }
  return print::open_file(name, marked, "Cannot Write " + name, error);
}

// The values are matched to print::Codes by position, so their order here must follow that type's.
print::Codes settings_codes(const data::SettingsRecord& def) {
  return {def.COMPRESS_ON.str(), def.COMPRESS_OFF.str(), def.BOLD_ON.str(),
          def.BOLD_OFF.str(),    def.LPI6.str(),         def.LPI8.str()};
}

// The device's bytes go through a renderer, whose document goes to the device.
class RenderedOutput : public base::Output {
 public:
  // A renderer must be handed over through render() before the first write or close, since both
  // use it unchecked.
  explicit RenderedOutput(std::unique_ptr<base::Output> device) : device_(std::move(device)) {}

  void render(std::unique_ptr<print::Renderer> r) { renderer_ = std::move(r); }
  print::Sink sink() {
    // The function keeps a pointer to this object, which therefore must stay at one address while
    // its renderer lives.
    return [this](std::string_view bytes) { return device_->write(bytes); };
  }

  bool write(std::string_view bytes) override {
    // The first error sticks: later bytes are refused without reaching the renderer.
    if (!error_.empty()) return false;
    renderer_->write(bytes);
    keep_error();
    return error_.empty();
  }

  bool flush() override {
    // Only the device is flushed; what the renderer still holds back stays there until close.
    if (error_.empty()) device_->flush();
    keep_error();
    return error_.empty();
  }

  bool close() override {
    // A repeated close finishes nothing twice and just reports whether an error was kept.
    if (closed_) return error_.empty();
    closed_ = true;
    // The renderer finishes first because its last bytes still have to pass through the sink to an
    // open device.
    const bool rendered = renderer_->finish();
    keep_error();
    const bool closed = device_->close();
    keep_error();
    // A device error, being the likely cause of a failed rendering, takes precedence over the
    // renderer's own message.
    if (error_.empty() && !rendered) error_ = "Cannot Print - Error: " + renderer_->error();
    return error_.empty() && closed;
  }

 private:
  void keep_error() {
    // Keeps the earliest device error, as a later one would hide the cause.
    if (error_.empty() && !device_->error().empty()) error_ = device_->error();
  }

  std::unique_ptr<base::Output> device_;
  std::unique_ptr<print::Renderer> renderer_;
  bool closed_ = false;
};

// The paper of the settings, or the locale's. False for a name that is not a paper size.
bool paper(const std::string& named, print::Paper& p, std::string& error) {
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

// The whole name has to match: "+ lpt1" is the printer, but "LPT1.TXT" is a file, and so is an
// empty name, which open_device refuses.
Device device_of(std::string_view name) {
  const std::string dev = upper(plain_name(name));
  if (dev == "LPT1") return Device::Printer;
  if (dev == "CON") return Device::Screen;
  return Device::File;
}

bool is_pdf_name(const std::string& name) {
  std::string n = trimmed(name);
  if (n.starts_with("+")) n = trimmed(n.substr(1));
  // More than four characters are required, so "a.pdf" passes and a bare ".pdf" does not. A name
  // with an append mark still counts, which lets the callers refuse it.
  return n.size() > 4 && upper(n.substr(n.size() - 4)) == ".PDF";
}

std::unique_ptr<base::Output> open_print_output(data::Catalogue& cat, const std::string& device,
                                                Labels labels, std::string& error) {
  error.clear();
  const base::Options& options = cat.options;
  const data::SettingsRecord& settings = cat.settings;
  const std::string name = trimmed(device);
  const Device kind = device_of(name);
  const std::optional<base::Printer> printer = base::printer_named(options.printer);
  // The catalogue's own files are never written to, however the name reaches them.
  if (kind == Device::File && data::catalogue_file(cat, plain_name(name))) {
    error = "Cannot Write " + plain_name(name) + " - Error: the catalogue's own file";
    return nullptr;
  }
  if (kind == Device::Printer && printer && !printer->file.empty() &&
      data::catalogue_file(cat, printer->file)) {
    error = "Cannot Print to " + printer->file + " - Error: the catalogue's own file";
    return nullptr;
  }
  using Format = base::Printer::Format;
  // Raw also covers a missing printer, which open_device then reports.
  Format format = Format::Raw;
  if (kind == Device::Printer && printer) {
    format = printer->format;
  } else if (kind == Device::File && is_pdf_name(name)) {
    if (name.starts_with("+")) {
      error = "A PDF file cannot be added to: name a new file, or one to replace";
      return nullptr;
    }
    format = Format::Pdf;
  }
  if (format == Format::Raw) return open_device(device, printer, error);

  print::Layout layout;
  layout.labels = labels.on;
  layout.label_lines = labels.lines;
  // The paper is settled before the device is opened, so a bad setting leaves the output
  // untouched. Text output ignores the setting.
  if (format == Format::Pdf && !paper(options.paper, layout.paper, error)) return nullptr;
  auto out = open_device(device, printer, error);
  if (!out) return nullptr;
  // The wrapper has to exist before its renderer, which is built around the wrapper's sink.
  auto rendered = std::make_unique<RenderedOutput>(std::move(out));
  if (format == Format::Text) {
    rendered->render(print::text_renderer(settings_codes(settings), rendered->sink()));
  } else {
    std::string why;
    auto pdf = print::pdf_renderer(settings_codes(settings), layout, rendered->sink(), why);
    if (!pdf) {
      error = "Cannot Print - Error: " + why;
      return nullptr;
    }
    rendered->render(std::move(pdf));
  }
  return rendered;
}

std::unique_ptr<base::Output> open_pdf_output(data::Catalogue& cat, const std::string& device,
                                              print::Paper& sheet, std::string& error) {
  error.clear();
  const std::string name = trimmed(device);
  const Device kind = device_of(name);
  const std::optional<base::Printer> printer = base::printer_named(cat.options.printer);
  // A "file:" printer is appended to, which a PDF cannot be.
  const bool pdf_printer = printer && printer->format == base::Printer::Format::Pdf;
  // A printer that is not configured passes this test on purpose of the message: open_device names
  // that problem more exactly.
  if (kind == Device::Screen || (kind == Device::File && !is_pdf_name(name)) ||
      (kind == Device::Printer && printer && !pdf_printer)) {
    error = "J-Cards are PDF: name a file ending .pdf, or set printer = pdf in KORVEN.INI";
    return nullptr;
  }
  if (name.starts_with("+")) {
    error = "A PDF file cannot be added to: name a new file, or one to replace";
    return nullptr;
  }
  if (kind == Device::File && data::catalogue_file(cat, plain_name(name))) {
    error = "Cannot Write " + plain_name(name) + " - Error: the catalogue's own file";
    return nullptr;
  }
  if (kind == Device::Printer && printer && !printer->file.empty() &&
      data::catalogue_file(cat, printer->file)) {
    error = "Cannot Print to " + printer->file + " - Error: the catalogue's own file";
    return nullptr;
  }
  // The caller's sheet is filled in before the device is opened, so it may be set even when
  // nullptr is returned.
  if (!paper(cat.options.paper, sheet, error)) return nullptr;
  // No renderer is put in between, as the caller's bytes are already a PDF.
  return open_device(device, printer, error);
}

}  // namespace kv::engine
