// The window that asks where a report goes: the printer, the screen or a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "base/fold.hpp"
#include "data/catalogue.hpp"
#include "data/catalogue_files.hpp"
#include "data/text.hpp"
#include "engine/print_output.hpp"
#include "engine/prompt.hpp"
#include "reports/reports.hpp"
#include "ui/help.hpp"
#include "ui/screen.hpp"
#include "ui/window.hpp"

namespace kv::reports {


namespace {

constexpr ui::Colors kDevice{7, 4};  // light grey on red
constexpr ui::Colors kAlarm{15, 4};  // white on red

constexpr int kEnd = 4;  // the invisible last field
enum Item { kPrinter = 1, kScreen = 2, kFile = 3 };

const char* const kDescriptions[] = {" Send Report to the Printer.",
                                     "Display Report to the Screen.", "   Save Report to a File."};

// The extension: the three characters after the first "." of the file's own name (a
// directory in front of it does not count, so "./KVTITLE.DAT" is a data file too).
std::string extension(std::string_view name) {
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  return base::upper(data::cut(name.substr(dot + 1), 3));
}

// The error window over the file name: the beep, "ERROR!", two lines of why, and a key.
void refuse(ui::Element why, ui::Element more) {
  ui::beep();
  ui::WindowSpec s = ui::boxed({.rows = 6, .cols = 28, .row = 15, .col = 27, .colors = kAlarm});
  s.add(ui::text(2, 12, "ERROR!"))
      .add(std::move(why))
      .add(std::move(more))
      .add(ui::text(5, 8, "Press any key."));
  ui::Window w(std::move(s));
  w.cursor_off();
  ui::ask();
}

void refuse_data_file() {
  refuse(ui::text(3, 4, "File extenstion '.DAT'"), ui::text(4, 8, "is NOT allowed."));
}

// A PDF is a document of its own: pages cannot be added to the end of one.
void refuse_pdf_append() {
  refuse(ui::text(3, 3, "A PDF cannot be added to:"), ui::text(4, 6, "leave out the '+'."));
}

void refuse_catalogue_file() {
  refuse(ui::text(3, 3, "The catalogue's own file"), ui::text(4, 8, "is NOT allowed."));
}

// text without the blanks around it.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : data::trim_right(text.substr(first));
}

// The name of a file as given, without the blanks around it and a "+" in front.
std::string file_path(std::string_view name) {
  std::string_view path = trimmed(name);
  if (path.starts_with('+')) path = trimmed(path.substr(1));
  return std::string(path);
}

// A file the catalogue keeps besides its data files (which their extension refuses): the
// store's anchor and its journals, the printer setting, the help file; by its own name in
// any directory and letter case, the help file also by another name of it (a link), and
// any name that reaches one of the catalogue's files (data/catalogue_files.hpp), as every
// output refuses them.
bool kept_file(data::Catalogue& cat, std::string_view name) {
  const std::string path = file_path(name);
  const auto slash = path.rfind('/');
  const std::string own = base::upper(slash == std::string::npos ? path : path.substr(slash + 1));
  const std::string anchor = base::upper(data::anchor_file());
  if (own == anchor || own.starts_with(anchor + "-")) return true;
  if (own == "KORVEN.INI" || own == "KORVEN.HLP") return true;
  if (data::catalogue_file(cat, path)) return true;
  struct stat target {}, help {};
  const std::string help_file = ui::help_path();
  return !help_file.empty() && ::stat(path.c_str(), &target) == 0 &&
         ::stat(help_file.c_str(), &help) == 0 && help.st_dev == target.st_dev &&
         help.st_ino == target.st_ino;
}

// True when the file can be opened; a failure other than "not found" counts as existing.
bool exists(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  return errno != ENOENT;
}

// Asks whether an existing file may be replaced; the answer is preset to "N".
bool replace_allowed() {
  ui::beep();
  data::Str<1> answer("N");
  engine::Prompt d;
  d.screen = ui::boxed({.rows = 5, .cols = 40, .row = 15, .col = 21, .colors = kAlarm});
  d.screen.add(ui::text(2, 5, "WARNING ! ", ui::Colors{15, 4, true}))
      .add(ui::text(2, 15, "File already exists..."))
      .add(ui::text(4, 9, "Replace File? (Y/N):"));
  d.first = ui::invisible(4, 31);
  d.fields = {{.element = ui::entry(4, 31, 1, ui::bind_text(answer))}};
  d.last = ui::invisible(4, 32);
  d.final_pass = false;
  d.ctrl_esc_leaves = false;
  // The answer has room for one letter: Y or N typed over the preset replaces it (and is
  // shown in capitals) instead of being refused as not fitting.
  d.keys = {'Y', 'y', 'N', 'n'};
  d.on_key = [&answer](const engine::Turn& t) {
    answer = (t.key == 'Y' || t.key == 'y') ? "Y" : "N";
  };
  engine::run_prompt(std::move(d));
  return answer == "Y";
}

// The check of the file name: true when the report may write to it. The name is trimmed
// once, here, and that one name is tested, asked about and written to.
bool accept_file_name(data::Catalogue& cat, data::Str<30>& device) {
  const std::string name(trimmed(device.str()));
  device = name;
  if (name.empty()) return false;
  if (extension(name) == "DAT") {
    refuse_data_file();
    return false;
  }
  if (kept_file(cat, name)) {
    refuse_catalogue_file();
    return false;
  }
  if (name.starts_with("+") && engine::is_pdf_name(name)) {
    refuse_pdf_append();
    return false;
  }
  // A device typed as a name ("con", "+lpt1") is that device, in its own spelling.
  switch (engine::device_of(name)) {
    case engine::Device::Printer:
      device = "LPT1";
      return true;
    case engine::Device::Screen:
      device = "CON";
      return true;
    case engine::Device::File:
      break;
  }
  if (name.starts_with("+")) return true;  // appended to, never replaced
  if (!exists(name)) return true;
  return replace_allowed();
}

// The file name field takes more than the 30 characters a name may have, so that a longer
// name is seen whole and refused (with why on the window's message line) instead of being
// cut to another name: a refused key's beep is silent in many terminals.
constexpr int kNameChars = 30;
constexpr int kTypedChars = 255;
const char* const kTooLong = " File name over 30 characters";

// The typed name when it fits the device's 30 characters (without the blanks around it).
bool name_fits(const std::string& typed, data::Str<30>& device, ui::Window& w) {
  const std::string_view name = trimmed(typed);
  if (static_cast<int>(data::char_count(name)) > kNameChars) {
    ui::beep();
    w.show(2, 15, data::pad(kTooLong, 29));
    return false;
  }
  w.show(2, 15, data::pad(kDescriptions[kFile - 1], 29));
  device = name;
  return true;
}

engine::Prompt device_prompt(data::Catalogue& cat, data::Str<30>& device, std::string& typed,
                             std::string& prompt, ui::Window*& self) {
  engine::Prompt d;
  d.screen = ui::boxed(
      {.rows = 7, .cols = 56, .row = 9, .col = 13, .colors = kDevice, .help = "HLP_DEVICE"});
  d.screen.add(ui::text(7, 22, "[ F1 - Help ]"))
      .add(ui::text(4, 7, "Output Report to:"))
      .add(ui::show(6, 5, 16, [&prompt] { return prompt; }));
  ui::MenuField devices = ui::menu(
      {{4, 26, " Printer "}, {4, 36, " Screen "}, {4, 45, " File "}}, false, ui::Colors{15, 1});
  devices.highlight = [&self](int item) {
    if (self && item >= 1 && item <= 3) self->show(2, 15, data::pad(kDescriptions[item - 1], 29));
  };
  d.first = ui::invisible(4, 7);
  d.fields = {
      {std::move(devices),
       [&prompt, &device](const engine::Turn& t) {
         if (t.window.choice() == kPrinter) {
           device = "LPT1";
           t.window.select(kEnd);
         } else if (t.window.choice() == kScreen) {
           device = "CON";
           t.window.select(kEnd);
         } else {
           prompt = "Enter file name:";
         }
       }},
      {ui::long_entry(6, 23, kNameChars, kTypedChars, ui::bind_text(typed)),
       [&cat, &device, &typed](const engine::Turn& t) {
         if (!name_fits(typed, device, t.window) || !accept_file_name(cat, device)) {
           t.stay();
           return;
         }
         typed = device.str();
       }},
  };
  d.last = ui::invisible(6, 53);
  d.final_pass = false;
  d.ctrl_esc_leaves = false;
  d.opened = [&self](ui::Window& w) { self = &w; };
  d.start = [&prompt, &device, &typed](const engine::Turn&) {
    device = "";
    typed.clear();
    prompt.clear();
  };
  return d;
}

}  // namespace

std::optional<std::string> choose_device(data::Catalogue& cat) {
  std::string prompt;
  data::Str<30> device;
  std::string typed;
  ui::Window* self = nullptr;
  if (engine::run_prompt(device_prompt(cat, device, typed, prompt, self)) ==
      engine::PromptEnd::Left) {
    return std::nullopt;
  }
  return device.str();
}

}  // namespace kv::reports
