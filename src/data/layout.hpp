// Describes a record file to the store: its name, its fields in order and its keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/text.hpp"

namespace kv::data {

enum class Kind {
  Text,     // STRING(n)
  Byte,     // unsigned 8-bit
  Short,    // signed 16-bit
  Long,     // signed 32-bit
  Decimal,  // DECIMAL(5,0): -99999 to 99999
  Memo,     // MEMO(n): free text of up to n characters
};

struct Column {
  std::string name;  // "TITLE"
  Kind kind;
  int width;  // characters for Text and Memo, 0 otherwise
};

struct KeyDef {
  std::string name;        // "TITLE_KEY"
  std::vector<int> parts;  // column indexes, in order
  bool unique;
};

struct Layout {
  std::string file;    // "KVTITLE": the name the program shows
  std::string prefix;  // "TIT"
  std::vector<Column> columns;
  std::vector<KeyDef> keys;
  std::string path() const { return file + ".DAT"; }  // name on disk
};

// Names a key of a record file: TitleRecord::TITLE_KEY and the like.
struct KeyId {
  int index;
};

// One field value moving between a record and the store.
struct Value {
  long long num = 0;
  std::string text;
  Mark mark = Mark::Value;  // for Text: lowest or highest fill
};
using Row = std::vector<Value>;

// How a buffer is cleared.
enum class Fill { Blank, Lowest, Highest };

}  // namespace kv::data
