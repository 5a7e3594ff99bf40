// The page engine on its own: a page of three body lines, sections of one and two lines.
#include "engine/page.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/print_output.hpp"
#include "support/stop.hpp"

namespace kv::engine {
namespace {

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/korven-page-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A report whose header is "H<page>\n" (the report's own page count) and whose footer
  // is "F\f".
  std::unique_ptr<Report> open_report() {
    PageLayout p;
    p.body = 3;
    p.header.bytes("H").field(1, [this] { return std::to_string(report_->page()); }).bytes("\n");
    p.footer.bytes("F\f");
    std::string error;
    data::Catalogue cat(dir_.string());
    auto out = open_print_output(cat, path(), {}, error);
    if (out == nullptr)
      ::kv::test::stop_test(__FILE__, __LINE__, path() + " does not open: " + error);
    auto r = std::make_unique<Report>(std::move(p), std::move(out));
    report_ = r.get();
    return r;
  }
  std::string path() const { return (dir_ / "page.txt").string(); }
  std::string content() const {
    std::ifstream in(path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path dir_;
  Report* report_ = nullptr;  // the report whose header is printed
};

Section text(const std::string& s) {
  Section out;
  out.bytes(s);
  return out;
}

TEST_F(PageTest, SectionsBreakThePageWhenTheyDoNotFitAndFootersFillTheBody) {
  const Section one = text("a\n");
  const Section two = text("b\nc\n");
  {
    const std::unique_ptr<Report> report = open_report();
    Report& r = *report;
    EXPECT_EQ(r.page(), 0);
    EXPECT_EQ(r.line(), 1);
    r.open();
    EXPECT_EQ(r.page(), 1);
    EXPECT_EQ(r.line(), 2);
    r.print(one);
    r.print(two);  // lands exactly on the body length: no break yet
    EXPECT_EQ(r.line(), 5);
    r.print(one);  // does not fit: footer (nothing to fill), header of page 2
    EXPECT_EQ(r.page(), 2);
    EXPECT_EQ(r.line(), 3);
    r.print(text("\r"));  // no lines: never breaks
    EXPECT_EQ(r.line(), 3);
    EXPECT_TRUE(r.close());
  }
  // Page 2 holds one line: the last footer fills two.
  EXPECT_EQ(content(), "H1\na\nb\nc\n\rF\fH2\na\n\r\r\n\nF\f");
}

TEST_F(PageTest, FieldsAreExactlyTheirWidthInCharacters) {
  struct Case {
    const char* value;
    const char* want;
  };
  const Case cases[] = {
      {"", "[    ]"},       {"ab", "[ab  ]"},    {"abcd", "[abcd]"},
      {"abcdef", "[abcd]"}, {"Björk", "[Björ]"},
  };
  for (const auto& c : cases) {
    Section s;
    const std::string v = c.value;
    s.bytes("[").field(4, [v] { return v; }).bytes("]");
    EXPECT_EQ(s.fill(), c.want) << c.value;
    EXPECT_EQ(s.lines(), 0);
  }
}

TEST(GroupedTest, RightAlignedWithThousandsSeparatedOrAsMuchAsFits) {
  struct Case {
    long long n;
    int width;
    const char* want;
  };
  const Case cases[] = {
      {0, 5, "    0"},         {999, 5, "  999"},        {1000, 5, "1,000"},
      {12345, 5, "12345"},     {100000, 5, "*****"},     {123456, 7, "123,456"},
      {1234567, 7, "1234567"}, {12345678, 7, "*******"},
  };
  for (const auto& c : cases) EXPECT_EQ(grouped(c.n, c.width), c.want) << c.n;
}

}  // namespace
}  // namespace kv::engine
