// Looking at a PDF with poppler's tools: its text, its information, its pages as PNG and the
// coordinates of its stroked lines.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace kv::print::test {

// Standard output of a command line (the tests build it from their own file names).
inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

inline std::string quoted(const std::filesystem::path& p) {
  return '\'' + p.string() + '\'';
}

// A field of pdfinfo, such as "Pages" or "Page size".
inline std::string info(const std::filesystem::path& pdf, const std::string& field) {
  std::istringstream in(run("pdfinfo " + quoted(pdf)));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(field + ":")) {
      const auto v = line.find_first_not_of(' ', field.size() + 1);
      return v == std::string::npos ? "" : line.substr(v);
    }
  }
  return "";
}

// The text of one page laid out in columns of `pitch` points.
inline std::string page_text(const std::filesystem::path& pdf, int page, double pitch) {
  return run("pdftotext -layout -fixed " + std::to_string(pitch) + " -f " + std::to_string(page) + " -l " +
             std::to_string(page) + " " + quoted(pdf) + " -");
}

struct Word {
  std::string text;
  double x_min, y_min, x_max, y_max;
};

// Every word of the document with its box, in points from the page's top left.
inline std::vector<Word> words(const std::filesystem::path& pdf) {
  const std::string html = run("pdftotext -bbox " + quoted(pdf) + " -");
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> out;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    out.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return out;
}

inline const Word* find_word(const std::vector<Word>& all, const std::string& text, int nth = 0) {
  for (const Word& w : all)
    if (w.text == text && nth-- == 0) return &w;
  return nullptr;
}

struct Box {
  double x, y, w, h;
};

// The labels' boxes on a page, from their cut marks: each label strokes eight short lines,
// two at each corner (left top, left bottom, right top, right bottom; across, then down).
inline std::vector<Box> cut_boxes(const std::filesystem::path& pdf, int page) {
  const auto svg = std::filesystem::path(pdf).replace_extension(".svg");
  run("pdftocairo -svg -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + quoted(pdf) + " " +
      quoted(svg));
  std::ifstream in(svg);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  static const std::regex path(R"re(<path style="fill:none;stroke-width:[^"]*" d="([^"]*)"(?: transform="matrix\(([^)]*)\)")?)re");
  std::vector<Box> boxes;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
    std::array<double, 6> m{1, 0, 0, 1, 0, 0};
    if ((*it)[2].matched) {
      std::string t = (*it)[2];
      for (char& c : t)
        if (c == ',') c = ' ';
      std::istringstream ms(t);
      for (double& v : m) ms >> v;
    }
    std::istringstream d((*it)[1].str());
    std::vector<std::array<double, 2>> points;
    for (std::string op; d >> op;) {
      double x, y;
      d >> x >> y;
      points.push_back({m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]});
    }
    if (points.size() != 16) continue;  // not a label's cut marks
    // Segment k runs from points[2k] to points[2k+1]: 0 is the line across at the left top
    // corner, 1 the line down there, 2 the line across at the left bottom, 5 the line down at
    // the right top.
    const double left = points[2][0], top = points[0][1];
    const double right = points[10][0], bottom = points[4][1];
    boxes.push_back({left, top, right - left, bottom - top});
  }
  return boxes;
}

}  // namespace kv::print::test
