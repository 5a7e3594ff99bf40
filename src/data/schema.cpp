/*
 * Derives from a Layout the SQL text of its table, indexes and key samples, and turns field values
 * into the form they are stored and compared in. Text keys pass through key_text on both sides:
 * SQLite reaches it through the registered function, the key builders here call it directly, so
 * both yield the same bytes. A connection needs register_key_function before it runs SQL that
 * contains a text key.
 */
#include "data/schema.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "base/fold.hpp"
#include "data/text.hpp"

namespace kv::data::detail {

namespace {

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Text:
      return "STRING";
    case Kind::Byte:
      return "BYTE";
    case Kind::Short:
      return "SHORT";
    case Kind::Long:
      return "LONG";
    case Kind::Decimal:
      return "DECIMAL";
    case Kind::Memo:
      return "MEMO";
  }
  return "?";
}

std::string quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

}  // namespace

std::string fold_rule() { return base::fold_rule(); }

// Builds bytes whose plain comparison orders folded texts as if padded with blanks. A control byte
// is below a blank, so it must also sort below the end of a shorter text: "12" becomes 31 32 02,
// while "12" followed by byte 05 becomes 31 32 01 00 00 05 02 and comes first.
std::string key_text(std::string_view text, int /*width*/) {
  const std::string folded = base::fold(text);
  const std::string_view v = trim_right(folded);
  std::string out;
  out.reserve(v.size() + 1);
  for (std::size_t i = 0; i < v.size();) {
    // A run of blanks and the byte after it (there is one: no trailing blanks).
    std::size_t run = 0;
    while (v[i + run] == ' ') ++run;
    const auto b = static_cast<unsigned char>(v[i + run]);
    if (b < 0x20) {
      // The count in two bytes, high first: folding may turn one character into several
      // blanks, so a run may pass 255.
      const std::size_t n = std::min<std::size_t>(run, 0xFFFF);
      // The marker 01 sorts below the end byte 02, and the count puts a longer run later: 300
      // blanks give 01 2C.
      out += '\x01';
      out += static_cast<char>(n >> 8);
      out += static_cast<char>(n & 0xFF);
      out += static_cast<char>(b);
    } else {
      out.append(run, ' ');
      out += static_cast<char>(b);
    }
    i += run + 1;
  }
  // Lower than a blank or any printable byte, so a prefix sorts before the longer text; an empty
  // text is this byte alone.
  out += '\x02';
  return out;
}

bool is_text(Kind k) {
  return k == Kind::Text || k == Kind::Memo;
}

std::string field_column(const Layout& l, int field) {
  return quoted(l.columns[static_cast<std::size_t>(field)].name);
}

// SQLite uses an index on an expression only where the query repeats that expression, so both must
// be built here.
std::string key_expr(const Layout& l, int key, int part) {
  const int f = l.keys[static_cast<std::size_t>(key)].parts[static_cast<std::size_t>(part)];
  const std::string col = field_column(l, f);
  return is_text(l.columns[static_cast<std::size_t>(f)].kind)
             ? std::string(kKeyFunction) + "(" + col + ")"
             : col;
}

namespace {
void key_function(sqlite3_context* ctx, int /*argc*/, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // Fetched before the length: this call may convert the value to UTF-8, and the byte count must
  // be that of the result.
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int n = sqlite3_value_bytes(argv[0]);
  try {
    const std::string k = key_text(std::string_view(t ? t : "", static_cast<std::size_t>(n)), 0);
    sqlite3_result_blob(ctx, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    // An exception must not pass through SQLite's C code, so running out of memory becomes an
    // SQLite error.
    sqlite3_result_error_nomem(ctx);
  }
}
}  // namespace

int register_key_function(sqlite3* db) {
  // SQLite refuses a function in an index unless it is SQLITE_DETERMINISTIC; the same text must
  // therefore always give the same key.
  return sqlite3_create_function_v2(db, kKeyFunction, 1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                    nullptr, key_function, nullptr, nullptr, nullptr);
}

std::string table_tail(const Layout& l) {
  std::string s = "records (recno INTEGER PRIMARY KEY";
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    s += ", " + field_column(l, static_cast<int>(i));
    s += is_text(l.columns[i].kind) ? " TEXT NOT NULL DEFAULT ''" : " INTEGER NOT NULL DEFAULT 0";
  }
  return s + ")";
}

std::string index_name(const Layout& l, int key) {
  return quoted(l.keys[static_cast<std::size_t>(key)].name);
}

std::string index_tail(const Layout& l, int key) {
  const auto& kd = l.keys[static_cast<std::size_t>(key)];
  std::string s = index_name(l, key) + " ON records (";
  for (std::size_t j = 0; j < kd.parts.size(); ++j) {
    if (j) s += ", ";
    s += key_expr(l, key, static_cast<int>(j));
  }
  return s + ")";
}

