// The real program in tmux, in a catalogue directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "e2e/tmux.hpp"

namespace kv::e2e {

class CatalogueE2E : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // korven-init in the directory.
  [[nodiscard]] ::testing::AssertionResult init();
  // Starts korven under a shell that reports its exit status and then stays. With a file
  // name, korven runs under script(1), which keeps in that file every byte korven sends to
  // the terminal.
  void start(const std::string& record = "");
  // Ends the session's program with Ctrl-Esc (its alternate Ctrl-X) and checks that it
  // ended cleanly and gave the terminal back.
  [[nodiscard]] ::testing::AssertionResult quit();
  [[nodiscard]] ::testing::AssertionResult exited(int status = 0);

  [[nodiscard]] ::testing::AssertionResult wait(const std::string& text) {
    return t->wait_for(text);
  }
  std::string screen() const { return t->screen(); }
  void keys(const std::vector<std::string>& names) { t->keys(names); }
  void type(const std::string& text) { t->type(text); }
  // Presses Enter n times, waiting after each for the screen to settle is not needed:
  // tmux delivers keys in order.
  void enters(int n);

  // From the main menu: the report by categories to the named file, through the device,
  // ready and final windows, until the report menu shows again. Fails fatally: callers
  // wrap it in ASSERT_NO_FATAL_FAILURE.
  void print_by_category_to(const std::string& file);

  // Works on the catalogue's files in this process (while korven is not running): runs f
  // on the catalogue of the directory, its files open (a missing data file created). Fails
  // fatally when a file does not open or f does: callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void with_files(const std::function<void(data::Catalogue&)>& f);
  // Adds artists, a category and a medium to the lookup tables (as with_files fails).
  void add_lookups(const std::vector<std::string>& artists = {"Artist"},
                   const std::string& category = "Rock", const std::string& media = "CD");

  // Adds a title of the artist "Artist", category "Rock" and medium "CD", the entries
  // add_lookups() adds by default (as with_files fails).
  void add_title(int32_t number, const std::string& title);

  std::filesystem::path dir;
  std::unique_ptr<Tmux> t;
  std::string program = KORVEN_BIN;  // the korven that start() runs
};

}  // namespace kv::e2e
