// A fresh virtual terminal for every test: blank screen, default colours, no help file.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ui/help.hpp"
#include "ui/keys.hpp"
#include "ui/screen.hpp"
#include "ui/virtual_terminal.hpp"
#include "ui/window.hpp"

namespace kv::ui::test {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto v = std::make_unique<VirtualTerminal>();
    vt = v.get();
    use_backend(std::move(v));
    translate_off();
    default_colors();
    blank();
    set_cursor({1, 1, false});
    set_last_key(0);
    set_overwrite_mode(false);
    help_file("");
  }
  // The text of screen row `row` from column `col`, as the grid holds it now.
  static std::string at(int row, int col, int width) {
    return VirtualTerminal::text(grid(), row, col, width);
  }
  VirtualTerminal* vt = nullptr;
};

}  // namespace kv::ui::test
