// korven-init [DIR]: prepares a catalogue directory (the current one by default) by writing
// its settings file KVDEF.DAT. An existing settings file is never overwritten.
#include <cstdio>
#include <string>

#include "app/settings_defaults.hpp"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::fprintf(stderr, "usage: korven-init [DIR]\n");
    return 2;
  }
  const std::string dir = argc == 2 ? argv[1] : ".";
  const std::string message = kv::app::prepare_catalogue(dir);
  if (!message.empty()) {
    std::fprintf(stderr, "korven-init: %s\n", message.c_str());
    return 1;
  }
  std::printf("Catalogue prepared in %s: start korven there.\n", dir.c_str());
  return 0;
}
