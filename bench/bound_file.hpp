// A record file with one record of the caller's bound to it: reads fill the record, writes
// take it, as a loop over one record does. The store benchmarks time such loops: each call
// here is the one store call it names, plus a copy of the record.
#pragma once

#include <cstdint>
#include <string>

#include "data/file.hpp"

namespace kvbench {

template <class R>
class BoundFile {
 public:
  explicit BoundFile(R& rec) : rec_(rec) {}

  kv::data::Table& table() { return f_.table(); }
  void open() { f_.open(); }
  void create() { f_.create(); }
  void close() { f_.close(); }
  void build_keys() { f_.build_keys(); }
  void stream() { f_.stream(); }
  void flush() { note(f_.flush()); }

  void clear(kv::data::Fill fill = kv::data::Fill::Blank) { rec_ = kv::data::cleared<R>(fill); }
  void get(int32_t recno) { note(f_.get(recno, rec_)); }
  void get(kv::data::KeyId key) { note(f_.get(key, rec_)); }
  void set(kv::data::KeyId key) { f_.set(key); }
  void set_at(kv::data::KeyId key) { f_.set_at(key, rec_); }
  void set_at(kv::data::KeyId key, int32_t recno) { f_.set_at(key, rec_, recno); }
  void next() { note(f_.next(rec_)); }
  void previous() { note(f_.previous(rec_)); }
  bool at_end() const { return f_.at_end(); }
  int32_t pointer() const { return f_.pointer(); }
  void add() { note(f_.add(rec_)); }
  void put() { note(f_.put(rec_)); }
  void remove() { note(f_.remove()); }

  int error_code() const { return last_.code(); }
  const std::string& error_text() const { return last_.text(); }

 private:
  void note(kv::data::Status s) { last_ = std::move(s); }

  R& rec_;
  kv::data::File<R> f_;
  kv::data::Status last_;
};

}  // namespace kvbench
