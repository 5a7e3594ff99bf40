// The query language and the statements that answer it over the search index.
#include "data/search.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <new>
#include <optional>

#include "base/fold.hpp"
#include "base/search_words.hpp"
#include "base/utf8.hpp"
#include "data/search_index.hpp"
#include "data/table_impl.hpp"

namespace kv::data {

namespace {

struct FieldName {
  const char* name;
  SearchField field;
  const char* column;  // of the index; nullptr for those answered otherwise
};

constexpr FieldName kFields[] = {
    {"title", SearchField::Title, "title"},          {"artist", SearchField::Artist, "artist"},
    {"song", SearchField::Song, "song"},             {"author", SearchField::Author, "author"},
    {"category", SearchField::Category, "category"}, {"medium", SearchField::Medium, "medium"},
    {"comment", SearchField::Comment, "comment"},    {"label", SearchField::Label, "label"},
    {"catno", SearchField::CatNo, "catno"},          {"barcode", SearchField::Barcode, "barcode"},
    {"tag", SearchField::Tag, "tag"},                {"loaned", SearchField::Loaned, nullptr},
    {"year", SearchField::Year, nullptr},            {"length", SearchField::Length, nullptr},
};

const FieldName* field_named(std::string_view name) {
  for (const FieldName& f : kFields) {
    std::string_view n = f.name;
    if (n.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < n.size() && same; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == n[i];
    }
    if (same) return &f;
  }
  return nullptr;
}

const char* column_of(SearchField f) {
  for (const FieldName& n : kFields)
    if (n.field == f) return n.column;
  return nullptr;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_range(SearchField f) { return f == SearchField::Year || f == SearchField::Length; }

constexpr long long kHighest = LLONG_MAX / 4;

// A number of digits only, at most 9 of them.
std::optional<long long> digits(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Seconds of m, m:ss or h:mm:ss (minutes and seconds after a colon: two digits, below 60).
std::optional<long long> seconds(std::string_view s) {
  std::array<long long, 3> part{};
  std::size_t n = 0, at = 0;
  while (true) {
    const std::size_t colon = s.find(':', at);
    const std::string_view piece = s.substr(at, colon == std::string_view::npos ? colon : colon - at);
    const auto d = digits(piece);
    if (!d || n == 3 || (n > 0 && (piece.size() != 2 || *d > 59))) return std::nullopt;
    part[n++] = *d;
    if (colon == std::string_view::npos) break;
    at = colon + 1;
  }
  if (n == 1) return part[0] * 60;
  if (n == 2) return part[0] * 60 + part[1];
  return part[0] * 3600 + part[1] * 60 + part[2];
}

// The range of a year or length value: both ends in, in the stored unit.
bool parse_range(SearchField f, std::string_view v, long long& low, long long& high) {
  // One value as stored, and the last stored value that still shows as it.
  auto value = [&](std::string_view s, long long& first, long long& last) {
    if (f == SearchField::Year) {
      const auto y = digits(s);
      if (!y || *y > 9999) return false;
      first = last = *y;
      return true;
    }
    const auto secs = seconds(s);
    if (!secs) return false;
    first = *secs * 100 + 1;  // a time value: hundredths plus one
    last = first + 99;
    return true;
  };
  long long a = 0, b = 0;
  low = 1;  // no year, no time: in no range
  high = kHighest;
  if (const std::size_t dots = v.find(".."); dots != std::string_view::npos) {
    const std::string_view from = v.substr(0, dots), to = v.substr(dots + 2);
    if (from.empty() && to.empty()) return false;
    if (!from.empty()) {
      if (!value(from, a, b)) return false;
      low = a;
    }
    if (!to.empty()) {
      if (!value(to, a, b)) return false;
      high = b;
    }
  } else if (v.starts_with(">=")) {
    if (!value(v.substr(2), a, b)) return false;
    low = a;
  } else if (v.starts_with("<=")) {
    if (!value(v.substr(2), a, b)) return false;
    high = b;
  } else if (v.starts_with(">")) {
    if (!value(v.substr(1), a, b)) return false;
    low = b + 1;
  } else if (v.starts_with("<")) {
    if (!value(v.substr(1), a, b)) return false;
    high = a - 1;
  } else {
    if (!value(v, a, b)) return false;
    low = a;
    high = b;
  }
  low = std::max(low, 1LL);
  return true;
}

// The words of a query term as the index's query side gives them (no second place).
std::vector<std::string> query_words(std::string_view text) {
  std::vector<std::string> out;
  const std::string folded = base::fold(text);
  base::each_search_word(folded, [&](const base::SearchWord& w) {
    if (!w.same_place) out.emplace_back(w.text);
  });
  return out;
}

// One character of a script written without spaces: found as the beginning of a pair.
bool lone_pair_character(const std::vector<std::string>& words) {
  if (words.size() != 1) return false;
  std::size_t pos = 0;
  const char32_t c = base::utf8::next(words[0], pos);
  return pos == words[0].size() && base::written_without_spaces(c);
}

}  // namespace

std::string_view search_field_name(SearchField f) {
  for (const FieldName& n : kFields)
    if (n.field == f) return n.name;
  return "";
}

bool parse_search(std::string_view text, SearchQuery& query, std::string& error) {
  query.terms.clear();
  error.clear();
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n) {
    while (pos < n && is_space(text[pos])) ++pos;
    if (pos >= n) break;
    SearchTerm term;
    if (text[pos] == '-' && pos + 1 < n && !is_space(text[pos + 1])) {
      term.exclude = true;
      ++pos;
    }
    // field:
    std::size_t name_end = pos;
    while (name_end < n && ((text[name_end] >= 'a' && text[name_end] <= 'z') ||
                            (text[name_end] >= 'A' && text[name_end] <= 'Z')))
      ++name_end;
    if (name_end < n && text[name_end] == ':') {
      if (const FieldName* f = field_named(text.substr(pos, name_end - pos))) {
        term.field = f->field;
        pos = name_end + 1;
      }
    }
    // the value: a phrase in double quotes, or up to the next blank
    std::string value;
    if (pos < n && text[pos] == '"') {
      const std::size_t close = text.find('"', pos + 1);
      const std::size_t end = close == std::string_view::npos ? n : close;
      value = std::string(text.substr(pos + 1, end - pos - 1));
      pos = close == std::string_view::npos ? n : close + 1;
      if (pos < n && text[pos] == '*') {
        term.prefix = true;
        ++pos;
      }
      while (pos < n && !is_space(text[pos])) ++pos;  // what sticks to the closing quote
    } else {
      const std::size_t start = pos;
      while (pos < n && !is_space(text[pos])) ++pos;
      value = std::string(text.substr(start, pos - start));
      while (!value.empty() && value.back() == '*') {
        term.prefix = true;
        value.pop_back();
      }
    }
    if (is_range(term.field)) {
      if (value.empty()) continue;
      if (!parse_range(term.field, value, term.low, term.high)) {
        error = "Not a " + std::string(search_field_name(term.field)) + " or range: " + value;
        query.terms.clear();
        return false;
      }
      query.terms.push_back(term);
      continue;
    }
    const std::vector<std::string> words = query_words(value);
    if (words.empty() && term.field != SearchField::Loaned) continue;
    if (lone_pair_character(words)) term.prefix = true;
    term.text = value;
    query.terms.push_back(std::move(term));
  }
  return true;
}

std::string search_match(const SearchTerm& term) {
  std::string q = "\"";
  for (const char c : term.text) {
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  if (term.prefix) q += " *";
  const char* col = column_of(term.field);
  return col ? std::string("{") + col + "} : " + q : q;
}

// ---------------------------------------------------------------- answers

constexpr int kRare = 5000;

struct TitleSearch::Impl {
  explicit Impl(Catalogue& c) : cat(c) {}
  Catalogue& cat;
  int rare = kRare;
  Table::Impl* titles() {
    Table::Impl& t = detail::TableAccess::of(cat.titles.table());
    return t.conn && t.searched ? &t : nullptr;
  }
};

TitleSearch::TitleSearch(Catalogue& cat) : impl_(std::make_unique<Impl>(cat)) {}
TitleSearch::~TitleSearch() = default;

// How the titles of a query are found. When one of its words (a positive term) is rare,
// the titles it names are looked up by number and sorted: the rare word drives. When every
// word is common, the titles are walked in title order and each is probed for the terms
// (an FTS5 match bounded to the title's row numbers), which finds a page after a few
// titles. Either way every other term is such a probe, ranges and loans a condition of
// the title's row. A word counts as rare below kRare rows of the index (about where the
// two ways cost the same at 1,000,000 titles: a page walked takes 11 * titles / rows
// probes, a rare word's titles one lookup each).

void TitleSearch::rare_below(int rows) { impl_->rare = rows; }

TitleSearch::Statement TitleSearch::statement(const SearchQuery& query, bool positioned,
                                              bool forward) {
  Statement st;
  Table::Impl& titles = detail::TableAccess::of(impl_->cat.titles.table());
  Table::Impl& loans = detail::TableAccess::of(impl_->cat.loans.table());
  const std::string index = titles.schema + "." + detail::kSearchTable;
  auto param = [&](std::string text) {
    st.texts.push_back(std::move(text));
    return "?" + std::to_string(st.texts.size());
  };
  // The rarest positive term, if it is rare, as its rarest word tells (a phrase has no
  // more rows than any of its words, and one word's rows are counted without reading
  // further than kRare of them).
  int driver = -1;
  long long fewest = impl_->rare;
  for (std::size_t i = 0; i < query.terms.size(); ++i) {
    const SearchTerm& t = query.terms[i];
    const bool words = t.field == SearchField::Any || column_of(t.field) != nullptr;
    if (t.exclude || !words) continue;
    const std::vector<std::string> each = query_words(t.text);
    for (std::size_t w = 0; w < each.size(); ++w) {
      SearchTerm one = t;
      one.text = each[w];
      one.prefix = t.prefix && w + 1 == each.size();
      int rc = SQLITE_OK;
      sqlite3_stmt* c = detail::search_statement(
          titles, "SELECT count(*) FROM (SELECT 1 FROM " + index + " WHERE " +
                      detail::kSearchTable + " MATCH ?1 LIMIT ?2)", rc);
      if (!c) continue;
      detail::bind_text(c, 1, search_match(one));
      sqlite3_bind_int64(c, 2, fewest);
      const long long n = sqlite3_step(c) == SQLITE_ROW ? sqlite3_column_int64(c, 0) : fewest;
      sqlite3_reset(c);
      if (n < fewest) {
        fewest = n;
        driver = static_cast<int>(i);
      }
    }
  }
  const std::string shift = std::to_string(detail::kSearchShift);
  std::string from = titles.schema + ".records t", cond;
  for (std::size_t i = 0; i < query.terms.size(); ++i) {
    const SearchTerm& t = query.terms[i];
    if (t.field == SearchField::Year || t.field == SearchField::Length) {
      const char* col = t.field == SearchField::Year ? "\"COPYRIGHT\"" : "\"TOTAL_LENGTH\"";
      cond += std::string(" AND t.") + col + (t.exclude ? " NOT" : "") + " BETWEEN " +
              std::to_string(t.low) + " AND " + std::to_string(t.high);
    } else if (t.field == SearchField::Loaned) {
      std::string sub;
      if (loans.conn) {
        sub = "SELECT \"TITLE_NO\" FROM " + loans.schema + ".records WHERE \"RETURNED\" = ''";
        if (const auto words = query_words(t.text); !words.empty()) {
          std::string needle = " ";
          for (const auto& w : words) needle += w + " ";
          if (t.prefix) needle.pop_back();
          sub += " AND instr(' ' || kv_search_words(\"BORROWER\") || ' ', " + param(needle) +
                 ") > 0";
        }
      } else {
        sub = "SELECT NULL WHERE 0";  // no loans file: nobody has a title
      }
      cond += std::string(" AND t.\"TITLE_NO\"") + (t.exclude ? " NOT" : "") + " IN (" + sub + ")";
    } else if (static_cast<int>(i) == driver) {
      from = "(SELECT DISTINCT rowid >> " + shift + " AS n FROM " + index + " WHERE " +
             detail::kSearchTable + " MATCH " + param(search_match(t)) + ") m CROSS JOIN " +
             titles.schema + ".records t ON t.\"TITLE_NO\" = m.n";
    } else {
      cond += std::string(" AND ") + (t.exclude ? "NOT " : "") + "EXISTS (SELECT 1 FROM " + index +
              " WHERE " + detail::kSearchTable + " MATCH " + param(search_match(t)) +
              " AND rowid BETWEEN t.\"TITLE_NO\" * 1024 AND t.\"TITLE_NO\" * 1024 + 1023)";
    }
  }
  const std::string key = std::string(detail::kKeyFunction) + "(t.\"TITLE\")";
  // A position as two conditions, the first of which seeks along TITLE_KEY.
  if (positioned) {
    cond += forward ? " AND " + key + " >= ?101 AND (" + key + " > ?101 OR t.recno > ?102)"
                    : " AND " + key + " <= ?101 AND (" + key + " < ?101 OR t.recno < ?102)";
  }
  const char* dir = forward ? "" : " DESC";
  std::string fields;
  const Layout& l = TitleRecord::layout();
  for (std::size_t f = 0; f < l.columns.size(); ++f)
    fields += ", t." + detail::field_column(l, static_cast<int>(f));
  st.sql = "SELECT t.recno" + fields + ", " + key + " FROM " + from + " WHERE 1" + cond +
           " ORDER BY " + key + dir + ", t.recno" + dir + " LIMIT ?100";
  return st;
}

Status TitleSearch::page(const SearchQuery& query, const SearchPosition* from, bool forward, int n,
                         std::vector<SearchHit>& out) {
  out.clear();
  if (query.empty() || n <= 0) return Status();
  Table::Impl* titles = impl_->titles();
  if (!titles) return Status(RECORD_NOT_AVAILABLE);
  int code = OK;
  detail::guarded(
      [&] {
        const Statement st = statement(query, from != nullptr, forward);
        int rc = SQLITE_OK;
        sqlite3_stmt* s = detail::search_statement(*titles, st.sql, rc);
        if (!s) {
          code = titles->error_of(rc);
          return;
        }
        for (std::size_t i = 0; i < st.texts.size(); ++i)
          detail::bind_text(s, static_cast<int>(i + 1), st.texts[i]);
        sqlite3_bind_int(s, 100, n);
        if (from) {
          detail::bind_blob(s, 101, from->key);
          sqlite3_bind_int64(s, 102, from->recno);
        }
        const int key_column = static_cast<int>(TitleRecord::layout().columns.size()) + 1;
        Row row;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
          SearchHit h;
          h.recno = static_cast<int32_t>(sqlite3_column_int64(s, 0));
          h.key = std::string(detail::column_bytes(s, key_column));
          titles->read_row(s, row);
          detail::FromRow fill{row};
          h.title.fields(fill);
          out.push_back(std::move(h));
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        // A query the index cannot read ("{title} : *"): no titles rather than a fault.
        if (rc != SQLITE_DONE && (rc & 0xFF) != SQLITE_ERROR) code = titles->error_of(rc);
      },
      code);
  if (code != OK) out.clear();
  return Status(code);
}

Status TitleSearch::any(const SearchQuery& query, const SearchPosition* from, bool forward,
                        bool& found) {
  std::vector<SearchHit> one;
  const Status s = page(query, from, forward, 1, one);
  found = !one.empty();
  return s;
}

// ---------------------------------------------------------------- what matched

namespace {

// The words of a field by position; a second word at a place goes with the first.
std::vector<std::vector<std::string>> field_words(std::string_view text) {
  std::vector<std::vector<std::string>> out;
  const std::string folded = base::fold(text);
  base::each_search_word(folded, [&](const base::SearchWord& w) {
    if (w.same_place && !out.empty()) {
      out.back().emplace_back(w.text);
    } else {
      out.push_back({std::string(w.text)});
    }
  });
  return out;
}

bool words_in(const std::vector<std::string>& want, bool prefix, std::string_view text) {
  if (want.empty()) return false;
  const auto have = field_words(text);
  for (std::size_t i = 0; i + want.size() <= have.size(); ++i) {
    bool all = true;
    for (std::size_t j = 0; j < want.size() && all; ++j) {
      const bool last = j + 1 == want.size();
      all = std::any_of(have[i + j].begin(), have[i + j].end(), [&](const std::string& w) {
        return last && prefix ? w.starts_with(want[j]) : w == want[j];
      });
    }
    if (all) return true;
  }
  return false;
}

struct Candidate {
  SearchField field;  // what a term's field must be (Any always fits)
  std::string label;  // "" for what the row shows
  std::string text;
};

}  // namespace

std::string TitleSearch::matched(const SearchQuery& query, const TitleRecord& title) {
  std::vector<Candidate> fields;
  std::string shown;
  try {
    fields.push_back({SearchField::Title, "", title.TITLE.str()});
    fields.push_back({SearchField::Artist, "", title.ARTIST.str()});
    // Songs, then the rest of the title's own fields, then its details.
    Table::Impl* titles = impl_->titles();
    Table::Impl& songs = detail::TableAccess::of(impl_->cat.songs.table());
    if (titles && songs.conn) {
      detail::Stmt st;
      if (songs.prepare(st, "SELECT \"CUT_NO\", \"SONG_TITLE\", \"AUTHOR\" FROM " + songs.schema +
                                ".records WHERE \"TITLE_NO\" = ?1 ORDER BY \"CUT_NO\"") ==
          SQLITE_OK) {
        sqlite3_bind_int64(st.get(), 1, title.TITLE_NO);
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
          const std::string no = std::to_string(sqlite3_column_int(st.get(), 0));
          const std::string song(detail::column_bytes(st.get(), 1));
          const std::string author(detail::column_bytes(st.get(), 2));
          const std::string line = "Song " + no + ": " + song + (author.empty() ? "" : " - " + author);
          fields.push_back({SearchField::Song, line, song});
          fields.push_back({SearchField::Author, line, author});
        }
      }
    }
    fields.push_back({SearchField::Category, "Category: " + title.CATEGORY.str(), title.CATEGORY.str()});
    fields.push_back({SearchField::Medium, "Medium: " + title.MEDIA.str(), title.MEDIA.str()});
    fields.push_back({SearchField::Comment, "Comment: " + title.COMMENT.str(), title.COMMENT.str()});
    const std::string other = title.TAPE_SOURCE.str() + " " + title.NOISE_RED.str() + " " + title.REF_NO.str();
    fields.push_back({SearchField::Any, "Title: " + other, other});
    DetailRecord d;
    d.TITLE_NO = title.TITLE_NO;
    if (impl_->cat.details.table().is_open() && impl_->cat.details.get(DetailRecord::TITLE_NO_KEY, d).ok()) {
      auto list = [](const std::string& v) {
        std::string s;
        for (const auto& one : list_values(v)) s += (s.empty() ? "" : ", ") + one;
        return s;
      };
      fields.push_back({SearchField::Title, "Full title: " + d.FULL_TITLE.str(), d.FULL_TITLE.str()});
      fields.push_back({SearchField::Artist, "Full artist: " + d.FULL_ARTIST.str(), d.FULL_ARTIST.str()});
      fields.push_back({SearchField::Label, "Label: " + d.LABEL.str(), d.LABEL.str()});
      fields.push_back({SearchField::CatNo, "Cat. no: " + list(d.CATALOG_NOS.str()), d.CATALOG_NOS.str()});
      fields.push_back({SearchField::Barcode, "Barcode: " + d.BARCODE.str(), d.BARCODE.str()});
      fields.push_back({SearchField::Tag, "Tags: " + list(d.TAGS.str()), d.TAGS.str()});
      const std::string more = d.COUNTRY.str() + " " + d.FORMAT.str() + " " + d.LOCATION.str() +
                               " " + d.WHERE_BOUGHT.str();
      fields.push_back({SearchField::Any, "Details: " + more, more});
    }
    for (const SearchTerm& t : query.terms) {
      if (t.exclude || is_range(t.field) || t.field == SearchField::Loaned) continue;
      const auto want = query_words(t.text);
      for (const Candidate& c : fields) {
        if (t.field != SearchField::Any && t.field != c.field) continue;
        if (!words_in(want, t.prefix, c.text)) continue;
        if (!c.label.empty()) return c.label;
        break;  // the row shows it; the next term may say more
      }
    }
  } catch (const std::bad_alloc&) {
  }
  return shown;
}

}  // namespace kv::data
