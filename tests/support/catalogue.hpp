// A test catalogue: a fresh directory with the six record files open, the virtual
// terminal as the screen, and helpers to fill the files and read the screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "ui/keys.hpp"
#include "ui/virtual_terminal.hpp"

namespace kv::test {

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a procedure until it returns or the key script runs out.
  // Returns true when the procedure returned by itself.
  bool run(const std::function<void()>& procedure);

  // The screen as it was when the script ran out (or the last presented screen).
  std::string row(int r) const;
  std::string cells(int r, int c, int width) const;
  // The same cell by cell: the second cell of a wide character is kSecondHalf.
  static constexpr char32_t kSecondHalf = U'\uFFFF';
  std::u32string cell_chars(int r, int c, int width) const;
  ui::Colors colors(int r, int c) const;
  // The first screen row that contains text, or 0; the column where it starts in a row.
  int find_row(const std::string& text) const;
  int find_col(int r, const std::string& text) const;

  // Adds records directly to the files. Returns the record number. A record that is not
  // stored fails the test and ends it at once.
  int32_t add_title(const std::string& title, int32_t number, const std::string& artist = "",
                    const std::string& category = "", const std::string& media = "");
  int32_t add_song(int32_t title_no, int number, const std::string& song, int32_t length = 0,
                   const std::string& author = "");
  void add_artist(const std::string& a);
  void add_category(const std::string& c);
  void add_media(const std::string& m);

  // The stored songs of a title, counted in record order (no key involved).
  int songs_of(int32_t title_no);
  // All titles in TITLE_KEY order, as their titles.
  std::vector<std::string> titles_in_order();

  // The catalogue under test, its files open (the settings read into cat.settings).
  data::Catalogue cat;
  ui::VirtualTerminal* vt = nullptr;
  std::filesystem::path dir;

 private:
  std::filesystem::path home_;
};

}  // namespace kv::test
