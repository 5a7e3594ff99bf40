// Checks a window's fixed texts against a table of window rows and columns.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace kv::test {

struct Placed {
  int row;  // window row and column
  int col;
  const char* text;
};

// cells(screen row, screen column, width) reads the screen; top/left: the window corner.
inline void expect_texts(const std::function<std::string(int, int, int)>& cells, int top, int left,
                         std::initializer_list<Placed> texts) {
  for (const Placed& t : texts) {
    const std::string want = t.text;
    EXPECT_EQ(cells(top + t.row - 1, left + t.col - 1, static_cast<int>(want.size())), want)
        << "window row " << t.row << ", column " << t.col;
  }
}

}  // namespace kv::test
