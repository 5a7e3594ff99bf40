// A record file of the catalogue: one SQLite database file, used through the C API.
//
// This is the untyped core; File<R> (file.hpp) types it with a record layout. A Table is a
// file of one Store (store.hpp): the catalogue directory it is in, whose connection and
// transactions it shares with the store's other files. Every operation that can fail
// returns a Status (0 and "" on success); nothing throws. Each also keeps that status as
// error_code() and error_text(), for the callers that still look there afterwards.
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
#include <vector>

#include "data/errors.hpp"
#include "data/groups.hpp"
#include "data/layout.hpp"
#include "data/status.hpp"
#include "data/store.hpp"

namespace kv::data {

namespace detail {
class Connection;
struct TableAccess;  // the store's own code beside the record files (search.cpp)
}

class Table {
 public:
  // A record file of `store`, which outlives the Table.
  Table(const Layout& layout, Store& store);
  // A record file of the current directory's store: kept until callers pass their store.
  explicit Table(const Layout& layout);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const Layout& layout() const { return layout_; }
  Store& store() const { return store_; }

  // Opening. The file is Layout::path() in the store's directory.
  Status open();    // 2 not found, 5 access denied or held by another program (or by
                    // another store of this process), 36 not a record file of ours,
                    // 46 keys must be rebuilt
  Status create();  // create empty (replacing nothing: 5 if it exists) and leave open;
                    // the file appears under its name only once it is complete
  // The name of the file the last open or create failed on: the layout's file name, or
  // "KORVEN.LCK" when the anchor file of the catalogue (or its folder) failed.
  std::string failed_file() const;
  // Whether the last open rolled back a change that a crash interrupted.
  bool rolled_back() const;
  // Whether the last open read the first and last entries of every key against their
  // records: not when the file was as the program last closed it cleanly (CleanClose).
  bool key_ends_read() const;
  // Ends a stream() still open (what its commit reports) and closes the file.
  Status close();
  bool is_open() const;
  Status build_keys();  // rebuild every key from the records

  // Reads: each fills row with the record read.
  Status get(int32_t recno, Row& row);  // 35 when there is no such record; row untouched
  Status get(KeyId key, Row& row);      // exact key value of row; none: 35
  Status get_entry(KeyId key, int64_t n, Row& row);  // n-th entry (1 up); sequence goes on from it

  // Positioning: 33 when the file is not open, 38 for a key its layout does not have.
  Status set(KeyId key);
  Status set_at(KeyId key, const Row& value);
  Status set_at(KeyId key, const Row& value, int32_t recno);
  Status set_record_order();  // next reads record-number order from the lowest
  // The next() and previous() that follow read only these fields (indexes into the
  // layout's columns) and the sequence's key fields; the others come back blank (zero).
  // A walk that shows a few fields of many records reads no more than it shows. Any
  // positioning above (and get_entry) goes back to reading every field.
  Status read_only(const std::vector<int>& fields);
  Status next(Row& row);      // 33 past the end
  Status previous(Row& row);  // 33 past the start
  Status skip(int n);
  bool at_end() const;
  bool at_start() const;

  int32_t pointer() const;  // record number last read or added; 0 = none
  // The position (1 up) of the current record in the key's order; 33 without one.
  Status key_pointer(KeyId key, int64_t& position);
  Status records(int64_t& count);  // number of records
  // The same, the status only in error_code(): kept until callers take the status.
  int64_t key_pointer(KeyId key);
  int64_t records();

  // Figures (data/groups.hpp). key_groups: the groups of the distinct values of the
  // key's first component holding at least min_count records, in key order, each found
  // by one seek along the key's index and counted there (no record is read). tally: one
  // pass over the records, each of `by` grouping them, summing the measure of field
  // `measured` per group; total is the sum over every record.
  Status key_groups(KeyId key, int64_t min_count, std::vector<Group>& out);
  Status tally(std::vector<Tally>& by, int measured, Measure m, int64_t& total);
  // sum_of: the measure of field `measured` summed over the records whose value of the
  // key's first component is value's, in SQL (each value converted as measured() does,
  // never the stored values added up): sum in seconds, counted the records with a
  // measure (a stored value other than 0). Only the records of that value are read.
  Status sum_of(KeyId key, const Row& value, int measured, Measure m, int64_t& sum,
                int64_t& counted);

  // Writes.
  Status add(const Row& row);  // pointer() becomes the new record's number
  Status put(const Row& row);  // rewrite the current record; 33 without one
  Status remove();             // delete the current record; 33 without one
  // Whether another record holds row's value of key.
  Status duplicate(KeyId key, const Row& row, bool& found);
  // The same, the status only in error_code(): kept until callers take the status.
  bool duplicate(KeyId key, const Row& row);

  Status stream();
  Status flush();

  // A long run of adds: the keys not named in keep stop being kept up to date (their
  // indexes are dropped) until build_deferred_keys() builds them again, each in one
  // sorted pass, which is several times faster than keeping them key by key. Reads along
  // a deferred key are still right but scan the file. Use inside an AtomicUnit: a unit
  // rolled back brings the keys back as they were.
  Status defer_keys(std::initializer_list<KeyId> keep);
  Status build_deferred_keys();
  // Memory hints; they do nothing (every file keeps the page cache it opened with) and
  // cannot fail.
  void cache(KeyId key, double share);
  void release_cache();

  // The status of the last operation, as code and text: kept until the callers above the
  // store take the status each call returns.
  int error_code() const { return code_; }
  const std::string& error_text() const { return text_; }

  struct Impl;

 private:
  friend struct detail::TableAccess;
  Status fail(int code);
  const Layout& layout_;
  Store& store_;
  std::unique_ptr<Impl> impl_;
  int code_ = 0;
  std::string text_;
};

// The file the store keeps beside the record files in the catalogue directory: the anchor
// that makes a change to several files one unit ("KORVEN.LCK"); its journals are named
// after it ("KORVEN.LCK-journal").
const char* anchor_file();

// Makes the writes of several files of one store an atomic unit: after a crash at any
// moment either all of them are on disk or none. Units of a store nest; only the
// outermost commits. A unit that is destroyed without commit() is rolled back, and so is
// one in which any record operation of the store failed (other than ending a sequence,
// finding no record or a duplicate key): commit() then reports that failure. The files of
// other stores are no part of it. A unit made while no file of its store is open has
// nothing to make atomic and commits at once.
class AtomicUnit {
 public:
  explicit AtomicUnit(Store& store);  // the store outlives the unit
  // A unit of the current directory's store: kept until callers pass their store.
  AtomicUnit();
  ~AtomicUnit();
  AtomicUnit(const AtomicUnit&) = delete;
  AtomicUnit& operator=(const AtomicUnit&) = delete;
  Status commit();  // not ok (and rolled back) when the commit failed; again the same later
  // The status of commit() as code and text (0 and "" after a good commit): kept until
  // the callers above the store take the status commit() returns.
  int error_code() const { return code_; }
  std::string error_text() const;

 private:
  bool done_ = false;
  int code_ = 0;
  detail::Connection* conn_ = nullptr;  // the store's, while the unit is open
};

}  // namespace kv::data
