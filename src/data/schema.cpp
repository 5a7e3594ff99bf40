#include "data/schema.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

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
  out += '\x02';
  return out;
}

bool is_text(Kind k) {
  return k == Kind::Text || k == Kind::Memo;
}

std::string field_column(const Layout& l, int field) {
  return quoted(l.columns[static_cast<std::size_t>(field)].name);
}

std::string key_column(int key, int part) {
  return "\"K" + std::to_string(key) + "_" + std::to_string(part) + "\"";
}

std::string table_tail(const Layout& l) {
  std::string s = "records (recno INTEGER PRIMARY KEY";
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    s += ", " + field_column(l, static_cast<int>(i));
    s += is_text(l.columns[i].kind) ? " TEXT NOT NULL DEFAULT ''" : " INTEGER NOT NULL DEFAULT 0";
  }
  for (std::size_t k = 0; k < l.keys.size(); ++k) {
    const auto& parts = l.keys[k].parts;
    for (std::size_t j = 0; j < parts.size(); ++j) {
      bool text = is_text(l.columns[static_cast<std::size_t>(parts[j])].kind);
      s += ", " + key_column(static_cast<int>(k), static_cast<int>(j));
      s += text ? " BLOB NOT NULL DEFAULT x''" : " INTEGER NOT NULL DEFAULT 0";
    }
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
    s += key_column(key, static_cast<int>(j));
  }
  return s + ")";
}

std::string fields_text(const Layout& l) {
  std::string s;
  for (const auto& c : l.columns) {
    s += c.name + ":" + kind_name(c.kind) + "(" + std::to_string(c.width) + ");";
  }
  return s;
}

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

Value stored_value(const Column& c, const Value& v) {
  Value out;
  switch (c.kind) {
    case Kind::Text:
    case Kind::Memo: {
      std::string t = cut(v.text, static_cast<std::size_t>(std::max(c.width, 0)));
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
