// A bar chart described as data: what an output that can draw (a PDF) draws as a chart,
// beside the report's text, which shows the same figures in its own lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::base {

struct ChartBar {
  std::string label;  // "Rock"
  int64_t value = 0;  // the bar's length against the largest value of the chart
  std::string note;   // written after the bar: "12  3:04:05"
};

struct Chart {
  std::string title;  // "Titles by Category"
  std::vector<ChartBar> bars;
};

}  // namespace kv::base
