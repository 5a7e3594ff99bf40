// A report printed to a file through the real program, compared byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include "data/catalogue.hpp"
#include "e2e/catalogue_support.hpp"
#include "ui/screen.hpp"

namespace kv::e2e {
namespace {

using namespace data;

// Checks one printed report against a string built by hand. The test adds two titles straight to
// the catalogue files, reading the heading and bold codes from the settings there, then has the
// program print to cat.txt and quit. The expected text is put together afterwards from the same
// values, control characters included.
class Reports : public CatalogueE2E {};

// Pads s with blanks on the right: P("CD", 10) gives CD and eight blanks. s must not be longer
// than width, since the subtraction is unsigned.
std::string P(const std::string& s, std::size_t width) {
  return s + std::string(width - s.size(), ' ');
}
std::string B(std::size_t n) {
  return std::string(n, ' ');
}

TEST_F(Reports, ByCategoryToAFileFromTheMainMenu) {
  ASSERT_TRUE(init());
  std::string heading, bold_on, bold_off;
  ASSERT_NO_FATAL_FAILURE(with_files([&](Catalogue& cat) {
    ASSERT_TRUE(cat.read_settings().ok());
    heading = cat.settings.HEADING.str();
    bold_on = cat.settings.BOLD_ON.str();
    bold_off = cat.settings.BOLD_OFF.str();
    int32_t number = 0;
    // Rock is added before Jazz, but the expected report starts with Jazz, so the order of adding
    // cannot pass for the order by category.
    for (const auto& [name, artist, category] :
         {std::tuple{"Abbey Road", "Beatles", "Rock"},
          std::tuple{"Kind of Blue", "Miles Davis", "Jazz"}}) {
      TitleRecord title;
      title.TITLE = name;
      title.TITLE_NO = ++number;
      title.ARTIST = artist;
      title.CATEGORY = category;
      title.MEDIA = "CD";
      title.NOISE_RED = "None";
      title.REF_NO = 'R' + std::to_string(number);
      const Status added = cat.titles.add(title);
      ASSERT_TRUE(added.ok()) << added.text();
    }
  }));
  start();
  ASSERT_NO_FATAL_FAILURE(print_by_category_to("cat.txt"));
  keys({"Escape"});
  ASSERT_TRUE(wait(" Quit "));
  ASSERT_TRUE(quit());

  const auto group = [&](const std::string& c, const std::string& a) {
    return "\n\r " + P(bold_on, 10) + "\rCategory:  " + P(c, 20) + "\r\n\r" + "\n\r " +
           P(bold_off, 10) + "\r  " + P(a, 30) + "\r\n\r";
  };
  // The eight blanks are the Length column: the titles above are stored without a length.
  const auto detail = [](const std::string& t, const std::string& ref) {
    return B(4) + P(t, 40) + " " + P("CD", 10) + " " + P("None", 5) + " " + B(8) + "  " +
           P(ref, 4) + "\r\n\r";
  };
  const std::string want =
      "\r" + B(14) + P(heading, 45) + "\n\r" + B(27) + "Report by Categories\n\r" + B(33) +
      ui::today() + "\n\n\n\r" + B(19) +
      "Title                       Media     NR    Length   Ref.\n\r" +
      "-------------------------------------------- ---------- ----- --------  ----\r\n\r" +
      group("Jazz", "Miles Davis") + detail("Kind of Blue", "R2") + "\r\r" +
      group("Rock", "Beatles") + detail("Abbey Road", "R1") + "\r\r" +
      "\n\rTotal Number of Titles:      2\r\n\r" + "\r" + std::string(51 - 12, '\n') + "\r\n\r\f\r";
  // Binary mode keeps each carriage return and line feed as written, which the comparison depends
  // on.
  std::ifstream in(dir / "cat.txt", std::ios::binary);
  const std::string got{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace kv::e2e
