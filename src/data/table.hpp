// A record file of the catalogue: one SQLite database file, used through the C API.
//
// This is the untyped core; File<R> (file.hpp) types it with a record layout. Every
// operation sets an error code and text (0 and "" on success); nothing throws.
//
// Sequence model. A key orders its entries by their folded key values and then by record
// number, so (key value, record number) names one entry exactly. The sequence keeps a
// position: next() reads the first entry after it, previous() the first before it.
//   set(key)               next reads the first entry, previous the last
//   set_at(key, v)         next reads the first entry >= v, previous the last <= v
//   set_at(key, v, n)      next and previous both read the entry (v, n) first if it exists
//   after reading entry E  next reads the entry after E, previous the one before E
//   skip(n)                moves n entries without reading; skip(-1) after a read makes
//                          next read the same entry again
// Past either end next/previous give 33 and leave the buffer alone. at_end() is true for
// an empty file or once the last entry of the sequence has been read; at_start() likewise
// for the first entry when reading backward.
//
// Writes. add(), put() and remove() are durable when they return. stream()/flush()
// bracket a run of writes into one transaction. A repeated value of a unique key gives
// 40 and writes nothing.
//
// Current record. get() by number or key reads without moving the sequence; get_entry()
// and next()/previous() move it. Any failed get leaves no current record (pointer 0);
// a failed next()/previous() keeps it. skip() does not change the current record. After
// put() the sequence goes on from where it was (the old key value); after remove() there
// is no current record and next() reads the entry after the removed one.
//
// Other codes: an operation on a file that is not open gives 33; a KeyId the layout
// does not have gives 38; opening inside a transaction gives 5 (SQLite attaches files
// only outside one); more than 10 files open at once give 4 (SQLite's limit of attached
// databases), as does running out of memory. A full disk gives 39, any other failure of
// the disk 31, a file without the right to use it 5.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "data/errors.hpp"
#include "data/layout.hpp"

namespace kv::data {

class Table {
 public:
  explicit Table(const Layout& layout);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const Layout& layout() const { return layout_; }

  // Opening. The file is Layout::path() in the current directory.
  void open();    // 2 not found, 5 access denied or held by another program,
                  // 36 not a record file of ours, 46 keys must be rebuilt
  void create();  // create empty (replacing nothing: 5 if it exists) and leave open;
                  // the file appears under its name only once it is complete
  // The name of the file the last open or create failed on: the layout's file name, or
  // "KORVEN.LCK" when the anchor file of the catalogue (or its folder) failed.
  std::string failed_file() const;
  // Whether the last open rolled back a change that a crash interrupted.
  bool rolled_back() const;
  void close();
  bool is_open() const;
  void build_keys();  // rebuild every key from the records

  // Reads: each fills row with the record read.
  void get(int32_t recno, Row& row);          // 35 when there is no such record; row untouched
  void get(KeyId key, Row& row);              // exact key value of row; none: 35
  void get_entry(KeyId key, int64_t n, Row& row);  // n-th entry (1 up); sequence goes on from it

  // Positioning.
  void set(KeyId key);
  void set_at(KeyId key, const Row& value);
  void set_at(KeyId key, const Row& value, int32_t recno);
  void set_record_order();  // next reads record-number order from the lowest
  void next(Row& row);
  void previous(Row& row);
  void skip(int n);
  bool at_end() const;
  bool at_start() const;

  int32_t pointer() const;              // record number last read or added; 0 = none
  int64_t key_pointer(KeyId key);       // position (1 up) of that record in the key's order
  int64_t records();                    // number of records

  // Writes.
  void add(const Row& row);   // pointer() becomes the new record's number
  void put(const Row& row);   // rewrite the current record; 33 without one
  void remove();              // delete the current record; 33 without one
  bool duplicate(KeyId key, const Row& row);  // another record holds row's value of key

  void stream();
  void flush();

  // A long run of adds: the keys not named in keep stop being kept up to date (their
  // indexes are dropped) until build_deferred_keys() builds them again, each in one
  // sorted pass, which is several times faster than keeping them key by key. Reads along
  // a deferred key are still right but scan the file. Use inside an AtomicUnit: a unit
  // rolled back brings the keys back as they were.
  void defer_keys(std::initializer_list<KeyId> keep);
  void build_deferred_keys();
  // Memory hints; they do nothing (every file keeps the page cache it opened with).
  void cache(KeyId key, double share);
  void release_cache();

  int error_code() const { return code_; }
  const std::string& error_text() const { return text_; }

  struct Impl;

 private:
  void fail(int code);
  const Layout& layout_;
  std::unique_ptr<Impl> impl_;
  int code_ = 0;
  std::string text_;
};

// The file the store keeps beside the record files in the catalogue directory: the anchor
// that makes a change to several files one unit ("KORVEN.LCK"); its journals are named
// after it ("KORVEN.LCK-journal").
const char* anchor_file();

// Makes the writes of several files one atomic unit: after a crash at any moment either
// all of them are on disk or none. Units nest; only the outermost commits. A unit that is
// destroyed without commit() is rolled back, and so is one in which any record operation
// failed (other than ending a sequence, finding no record or a duplicate key): commit()
// then reports that failure.
class AtomicUnit {
 public:
  AtomicUnit();
  ~AtomicUnit();
  AtomicUnit(const AtomicUnit&) = delete;
  AtomicUnit& operator=(const AtomicUnit&) = delete;
  bool commit();  // false (and rolled back) when the commit failed
  // Why the commit failed: the store's code and text (0 and "" after a good commit).
  int error_code() const { return code_; }
  std::string error_text() const;

 private:
  bool done_ = false;
  int code_ = 0;
  int level_ = 0;  // transaction level this unit opened; 0 when no file was open
};

}  // namespace kv::data
