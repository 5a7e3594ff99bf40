// A typed record file: the store's operations on records of one layout, passed as values.
// See table.hpp for the sequence model and the error codes.
#pragma once

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "data/layout.hpp"
#include "data/status.hpp"
#include "data/store.hpp"
#include "data/table.hpp"
#include "data/text.hpp"

namespace kv::data {

namespace detail {

// Appends one Value per field as fields() visits them, so in a row that starts empty a value's
// position is its column index.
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
  // Must already hold a Value for each field: the writes go by index, with no bounds check.
  Row& row;
  std::size_t at = 0;
  template <int N>
  void operator()(const Str<N>& s) {
    Value& v = row[at++];
    v.num = 0;
    v.text.assign(s.str());
    // A lowest or highest fill travels here: search_key_part goes by the mark before it looks at
    // the text.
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

// The way back: values are taken by position, so the row must be in fields() order and at least as
// long. Marks are not looked at.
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
    // Narrows to the field's type without a check: 300 read into a uint8_t becomes 44.
    i = static_cast<I>(row[at++].num);
  }
};

// The index of the field of r at address `field` among r's fields (-1: none).
struct FieldAt {
  const void* field;
  int at = 0;
  int found = -1;
  template <class F>
  void operator()(F& f) {
    if (static_cast<const void*>(&f) == field) found = at;
    ++at;
  }
};
template <class R>
int field_index(R& r, const void* field) {
  FieldAt v{field};
  r.fields(v);
  return v.found;
}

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
    // An unsigned field's lowest value is 0, the same as blank; a Decimal field such as COUNTER is
    // an int32_t, so its highest is 2147483647, beyond the 99999 that stored_value allows.
    i = fill == Fill::Lowest    ? std::numeric_limits<I>::min()
        : fill == Fill::Highest ? std::numeric_limits<I>::max()
                                : I{0};
  }
};

}  // namespace detail

// A record with every field cleared: blank (zero), or filled with the lowest or highest
// value a key compares (a start or end position for set_at()).
template <class R>
R cleared(Fill fill = Fill::Blank) {
  R r;
  r.fields(detail::Clear{fill});
  return r;
}

// A record file of one layout. It holds no record of its own: reads fill the record the
// caller passes (a failed read leaves it untouched), writes take the caller's record.
template <class R>
class File {
 public:
  using Record = R;

  explicit File(Store& store) : table_(R::layout(), store) {}
  // A file of the current directory's default store (the store's own tests use it).
  File() : table_(R::layout()) {}

  const std::string& name() const { return table_.layout().file; }  // "KVTITLE"
  Table& table() { return table_; }
  const Table& table() const { return table_; }

  Status open() { return table_.open(); }
  Status create() { return table_.create(); }
  Status close() { return table_.close(); }
  bool is_open() const { return table_.is_open(); }
  Status build_keys() { return table_.build_keys(); }

  // Reads. Each returns the store's status; the record is filled only on success.
  Status get(int32_t recno, R& out) { return read(out, [&](Row& r) { return table_.get(recno, r); }); }
  // The record whose value of key is rec's: rec is both the probe and the result.
  Status get(KeyId key, R& rec) {
    Row& r = row(rec);
    const Status s = table_.get(key, r);
    if (s.ok()) load(r, rec);
    return s;
  }
  Status get_entry(KeyId key, int64_t n, R& out) {
    return read(out, [&](Row& r) { return table_.get_entry(key, n, r); });
  }

  // Positioning (see table.hpp for the sequence model). A position fails only on a file
  // that is not open or a key it has not; the next read then says so.
  void set(KeyId key) { (void)table_.set(key); }
  void set_at(KeyId key, const R& value) { (void)table_.set_at(key, row(value)); }
  void set_at(KeyId key, const R& value, int32_t recno) {
    (void)table_.set_at(key, row(value), recno);
  }
  void set_record_order() { (void)table_.set_record_order(); }
  // The walk that follows reads only these fields of R and the key's (table.hpp):
  // titles.read_only(&TitleRecord::TITLE, &TitleRecord::MEDIA).
  template <class... M>
  Status read_only(M R::*... fields) {
    R probe;
    std::vector<int> at;
    (at.push_back(detail::field_index(probe, &(probe.*fields))), ...);
    return table_.read_only(at);
  }
  Status next(R& out) { return read(out, [&](Row& r) { return table_.next(r); }); }
  Status previous(R& out) { return read(out, [&](Row& r) { return table_.previous(r); }); }
  void skip(int n) { (void)table_.skip(n); }
  bool at_end() const { return table_.at_end(); }
  bool at_start() const { return table_.at_start(); }

  int32_t pointer() const { return table_.pointer(); }
  int64_t key_pointer(KeyId key) { return table_.key_pointer(key); }
  int64_t records() { return table_.records(); }

  // Writes, durable when they return.
  Status add(const R& rec) { return table_.add(row(rec)); }  // pointer() is the new record's
  Status put(const R& rec) { return table_.put(row(rec)); }  // rewrites the current record
  Status put(int32_t recno, const R& rec) {                  // rewrites record recno
    if (Status s = make_current(recno); !s.ok()) return s;
    return put(rec);
  }
  Status remove() { return table_.remove(); }  // deletes the current record
  Status remove(int32_t recno) {
    if (Status s = make_current(recno); !s.ok()) return s;
    return remove();
  }
  // Whether a record other than number recno (any record, for 0) holds rec's value of key.
  bool duplicate(KeyId key, const R& rec, int32_t recno) {
    if (recno == 0) {
      (void)table_.get(0, probe_);  // no current record: every record counts
    } else if (!make_current(recno).ok()) {
      return false;
    }
    bool found = false;
    return table_.duplicate(key, row(rec), found).ok() && found;
  }

  // Figures (table.hpp): the measure of a numeric field summed over the records whose
  // value of the key's first component is value's.
  template <class F>
  Status sum_of(KeyId key, const R& value, F R::*field, Measure m, int64_t& sum,
                int64_t& counted) {
    R probe;
    const int at = detail::field_index(probe, &(probe.*field));
    return table_.sum_of(key, row(value), at, m, sum, counted);
  }

  Status stream() { return table_.stream(); }
  Status flush() { return table_.flush(); }
  void cache(KeyId key, double share) { table_.cache(key, share); }
  void release_cache() { table_.release_cache(); }

  // The status of the last operation (of a creation or opening, say).
  Status status() const { return Status(table_.error_code()); }

 private:
  // rec as a row, in a scratch row reused by every operation. The visit only reads rec.
  Row& row(const R& rec) {
    scratch_.resize(table_.layout().columns.size());
    const_cast<R&>(rec).fields(detail::ToRowInto{scratch_});
    return scratch_;
  }
  static void load(const Row& r, R& out) { out.fields(detail::FromRow{r}); }
  template <class F>
  Status read(R& out, F&& f) {
    const Status s = f(scratch_);  // reused between reads: no allocation per record read
    if (s.ok()) load(scratch_, out);
    return s;
  }
  // Makes recno the current record, as a write of it needs.
  Status make_current(int32_t recno) {
    if (table_.pointer() == recno && recno != 0) return Status();
    return table_.get(recno, probe_);
  }

  Table table_;
  Row scratch_;
  Row probe_;
};

}  // namespace kv::data
