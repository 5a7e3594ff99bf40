// The full-text index of the catalogue, private to the store.
//
// The index is an FTS5 table kv_search inside KVTITLE.DAT, contentless (it keeps the
// words, not a copy of the text), with columns
//   title artist category medium comment song author label catno barcode tag other
// and a tokenizer of our own ("korven", base::each_search_word), so that it folds as the
// keys fold. It keeps the beginnings of one and two characters of every word as well
// (FTS5 prefix indexes), so that a word being typed, one letter long, is found as fast
// as a whole one. It holds one row per searched record: a title (KVTITLE), a song (KVCUT), a
// song's details (KVCUTDET) and a title's details (KVDETAIL). The row's number names the
// title it belongs to: title number * 1024 plus 0 for the title, 1 + song number for a
// song, 257 + song number for its details and 513 for the title's details; so
// rowid >> 10 is the title number.
//
// It is kept by TEMP triggers on the connection, one set per searched file: every write
// that changes a record of these files, whoever makes it (a form, a rename carried to the
// titles, an import, a copy), changes the index in the same statement, so in the same
// transaction, and a crash can never leave one without the other. A trigger does not name
// the FTS table (SQLite refuses a virtual table in a trigger under trusted_schema=OFF,
// which the store keeps): it calls kv_search_write(op, rowid, columns...), a function of
// the connection that writes the index through a kept statement. The triggers are made
// when a searched file opens while KVTITLE is open (KVTITLE's opening makes them for every
// searched file already open) and dropped before a searched file closes.
//
// KVTITLE.DAT records the folding rule and the word rule the index was made under, an id
// drawn when it was made and which files it holds (search_index.cpp tells how). A file
// opened that the index does not hold is indexed as it opens (so a catalogue without an
// index gets one); an index made under another rule is made again; a rebuild of the keys
// of a searched file makes it again too. Those are the only times opening writes.
//
// The programs open KVTITLE before the other files (Catalogue::tables()); a searched
// file written while KVTITLE is not open would leave the index behind it.
#pragma once

#include <sqlite3.h>

#include <string>

#include "data/table.hpp"

namespace kv::data::detail {

inline constexpr const char* kSearchTable = "kv_search";
inline constexpr const char* kSearchTokenizer = "korven";
inline constexpr int kSearchShift = 10;  // rowid >> 10 is the title number
// The version of the word rule, raised whenever base::each_search_word() or the index's
// own options change.
inline constexpr const char* kSearchWords = "words/2";

class Connection;
// Registers the tokenizer and kv_search_write() on a connection: an SQLite result code.
int register_search(Connection& conn);

// After a file of the store opened (its keys sound): indexes it and makes its triggers as
// described above. A store error code.
int search_opened(Table::Impl& t);
// Before a file closes: drops the triggers that it (or, for KVTITLE, the index) carries.
void search_closing(Table::Impl& t);
// After the keys of a file were rebuilt: the index is made again. A store error code.
int search_rebuilt(Table::Impl& t);

// A statement of a query over the index, prepared on first use and kept until KVTITLE
// closes (a few, the latest): nullptr with rc on failure.
sqlite3_stmt* search_statement(Table::Impl& titles, const std::string& sql, int& rc);

// The open KVTITLE of t's store that holds the index, or nullptr.
Table::Impl* search_titles(const Table::Impl& t);

}  // namespace kv::data::detail
