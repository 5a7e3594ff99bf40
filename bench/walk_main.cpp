// korven_walk DIR [--start]: the program's start-up and main menu on the virtual terminal over the
// catalogue in DIR, with a scripted walk through the screens a user pages through most:
// the title list (400 PgDn, the last page, 100 PgUp, 200 locator searches, a song list),
// the list by artist (100 PgDn) and the report by category to a file. Then it prints the
// process's peak resident set (VmHWM) and the report's size, for the memory benchmark,
// which runs it as a fresh process. With --start there is no walk: the program starts,
// draws its main menu and ends at its first wait for a key.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/stop.hpp"
#include "ui/virtual_terminal.hpp"
#include "ui/window.hpp"

namespace {

namespace k = kv::ui::key;
using VT = kv::ui::VirtualTerminal;
constexpr const char* kReport = "walk-report.txt";

std::vector<int> walk() {
  std::vector<int> s;
  auto add = [&](int key, int n = 1) {
    for (int i = 0; i < n; ++i) s.push_back(key);
  };
  add(k::Enter);  // List Titles by Title
  add(k::PgDn, 400);
  add(k::CtrlPgDn);
  add(k::PgUp, 100);
  std::string typed;
  for (int i = 0; i < 200; ++i) {
    if (typed.size() == 3) {
      add(k::Backspace);
      add(VT::kPause);
      typed.pop_back();
    }
    const char letter = static_cast<char>('a' + (i * 7) % 26);
    add(letter);
    add(VT::kPause);
    typed += letter;
  }
  add(k::F2);  // the highlighted title's songs
  add(VT::kPause);
  add(k::Esc);
  add(k::Esc);  // the main menu
  add(k::Down);
  add(k::Enter);  // List Titles by Artist
  add(k::PgDn, 100);
  add(k::Esc);
  add(k::Down, 2);
  add(k::Enter);  // Print Reports
  add(k::Enter);  // Print By Category
  add(k::Right, 2);
  add(k::Enter);
  for (const char* c = kReport; *c; ++c) add(*c);
  add(k::Enter);
  add(' ');  // the ready window
  add(VT::kPause);
  add(' ');  // the final key
  add(k::Esc);
  return s;
}

long long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool start_only = argc == 3 && std::string(argv[2]) == "--start";
  if (argc != 2 && !start_only) {
    std::fprintf(stderr, "usage: korven_walk DIR [--start]\n");
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::filesystem::remove(kReport);
  auto vt = std::make_unique<VT>();
  if (!start_only) vt->keys(walk());
  VT* screen = vt.get();
  kv::ui::use_backend(std::move(vt));
  kv::data::Catalogue cat;
  try {
    kv::app::run_program(cat);
  } catch (const kv::ui::InputExhausted&) {
  } catch (const kv::ui::ProgramEnd&) {
  }
  bool menu = false;  // the main menu was drawn
  for (const auto& line : screen->lines()) menu = menu || line.find("List Titles by Title") != std::string::npos;
  const bool done = screen->script_done() && (!start_only || menu);
  (void)cat.close();  // the walk measures memory; its writes were committed screen by screen
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(kReport, ec);
  std::filesystem::remove(kReport, ec);
  std::printf("VmHWM_kB %lld\nreport_bytes %lld\nscript_done %d\n", status_kb("VmHWM:"),
              ec ? -1LL : static_cast<long long>(bytes), done ? 1 : 0);
  return 0;
}
