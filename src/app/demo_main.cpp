// korven-demo CSV DIR: fills the catalogue in DIR (prepared by korven-init) with the
// titles and songs of a track list, for the demo of `make run`.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app.hpp"
#include "app/demo_catalogue.hpp"
#include "data/records.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korven-demo CSV DIR\n");
    return 2;
  }
  const std::string csv = std::filesystem::absolute(argv[1]).string();
  std::error_code ec;
  std::filesystem::current_path(argv[2], ec);
  if (ec) {
    std::fprintf(stderr, "korven-demo: cannot enter %s\n", argv[2]);
    return 1;
  }
  using namespace kv::data;
  for (Table* t : {&KVTITLE.table(), &KVCUT.table(), &KVART.table(), &KVCAT.table(),
                   &KVMEDIA.table()}) {
    t->open();
    if (t->error_code() == FILE_NOT_FOUND) t->create();
    if (t->error_code() != 0) {
      std::fprintf(stderr, "korven-demo: %s: %s\n", t->layout().path().c_str(),
                   t->error_text().c_str());
      return 1;
    }
  }
  if (KVTITLE.records() > 0) {
    std::fprintf(stderr, "korven-demo: the catalogue already holds titles\n");
    kv::app::close_files();
    return 1;
  }
  const std::string message = kv::app::import_tracks(csv);
  kv::app::close_files();
  if (!message.empty()) {
    std::fprintf(stderr, "korven-demo: %s\n", message.c_str());
    return 1;
  }
  return 0;
}
