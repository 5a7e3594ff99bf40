// The engines on a record type of the tests' own: items with a name (a key that allows
// equal values and folds letter case) and a number (a unique key), in a file of their own
// in a fresh directory, with the virtual terminal as the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/file.hpp"
#include "data/fixture.hpp"
#include "support/stop.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/virtual_terminal.hpp"

namespace kv::engine::test {

struct ItemRecord {
  data::Str<12> NAME;
  int32_t NO = 0;

  static constexpr data::KeyId NAME_KEY{0};
  static constexpr data::KeyId NO_KEY{1};

  template <class V>
  void fields(V&& v) {
    v(NAME), v(NO);
  }
  static const data::Layout& layout() {
    static const data::Layout l{"KVITEM",
                                "ITM",
                                {{"NAME", data::Kind::Text, 12}, {"NO", data::Kind::Long, 0}},
                                {{"NAME_KEY", {0}, false}, {"NO_KEY", {1}, true}}};
    return l;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const data::Status created = items.create();
    ASSERT_TRUE(created.ok()) << created.text();
    auto terminal = std::make_unique<ui::VirtualTerminal>();
    vt = terminal.get();
    ui::use_backend(std::move(terminal));
    ui::translate_off();
    ui::default_colors();
    ui::blank();
    ui::set_cursor({1, 1, false});
    ui::set_last_key(0);
  }
  void TearDown() override {
    EXPECT_TRUE(items.close().ok());
    ui::use_backend(nullptr);
  }

  // Adds an item; returns its record number. An item not stored ends the test.
  int32_t add(const std::string& name, int32_t no) {
    ItemRecord item;
    item.NAME = name;
    item.NO = no;
    const data::Status s = items.add(item);
    if (!s.ok())
      ::kv::test::stop_test(__FILE__, __LINE__, "item " + name + " was not stored: " + s.text());
    return items.pointer();
  }
  // The stored item number recno; a failed read fails the test.
  ItemRecord stored(int32_t recno) {
    ItemRecord item;
    const data::Status s = items.get(recno, item);
    EXPECT_TRUE(s.ok()) << "record " << recno << ": " << s.text();
    return item;
  }

  // Runs an engine until it returns (true) or the key script runs out (false).
  template <class F>
  static bool run(F&& f) {
    try {
      f();
      return true;
    } catch (const ui::InputExhausted&) {
      return false;
    }
  }

  // Rows top to top + rows - 1, columns left to left + cols - 1, of a screen, one text
  // line each, joined by newlines: a whole window compared with a literal.
  static std::string block(const ui::Grid& g, int top, int left, int rows, int cols) {
    std::string out;
    for (int r = top; r < top + rows; ++r) {
      out += ui::VirtualTerminal::text(g, r, left, cols);
      if (r + 1 < top + rows) out += '\n';
    }
    return out;
  }

  data::testing::TempDir dir_;  // before the file, which is created in it
  data::File<ItemRecord> items;  // the tests' own file, in dir_
  ui::VirtualTerminal* vt = nullptr;
};

}  // namespace kv::engine::test
