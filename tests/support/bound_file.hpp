// A record file with one record of the caller's bound to it: reads fill the record, writes
// take it, as a loop over one record does. The store's tests walk sequences this way and its
// benchmarks time such loops: each call here is the one store call it names, plus a copy of
// the record.
#pragma once

#include <cstdint>
#include <string>

#include "data/file.hpp"

namespace kv::test {

template <class R>
class BoundFile {
 public:
  explicit BoundFile(R& rec) : rec_(rec) {}

  kv::data::Table& table() { return f_.table(); }
  void open() { note(f_.open()); }
  void create() { note(f_.create()); }
  void close() { note(f_.close()); }
  bool is_open() const { return f_.is_open(); }
  void build_keys() { note(f_.build_keys()); }
  void stream() { note(f_.stream()); }
  void flush() { note(f_.flush()); }

  void clear(kv::data::Fill fill = kv::data::Fill::Blank) { rec_ = kv::data::cleared<R>(fill); }
  void get(int32_t recno) { note(f_.get(recno, rec_)); }
  void get(kv::data::KeyId key) { note(f_.get(key, rec_)); }
  void get_entry(kv::data::KeyId key, int64_t n) { note(f_.get_entry(key, n, rec_)); }
  void set(kv::data::KeyId key) { f_.set(key); }
  void set_at(kv::data::KeyId key) { f_.set_at(key, rec_); }
  void set_at(kv::data::KeyId key, int32_t recno) { f_.set_at(key, rec_, recno); }
  void next() { note(f_.next(rec_)); }
  void previous() { note(f_.previous(rec_)); }
  void set_record_order() { f_.set_record_order(); }
  void skip(int n) { f_.skip(n); }
  bool at_end() const { return f_.at_end(); }
  bool at_start() const { return f_.at_start(); }
  int32_t pointer() const { return f_.pointer(); }
  int64_t key_pointer(kv::data::KeyId key) { return f_.key_pointer(key); }
  int64_t records() { return f_.records(); }
  void add() { note(f_.add(rec_)); }
  void put() { note(f_.put(rec_)); }
  void remove() { note(f_.remove()); }
  // Another record than the current one holds the record's value of key.
  bool duplicate(kv::data::KeyId key) { return f_.duplicate(key, rec_, f_.pointer()); }
  void cache(kv::data::KeyId key, double share) { f_.cache(key, share); }
  void release_cache() { f_.release_cache(); }

  // The status of the last operation, whichever it was.
  int error_code() const { return f_.table().error_code(); }
  const std::string& error_text() const { return f_.table().error_text(); }

 private:
  static void note(const kv::data::Status&) {}  // kept in the table: error_code()

  R& rec_;
  kv::data::File<R> f_;
};

}  // namespace kv::test
