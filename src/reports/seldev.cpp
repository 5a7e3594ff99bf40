// SELDEV: the window that asks where a report goes, the printer, the screen or a file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "data/text.hpp"
#include "engine/report_run.hpp"
#include "engine/session.hpp"
#include "reports/reports.hpp"
#include "ui/keys.hpp"
#include "ui/window.hpp"

namespace kv::reports {

using engine::framed;
namespace k = ui::key;

namespace {

constexpr ui::Colors kDevice{7, 4};  // light grey on red
constexpr ui::Colors kAlarm{15, 4};  // white on red

enum Field { kStart = 1, kDeviceMenu = 2, kFileName = 3, kEnd = 4 };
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
  return data::fold(data::cut(name.substr(dot + 1), 3));
}

void refuse_data_file() {
  ui::beep();
  ui::WindowSpec s = framed(6, 28, 15, 27, kAlarm);
  s.add(ui::text(2, 12, "ERROR!"))
      .add(ui::text(3, 4, "File extenstion '.DAT'"))
      .add(ui::text(4, 8, "is NOT allowed."))
      .add(ui::text(5, 8, "Press any key."));
  ui::Window w(std::move(s));
  w.cursor_off();
  ui::ask();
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
  ui::WindowSpec s = framed(5, 40, 15, 21, kAlarm);
  s.add(ui::text(2, 5, "WARNING ! ", ui::Colors{15, 4, true}))
      .add(ui::text(2, 15, "File already exists..."))
      .add(ui::text(4, 9, "Replace File? (Y/N):"))
      .add(ui::entry(4, 31, 1, ui::bind_text(answer)));
  ui::Window w(std::move(s));
  w.display();
  // The answer has room for one letter: Y or N typed over the preset replaces it (and is
  // shown in capitals) instead of being refused as not fitting.
  for (;;) {
    w.clear_keys();
    for (int letter : {'Y', 'y', 'N', 'n'}) w.register_key(letter);
    w.accept();
    const int key = w.keycode();
    if (key != 'Y' && key != 'y' && key != 'N' && key != 'n') break;
    answer = (key == 'Y' || key == 'y') ? "Y" : "N";
    w.display();
  }
  return answer == "Y";
}

// The check of the file name: true when the report may write to it.
bool accept_file_name() {
  const std::string name(data::trim_right(GLO.DEVICE.str()));
  if (name.find_first_not_of(' ') == std::string::npos) return false;
  if (extension(name) == "DAT") {
    refuse_data_file();
    return false;
  }
  if (name.starts_with("+")) return true;  // appended to, never replaced
  if (!exists(name)) return true;
  return replace_allowed();
}

ui::WindowSpec device_screen(std::string& prompt, ui::Window*& self) {
  ui::WindowSpec s = framed(7, 56, 9, 13, kDevice);
  ui::MenuField devices = ui::menu({{4, 26, " Printer "}, {4, 36, " Screen "}, {4, 45, " File "}},
                                 false, ui::Colors{15, 1});
  devices.highlight = [&self](int item) {
    if (self && item >= 1 && item <= 3) self->show(2, 15, data::pad(kDescriptions[item - 1], 29));
  };
  s.add(ui::text(4, 7, "Output Report to:"))
      .add(ui::show(6, 5, 16, [&prompt] { return prompt; }))
      .add(ui::invisible(4, 7))
      .add(std::move(devices))
      .add(ui::entry(6, 23, 30, ui::bind_text(GLO.DEVICE)))
      .add(ui::invisible(6, 53));
  return s;
}

}  // namespace

void SELDEV() {
  std::string prompt;
  GLO.DEVICE = "";
  GLO.ACTION = 1;
  ui::Window* self = nullptr;
  ui::Window w(device_screen(prompt, self));
  self = &w;
  w.cursor_off();
  w.display();
  for (;;) {
    w.clear_keys();
    w.register_key(k::CtrlEnter);
    w.accept();
    const int key = w.keycode();
    if (key == k::CtrlEnter) {
      w.update();
      w.select(w.field());
      w.select_all();
      continue;
    }
    switch (w.field()) {
      case kStart:
        if (key == k::Esc) {
          GLO.ACTION = 0;
          GLO.DEVICE = "";
          return;
        }
        GLO.DEVICE = "";
        prompt.clear();
        w.display();
        break;
      case kDeviceMenu:
        if (key == k::Esc) break;  // back to the start field, which cancels
        if (w.choice() == kPrinter) {
          GLO.DEVICE = "LPT1";
          w.select(kEnd);
        } else if (w.choice() == kScreen) {
          GLO.DEVICE = "CON";
          w.select(kEnd);
        } else {
          prompt = "Enter file name:";
          w.display();
        }
        break;
      case kFileName:
        if (key == k::Esc || key == k::Up) break;  // back to the menu
        if (!accept_file_name()) w.select(kFileName);
        break;
      case kEnd:
        return;
      default:
        break;
    }
  }
}

}  // namespace kv::reports
