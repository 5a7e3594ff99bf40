// The help file: where it is found, its topics, and the help viewer.
#include "ui/help.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ui/keys.hpp"
#include "ui/window.hpp"

namespace kv::ui {

namespace {

// Holds the one name that help_file() sets and that help_path() and show_help() read. It is empty
// until set, which show_help() reports as no help being available.
std::string& file_name() {
  static std::string name;
  return name;
}

// The folder of the running executable, or "" when the link cannot be read; help_path() then
// leaves out the places based on it.
std::string program_dir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// The error_code overload makes a missing or unreadable path count as false instead of throwing,
// so the search goes on to the next place.
bool regular_file(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// A small window with one line of text, shown until a key is pressed.
void message(const std::string& text) {
  // The text starts in column 5, so 8 extra cells leave a frame column and three blanks on each
  // side: 20 cells of text make a window 28 wide.
  const int cols = cells(screen_chars(text)) + 8;
  WindowSpec layout;
  layout.rows = 5;
  layout.cols = cols;
  layout.colors = Colors{15, 4};
  layout.add(frame(1, 1, 5, cols)).add(ui::text(3, 5, text));
  Window w(std::move(layout));
  cursor_off();
  ask();
}

void view(const std::vector<std::string>& lines) {
  constexpr int kHeight = 20, kWidth = 72, kBody = kHeight - 2;
  WindowSpec layout;
  layout.rows = kHeight;
  layout.cols = kWidth;
  layout.colors = Colors{0, 3};
  layout.add(frame(1, 1, kHeight, kWidth))
      .add(ui::text(1, 32, " Help "))
      .add(ui::text(kHeight, 20, " Esc - Return   \u2191\u2193 PgUp PgDn - Scroll "));
  Window w(std::move(layout));
  cursor_off();
  const int count = static_cast<int>(lines.size());
  // The highest first line that still fills the page. With 50 lines and a body of 18 it is 32, so
  // PgDn goes from 0 to 18 and then stops at 32; with 18 lines or fewer it is 0 and nothing
  // scrolls.
  const int last_top = std::max(count - kBody, 0);
  int first = 0;
  for (;;) {
    w.blank(2, 3, kBody, kWidth - 4);
    for (int i = 0; i < kBody && first + i < count; ++i) {
      w.show(2 + i, 3, kWidth - 4, lines[first + i]);
    }
    const int k = ask();
    if (k == key::Esc || k == key::Enter) return;
    if (k == key::Up) first = std::max(first - 1, 0);
    if (k == key::Down) first = std::min(first + 1, last_top);
    if (k == key::PgUp) first = std::max(first - kBody, 0);
    if (k == key::PgDn) first = std::min(first + kBody, last_top);
    if (k == key::Home || k == key::CtrlPgUp) first = 0;
    if (k == key::End || k == key::CtrlPgDn) first = last_top;
  }
}

}  // namespace

void help_file(const std::string& name) { file_name() = name; }

std::string help_path() {
  const std::string& name = file_name();
  if (name.empty()) return {};
  // The order is the priority, as the first regular file wins. A relative name is tried as it
  // stands first, against the current directory; an absolute name is the only candidate.
  std::vector<std::filesystem::path> places{name};
  if (!std::filesystem::path(name).is_absolute()) {
    if (const std::string dir = program_dir(); !dir.empty()) {
      places.push_back(dir + "/" + name);
      // An installed tree moved as a whole (a package built for another prefix).
      places.push_back(dir + "/../share/korven/" + name);
    }
    places.push_back(std::filesystem::path(KORVEN_DATADIR) / name);
  }
  for (const auto& p : places)
    if (regular_file(p)) return p.string();
  return {};
}

std::vector<std::string> help_topic(const std::string& path, const std::string& topic) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  bool inside = false, found = false;
  for (std::string line; std::getline(in, line);) {
    // trim() strips only spaces and tabs, so a carriage return left by CRLF line ends would keep a
    // heading from matching its topic.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("@@")) {
      // The next heading ends the topic, so when a name occurs twice only the first text is
      // returned.
      if (inside) break;
      inside = trim(std::string_view(line).substr(2)) == trim(topic);
      found = found || inside;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  // A topic with a heading but no text yields one empty line, because show_help() takes an empty
  // result to mean that the topic is missing.
  if (found && lines.empty()) lines.emplace_back();
  return lines;
}

void show_help(const std::string& topic) {
  if (file_name().empty() || trim(topic).empty()) return message("No help is available");
  const std::string path = help_path();
  if (path.empty()) return message("Help file cannot be found");
  const auto lines = help_topic(path, topic);
  if (lines.empty()) return message("No help for this topic can be found");
  view(lines);
}

}  // namespace kv::ui