// Takes up to n entries from each end of each index, so a record may appear twice in a short file.
// The titles' six keys of at most two parts give twelve SELECTs of four columns: key, recno, v0
// and v1, with NULL where a key has one part.
std::string key_sample_sql(const Layout& l, const std::string& schema, int n) {
  std::size_t widest = 0;
  for (const auto& k : l.keys) widest = std::max(widest, k.parts.size());
  std::string sql;
  for (std::size_t k = 0; k < l.keys.size(); ++k) {
    const int key = static_cast<int>(k);
    const int parts = static_cast<int>(l.keys[k].parts.size());
    for (const char* d : {"", " DESC"}) {
      std::string order, values, outer;
      for (int j = 0; j < parts; ++j) {
        order += key_expr(l, key, j) + d + ", ";
        values += ", " + key_expr(l, key, j) + " AS v" + std::to_string(j);
        outer += ", v" + std::to_string(j);
      }
      for (std::size_t j = static_cast<std::size_t>(parts); j < widest; ++j) outer += ", NULL";
      if (!sql.empty()) sql += " UNION ALL ";
      // ORDER BY and LIMIT sit in a subquery because in a UNION ALL they would apply to the whole;
      // INDEXED BY makes the statement fail rather than do without the index.
      sql += "SELECT " + std::to_string(key) + ", recno" + outer + " FROM (SELECT recno" + values +
             " FROM " + schema + ".records INDEXED BY " + index_name(l, key) + " ORDER BY " + order +
             "recno" + d + " LIMIT " + std::to_string(n) + ")";
    }
  }
  return sql;
}

std::string fields_text(const Layout& l) {
  std::string s;
  for (const auto& c : l.columns) {
    s += c.name + ":" + kind_name(c.kind) + "(" + std::to_string(c.width) + ");";
  }
  return s;
}

// The cuts give TITLE_NO_KEY(0,1):UNIQUE;CUT_KEY(2):DUP; and moving a column changes the text too.
std::string keys_text(const Layout& l) {
  std::string s;
  for (const auto& k : l.keys) {
    s += k.name + "(";
    for (std::size_t j = 0; j < k.parts.size(); ++j) {
      if (j) s += ",";
      s += std::to_string(k.parts[j]);
    }
    s += k.unique ? "):UNIQUE;" : "):DUP;";
  }
  return s;
}

// Brings a value to what its column can hold: Byte 300 wraps to 44, Decimal 123456 is clamped to
// 99999. The mark is dropped.
Value stored_value(const Column& c, const Value& v) {
  Value out;
  switch (c.kind) {
    case Kind::Text:
    case Kind::Memo: {
      std::string t = cut(v.text, static_cast<std::size_t>(std::max(c.width, 0)));
      // Trimmed after the cut, which may expose blanks: "ABCD EF" at width 5 becomes "ABCD".
      out.text = std::string(trim_right(t));
      break;
    }
    case Kind::Byte:
      out.num = static_cast<uint8_t>(v.num);
      break;
    case Kind::Short:
      out.num = static_cast<int16_t>(v.num);
      break;
    case Kind::Long:
      out.num = static_cast<int32_t>(v.num);
      break;
    case Kind::Decimal:
      out.num = std::clamp(v.num, -99999LL, 99999LL);
      break;
  }
  return out;
}

// Neither cuts nor narrows, so v must already be as stored_value leaves it to match the index.
KeyPart stored_key_part(const Column& c, const Value& v) {
  KeyPart p;
  p.text = is_text(c.kind);
  if (p.text) {
    p.blob = key_text(v.text, c.width);
  } else {
    p.num = v.num;
  }
  return p;
}

KeyPart search_key_part(const Column& c, const Value& v) {
  KeyPart p;
  p.text = is_text(c.kind);
  if (!p.text) {
    p.num = v.num;
  } else if (v.mark == Mark::Lowest) {
    p.blob.clear();  // below every stored value (each is at least one byte)
  } else if (v.mark == Mark::Highest) {
    // Above every stored value: a stored value has at most 4 bytes per character and its
    // end byte.
    p.blob.assign(static_cast<std::size_t>(std::max(c.width, 0)) * 4 + 1, '\xFF');
  } else {
    p.blob = key_text(v.text, c.width);
  }
  return p;
}

KeyVals key_of(const Layout& l, int key, const Row& row, bool search) {
  KeyVals kv;
  const auto& parts = l.keys[static_cast<std::size_t>(key)].parts;
  kv.reserve(parts.size());
  // Stands in for a field missing from a short row, which so counts as blank or 0; static, so rows
  // share it.
  static const Value kEmpty;
  for (int f : parts) {
    const Column& c = l.columns[static_cast<std::size_t>(f)];
    const Value& v =
        static_cast<std::size_t>(f) < row.size() ? row[static_cast<std::size_t>(f)] : kEmpty;
    kv.push_back(search ? search_key_part(c, v) : stored_key_part(c, v));
  }
  return kv;
}

}  // namespace kv::data::detail
