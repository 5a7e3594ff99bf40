// The report page engine.
#include "engine/page.hpp"

#include <algorithm>

#include "base/columns.hpp"
#include "ui/screen.hpp"

namespace kv::engine {

Section& Section::blanks(int n) {
  template_.append(static_cast<std::size_t>(n), ' ');
  return *this;
}

Section& Section::bytes(std::string_view b) {
  template_.append(b);
  // Line feeds are counted as the template grows; what a field's value holds later does not change
  // the count.
  lines_ += static_cast<int>(std::count(b.begin(), b.end(), '\n'));
  return *this;
}

Section& Section::field(int width, std::function<std::string()> value) {
  // The offset is taken before the blanks are appended, so it marks the field's first column.
  fields_.push_back({template_.size(), width, std::move(value)});
  template_.append(static_cast<std::size_t>(width), ' ');
  return *this;
}

std::string Section::fill(bool for_screen) const {
  std::string out;
  out.reserve(template_.size() + 16);
  fill_into(out, for_screen);
  return out;
}

// Copies the fixed bytes between fields and skips the blanks reserved for each. After 3 fixed
// bytes, a field of width 4 has at = 3, and copying resumes at 7. This relies on fields_ being in
// template order, which field() keeps by appending.
void Section::fill_into(std::string& out, bool for_screen) const {
  std::size_t from = 0;
  for (const Field& f : fields_) {
    out.append(template_, from, f.at - from);
    const std::string value = for_screen ? ui::to_utf8(ui::screen_chars(f.value())) : f.value();
    base::append_columns(out, value, static_cast<std::size_t>(f.width));
    from = f.at + static_cast<std::size_t>(f.width);
  }
  out.append(template_, from);
}

Report::Report(PageLayout layout, std::unique_ptr<base::Output> out)
    : layout_(std::move(layout)), out_(std::move(out)) {}

Report::~Report() {
  close();
}

void Report::write(const std::string& bytes) {
  if (!out_ || failed()) return;
  pending_ += bytes;
  if (pending_.size() >= kBuffer) flush();
}

void Report::flush() {
  if (out_ && !failed() && !pending_.empty()) out_->write(pending_);
  // Cleared after a failure too, so undeliverable bytes do not pile up.
  pending_.clear();
}

void Report::chart(const base::Chart& c) {
  if (out_) out_->chart(c);
}

void Report::open() {
  line_ = 1;
  page_ = 0;
  page_header();
}

void Report::page_header() {
  // Page and line are set before the header is filled, so a header field reading page() or line()
  // gets the new page's values.
  ++page_;
  line_ = 1;
  write(layout_.header.fill(on_screen()));
  line_ = layout_.header.lines() + 1;
  body_ = 0;
}

void Report::page_footer() {
  // With a body of 51 and 40 lines printed, 11 line feeds follow; a body of 0 adds none.
  const int fill = std::max(0, layout_.body - body_);
  write('\r' + std::string(static_cast<std::size_t>(fill), '\n') + layout_.footer.fill(on_screen()));
  line_ += fill + layout_.footer.lines();
}

void Report::print(const Section& s) {
  const int n = s.lines();
  // An exact fit stays on the page: 49 + 2 of 51 prints, 50 + 2 breaks first.
  if (layout_.body > 0 && body_ + n > layout_.body) {
    page_footer();
    page_header();
  }
  // Filled straight into the buffer: a detail line a title, no string of its own.
  if (out_ && !failed()) {
    s.fill_into(pending_, on_screen());
    if (pending_.size() >= kBuffer) flush();
  }
  line_ += n;
  body_ += n;
}

bool Report::close() {
  if (closed_) return !failed();
  // Set before the footer is written, so the destructor's call after an explicit close() adds no
  // second footer.
  closed_ = true;
  page_footer();
  flush();
  if (out_) out_->close();
  return !failed();
}

bool Report::failed() const {
  return !out_ || !out_->error().empty();
}

std::string Report::error() const {
  return out_ ? out_->error() : std::string();
}

std::string grouped(long long n, int width) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string with;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one with 6 left
    // and one with 3 left.
    if (i > 0 && (digits.size() - i) % 3 == 0) with += ',';
    with += digits[i];
  }
  if (n < 0) with = "-" + with;
  const std::string plain = (n < 0 ? "-" : "") + digits;
  const auto w = static_cast<std::size_t>(width);
  // For 1234567, width 9 gives 1,234,567, width 8 the plain digits after one blank, and width 6
  // six asterisks.
  if (with.size() <= w) return std::string(w - with.size(), ' ') + with;
  if (plain.size() <= w) return std::string(w - plain.size(), ' ') + plain;
  return std::string(w, '*');
}

}  // namespace kv::engine
