// Printer streams as the reports and labels make them, spelled out byte by byte from their
// layouts, with the default printer codes, for the renderer tests.
#pragma once

#include <string>

#include "print/codes.hpp"

namespace kv::print::test {

inline const Codes kCodes{"\x0F", "\x12", "\x1B" "E", "\x1B" "F", "\x1B" "2", "\x1B" "0"};

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }
inline std::string padded(const std::string& s, std::size_t n) {
  return s.size() >= n ? s.substr(0, n) : s + blanks(n - s.size());
}
inline std::string code(const std::string& c) { return padded(c, 10); }

// The report by categories: 47 titles of one artist fill the body's 51 lines exactly (2 + 2
// group lines and 47 details), so the grand total goes to page 2 after the footer.
inline std::string report_page_stream() {
  const std::string LF = "\n", CR = "\r";
  const std::string header = blanks(14) + padded("Korven - Audio Collection Catalogue", 45) + LF + CR +
                             blanks(27) + "Report by Categories" + LF + CR + blanks(33) + "12/20/26" +
                             LF + LF + LF + CR + blanks(19) +
                             "Title                       Media     NR    Length   Ref." + LF + CR +
                             "-------------------------------------------- ---------- ----- --------  ----" +
                             CR + LF + CR;
  std::string s = CR + header;
  s += LF + CR + " " + code(kCodes.bold_on) + CR + "Category:" + blanks(2) + padded("Rock", 20) + CR + LF + CR;
  s += LF + CR + " " + code(kCodes.bold_off) + CR + blanks(2) + padded("The Beatles", 30) + CR + LF + CR;
  for (int i = 1; i <= 47; ++i) {
    const std::string title = i == 1 ? "Abbey Road" : "Title number " + std::to_string(i);
    s += blanks(4) + padded(title, 40) + " " + padded("CASSETTE", 10) + " " + padded("Dolby", 5) + " " +
         "00:47:03" + blanks(2) + padded('A' + std::to_string(i), 4) + CR + LF + CR;
  }
  s += CR + CR + LF + CR + "\f" + CR;  // the body is full: no fill
  s += header;
  s += LF + CR + "Total Number of Titles:" + blanks(2) + "   47" + CR + LF + CR;
  s += CR + std::string(49, '\n') + CR + LF + CR + "\f" + CR;
  return s;
}

// Lines A to D of a title's particulars, with the margin m.
inline std::string particulars(int m, const std::string& title, const std::string& tail) {
  const std::string M = blanks(static_cast<std::size_t>(m));
  return padded(M + padded(title, 40) + " Ref No: A1", 79) + "\n\r" +
         padded(M + "The Beatles     Length:  00:47:03", 79) + "\n\r" + padded(M + "Category:", 79) + "\r" +
         blanks(11) + padded(M + "Rock     NR:  Dbx", 68) + tail;
}

// `count` small labels of 8 lines, margin 2, as the small labels print them.
inline std::string small_labels_stream(int count) {
  std::string s = "\r" + code(kCodes.lpi8) + " " + code(kCodes.compress_on) + " \xFF\r\r";
  for (int i = 1; i <= count; ++i) {
    s += particulars(2, "Abbey Road " + std::to_string(i), "\r\n\r");
    for (int k = 3; k < 8; ++k) s += "\r\n\r";
  }
  s += "\r";
  s += "\r" + code(kCodes.compress_off) + " " + code(kCodes.lpi6) + "\r\r";
  return s;
}

// A large label of `lines` lines, margin 2, for a title with `songs` songs, as the large label
// prints it: a label that is full goes on on a new one with the title block again.
inline std::string large_label_stream(int songs, int lines) {
  const std::string label_header = code(kCodes.lpi8) + " " + code(kCodes.compress_on) + "\r\r";
  const std::string footer = code(kCodes.compress_off) + " " + code(kCodes.lpi6) + "\r\r\n\r";
  const std::string block = particulars(2, "Abbey Road", "\n\n\r") +
                            padded("  No Song Title                               Ln    Cn", 79) + "\r\n\r";
  const std::string blank = "\r\n\r";
  int line = 1;
  std::string s = "\r" + label_header + block;
  line += 5;
  auto check = [&] {
    while (line >= lines - 2) {
      s += blank + blank + footer + label_header + block;
      line = 6;
    }
  };
  check();
  for (int n = 1; n <= songs; ++n) {
    s += padded("  " + std::to_string(n), 79) + "\r" + blanks(3) + padded("  " + padded("Song " + std::to_string(n), 40), 76) +
         "\r" + blanks(44) + padded("  03:25", 35) + "\r" + blanks(50) + padded("  " + std::to_string(n * 100), 29) + "\r\n\r";
    ++line;
    check();
  }
  s += "\r";
  check();
  s += "\r";
  check();
  for (; line < lines; ++line) s += blank;
  s += "\r" + footer;
  return s;
}

}  // namespace kv::print::test
