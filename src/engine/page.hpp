// The report page engine: sections written byte for byte, counted in lines, with the
// page header, automatic page breaks and the page footer.
//
// A section is a byte template with fields at fixed places. Printing it fills each field
// with its value, exactly its width in columns (text left-aligned and blank-padded, cut
// when longer; every character counts one column and a wide character two, and one that
// would straddle the field's end is left out, base/columns.hpp), and writes the block
// unchanged, control bytes included. Its line count is the number of LF bytes in it.
//
// The page: open() prints the first page header. A section that would take the body past
// its length first prints the page footer and a new page header. The footer is one CR,
// as many LF bytes as the body lacks of its full length, then the footer section, so that
// every page has the same length. close() prints the last footer.
// page() counts page headers; line() is the next line of the page: 1 at open, the
// header's lines + 1 after a header, raised by every section's lines.
//
// The bytes go to the output through a buffer of kBuffer bytes, written when it is full,
// by flush() and by close(): a caller flushes before it waits for the user, so that what
// the user sees (a screen page) or a reader of the file finds is complete.
//
// Output failures: the first failed write is kept (failed(), error()); later writes are
// dropped, so a caller may stop at once or at the end and show the error. A failure
// shows once the buffer is written.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/output.hpp"

namespace kv::engine {

class Section {
 public:
  struct Field {
    std::size_t at;  // byte offset in the template
    int width;       // columns
    std::function<std::string()> value;
  };

  // Building a template: blanks, fixed bytes and fields, in order.
  Section& blanks(int n);
  Section& bytes(std::string_view b);
  Section& field(int width, std::function<std::string()> value);

  // The block with its fields filled. For the screen, each character of a value that
  // the screen cannot show (a control character, a byte that is not UTF-8, a zero-width
  // or bidirectional mark) becomes the placeholder, one cell each, so that stored text
  // neither acts on the screen nor shifts the columns after it.
  std::string fill(bool for_screen = false) const;
  // The same, appended to out.
  void fill_into(std::string& out, bool for_screen = false) const;
  int lines() const { return lines_; }

 private:
  std::string template_;
  std::vector<Field> fields_;
  int lines_ = 0;  // the line feeds of the template
};

struct PageLayout {
  Section header;
  Section footer;
  int body = 51;  // lines per page after the header; 0: no page length (labels)
};

class Report {
 public:
  static constexpr std::size_t kBuffer = 64 * 1024;

  Report(PageLayout layout, std::unique_ptr<base::Output> out);
  ~Report();

  void open();                   // the first page header
  void print(const Section& s);  // with a page break first when it does not fit
  void page_header();            // a new page without a footer (a new screen page)
  void flush();                  // writes what the buffer holds
  // A chart of figures printed as text too, for an output that draws (base/output.hpp).
  void chart(const base::Chart& c);
  bool close();                  // the last footer; false when the output failed

  bool failed() const;
  std::string error() const;

  int page() const { return page_; }
  int line() const { return line_; }

 private:
  void write(const std::string& bytes);
  bool on_screen() const { return out_ && out_->on_screen(); }
  void page_footer();

  PageLayout layout_;
  std::unique_ptr<base::Output> out_;
  std::string pending_;  // bytes not yet written
  int body_ = 0;  // lines printed below the header on this page
  int page_ = 0;
  int line_ = 1;
  bool closed_ = false;
};

// n right-aligned in width columns with thousands separated by commas; without the commas
// when they do not fit, and as width asterisks when the digits alone do not fit.
std::string grouped(long long n, int width);

}  // namespace kv::engine
