// A record file bound to its global record buffer: the operations the procedures use.
//
// Reads fill the buffer; a failed read leaves it untouched. Writes take the buffer.
// See table.hpp for the sequence model and the error codes.
#pragma once

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "data/layout.hpp"
#include "data/table.hpp"
#include "data/text.hpp"

namespace kv::data {

namespace detail {

struct ToRow {
  Row& row;
  template <int N>
  void operator()(const Str<N>& s) {
    row.push_back(Value{0, s.str(), s.mark()});
  }
  template <class I>
    requires std::is_integral_v<I>
  void operator()(const I& i) {
    row.push_back(Value{static_cast<long long>(i), {}, Mark::Value});
  }
};

// Like ToRow, into a row of the right size whose strings keep their buffers.
struct ToRowInto {
  Row& row;
  std::size_t at = 0;
  template <int N>
  void operator()(const Str<N>& s) {
    Value& v = row[at++];
    v.num = 0;
    v.text.assign(s.str());
    v.mark = s.mark();
  }
  template <class I>
    requires std::is_integral_v<I>
  void operator()(const I& i) {
    Value& v = row[at++];
    v.num = static_cast<long long>(i);
    v.text.clear();
    v.mark = Mark::Value;
  }
};

struct FromRow {
  const Row& row;
  std::size_t at = 0;
  template <int N>
  void operator()(Str<N>& s) {
    s = row[at++].text;
  }
  template <class I>
    requires std::is_integral_v<I>
  void operator()(I& i) {
    i = static_cast<I>(row[at++].num);
  }
};

struct Clear {
  Fill fill;
  template <int N>
  void operator()(Str<N>& s) {
    if (fill == Fill::Lowest) {
      s.set_lowest();
    } else if (fill == Fill::Highest) {
      s.set_highest();
    } else {
      s = "";
    }
  }
  template <class I>
    requires std::is_integral_v<I>
  void operator()(I& i) {
    i = fill == Fill::Lowest    ? std::numeric_limits<I>::min()
        : fill == Fill::Highest ? std::numeric_limits<I>::max()
                                : I{0};
  }
};

}  // namespace detail

template <class R>
class File {
 public:
  explicit File(R& buffer) : buffer_(buffer), table_(R::layout()) {}

  R& buffer() { return buffer_; }
  const std::string& name() const { return table_.layout().file; }  // "KVTITLE"
  Table& table() { return table_; }

  void open() { (void)table_.open(); }
  void create() { (void)table_.create(); }
  void close() { (void)table_.close(); }
  bool is_open() const { return table_.is_open(); }
  void build_keys() { (void)table_.build_keys(); }

  void get(int32_t recno) { read([&](Row& r) { (void)table_.get(recno, r); }); }
  void get(KeyId key) {
    Row& r = row();
    (void)table_.get(key, r);
    if (table_.error_code() == 0) load(r);
  }
  void get_entry(KeyId key, int64_t n) {
    read([&](Row& r) { (void)table_.get_entry(key, n, r); });
  }

  void set(KeyId key) { (void)table_.set(key); }
  void set_at(KeyId key) { (void)table_.set_at(key, row()); }
  void set_at(KeyId key, int32_t recno) { (void)table_.set_at(key, row(), recno); }
  void set_record_order() { (void)table_.set_record_order(); }
  void next() { read([&](Row& r) { (void)table_.next(r); }); }
  void previous() { read([&](Row& r) { (void)table_.previous(r); }); }
  void skip(int n) { (void)table_.skip(n); }
  bool at_end() const { return table_.at_end(); }
  bool at_start() const { return table_.at_start(); }

  int32_t pointer() const { return table_.pointer(); }
  int64_t key_pointer(KeyId key) { return table_.key_pointer(key); }
  int64_t records() { return table_.records(); }

  void add() { (void)table_.add(row()); }
  void put() { (void)table_.put(row()); }
  void remove() { (void)table_.remove(); }
  bool duplicate(KeyId key) { return table_.duplicate(key, row()); }

  void clear(Fill fill = Fill::Blank) { buffer_.fields(detail::Clear{fill}); }

  void stream() { (void)table_.stream(); }
  void flush() { (void)table_.flush(); }
  void cache(KeyId key, double share) { table_.cache(key, share); }
  void release_cache() { table_.release_cache(); }

  int error_code() const { return table_.error_code(); }
  const std::string& error_text() const { return table_.error_text(); }

 private:
  // The buffer as a row, in a scratch row reused by every operation.
  Row& row() {
    scratch_.resize(table_.layout().columns.size());
    buffer_.fields(detail::ToRowInto{scratch_});
    return scratch_;
  }
  void load(const Row& r) { buffer_.fields(detail::FromRow{r}); }
  template <class F>
  void read(F&& f) {
    f(scratch_);  // reused between reads: no allocation per record read
    if (table_.error_code() == 0) load(scratch_);
  }

  R& buffer_;
  Table table_;
  Row scratch_;
};

}  // namespace kv::data
