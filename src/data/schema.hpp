// How a record layout is laid out in its SQLite database file, private to the store.
//
// A record file holds three things:
//   meta     (name TEXT PRIMARY KEY, value TEXT): format, file, fields, keys, fold rule,
//            key form
//   records  recno INTEGER PRIMARY KEY (the record number), one column per field named
//            after the field; nothing else: key values are not kept in the row
//   one index per key, named after the key, on one expression per component: a text
//            component as kv_key(<field>), the SQL function that returns key_text() of
//            the field as a BLOB, a numeric one as the field's column itself (the
//            record number is the index's implicit last column)
// The file carries PRAGMA application_id = kApplicationId.
//
// kv_key() is registered on the store's connection (register_key_function). SQLite
// writes the index entries through it, so only a connection that has it can change
// the records: the sqlite3 shell can read the files, but not write their records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "data/layout.hpp"

namespace kv::data::detail {

inline constexpr int32_t kApplicationId = 0x4B565231;  // "KVR1"
inline constexpr const char* kFormat = "1";
// The folding rule of the keys with the Unicode version of its data: files keyed under
// another rule report 46 and are rebuilt.
std::string fold_rule();
// The stored form of key values, recorded beside the folding rule: files of another form
// report 46 and are rebuilt, which converts them. Files without it hold their text keys
// blank-padded to their full width; "trimmed-units/v3" in key columns of the row, beside
// the fields; this form only in the indexes, on kv_key() of the fields.
inline constexpr const char* kKeyForm = "indexed-units/v4";

// The SQL function of the key indexes: kv_key(text) is key_text(text) as a BLOB,
// deterministic and innocuous (usable in a schema under trusted_schema=OFF).
inline constexpr const char* kKeyFunction = "kv_key";
// Registers kv_key() on a connection: an SQLite result code.
int register_key_function(sqlite3* db);

// A text component's key value: the folded text (base::fold) without its trailing
// blanks, ending in one byte. It is not cut at the width: folding may lengthen a text (ß
// folds to ss), and a value cut there would make texts that differ at their end equal
// keys. It sorts byte by byte (and shorter first) as the folded text followed by blanks
// does, characters below the blank included: such a byte, with the blanks before it, is
// written as 0x01, their count in two bytes and the byte; the end is 0x02, which sorts
// above those and below the blank. So "AB\x01" sorts before "AB" and "AB" before "AB!",
// as "AB\x01 ", "AB   " and "AB!  " do. Text without such bytes is stored as it is,
// plus the end byte.
std::string key_text(std::string_view text, int width);

// One component of a key value, as stored or searched.
struct KeyPart {
  bool text = false;
  std::string blob;   // text components
  long long num = 0;  // numeric components
};
using KeyVals = std::vector<KeyPart>;

bool is_text(Kind k);

std::string field_column(const Layout& l, int field);  // "TITLE" (quoted)
// The expression of component `part` of key `key`, as its index has it:
// kv_key("CATEGORY") for text, "TITLE_NO" for numbers.
std::string key_expr(const Layout& l, int key, int part);
std::string index_name(const Layout& l, int key);  // "CAT_KEY" (quoted)

// Statement tails after "CREATE TABLE " / "CREATE INDEX ", as SQLite keeps them in
// sqlite_schema; run them as "CREATE TABLE <schema>." + tail.
std::string table_tail(const Layout& l);
std::string index_tail(const Layout& l, int key);

// The statement that samples the ends of every key of the file attached as `schema`:
// rows (key index, record number, the entry's key components, NULL past a key's last)
// of the first and the last `n` entries in index order of each key, read from each
// index alone, key by key, first entries before last. The components are the values
// stored in the index (the ordering expressions, read from the index entry), not ones
// computed again from the row: the open check compares them with the record's key.
std::string key_sample_sql(const Layout& l, const std::string& schema, int n);

// Meta values describing the layout.
std::string fields_text(const Layout& l);
std::string keys_text(const Layout& l);

// A field value as stored: text cut to its width without trailing blanks, numbers
// brought into the range of their kind.
Value stored_value(const Column& c, const Value& v);
// The key value of a stored record (row already stored_value()s).
KeyPart stored_key_part(const Column& c, const Value& v);
// The key value searched for, honouring the lowest/highest marks of text fields.
KeyPart search_key_part(const Column& c, const Value& v);

KeyVals key_of(const Layout& l, int key, const Row& row, bool search);

}  // namespace kv::data::detail
