// How a record layout is laid out in its SQLite database file, private to the store.
//
// A record file holds three things:
//   meta     (name TEXT PRIMARY KEY, value TEXT): format, file, fields, keys, fold rule,
//            key form
//   records  recno INTEGER PRIMARY KEY (the record number), one column per field named
//            after the field, and per key one column per component, K<key>_<part>,
//            holding the folded key value: text components as BLOB key_text(text,
//            width), numeric components as INTEGER
//   one index per key, named after the key, on its key columns (the record number is
//            the index's implicit last column)
// The file carries PRAGMA application_id = kApplicationId.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/layout.hpp"

namespace kv::data::detail {

inline constexpr int32_t kApplicationId = 0x4B565231;  // "KVR1"
inline constexpr const char* kFormat = "1";
// The folding rule of the keys with the Unicode version of its data: files keyed under
// another rule report 46 and are rebuilt.
std::string fold_rule();
// The stored form of key values (key_text), recorded beside the folding rule: files of
// another form report 46 and are rebuilt, which converts them. Files without it hold
// their text keys blank-padded to their full width.
inline constexpr const char* kKeyForm = "trimmed-units/v3";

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
std::string key_column(int key, int part);             // "K3_1" (quoted)
std::string index_name(const Layout& l, int key);      // "CAT_KEY" (quoted)

// Statement tails after "CREATE TABLE " / "CREATE INDEX ", as SQLite keeps them in
// sqlite_schema; run them as "CREATE TABLE <schema>." + tail.
std::string table_tail(const Layout& l);
std::string index_tail(const Layout& l, int key);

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
