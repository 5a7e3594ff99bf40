#include "data/search_index.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "base/fold.hpp"
#include "base/search_words.hpp"
#include "data/table_impl.hpp"

namespace kv::data::detail {

// kv_search_write(op, rowid, 12 columns): op 0 adds the row to the index of the open
// KVTITLE, op 1 takes it out (a contentless index is given the words it holds).
struct SearchWriter {
  std::string schema;  // of the KVTITLE that holds the index; "" while none is open
  Stmt add, del;
  // The statements of the latest queries, by their text (paging runs them again).
  struct Query {
    std::string sql;
    Stmt stmt;
  };
  std::array<Query, 4> queries;
  std::size_t next_query = 0;
  void forget() {
    add.finalize();
    del.finalize();
    for (Query& q : queries) q.stmt.finalize();
    schema.clear();
  }
};

sqlite3_stmt* search_statement(Table::Impl& titles, const std::string& sql, int& rc) {
  SearchWriter& w = *titles.conn->search_writer;
  for (auto& q : w.queries)
    if (q.stmt.ready() && q.sql == sql) return q.stmt.get();
  auto& q = w.queries[w.next_query];
  w.next_query = (w.next_query + 1) % w.queries.size();
  q.stmt.finalize();
  q.sql = sql;
  rc = q.stmt.prepare(titles.db(), sql);
  if (rc != SQLITE_OK) {
    q.stmt.finalize();
    return nullptr;
  }
  return q.stmt.get();
}

namespace {

// ---------------------------------------------------------------- the tokenizer

struct Tokenizer {};

int tok_create(void*, const char**, int, Fts5Tokenizer** out) {
  static Tokenizer one;
  *out = reinterpret_cast<Fts5Tokenizer*>(&one);
  return SQLITE_OK;
}

void tok_delete(Fts5Tokenizer*) {}

int tok_tokenize(Fts5Tokenizer*, void* ctx, int flags, const char* text, int bytes,
                 int (*token)(void*, int, const char*, int, int, int)) {
  try {
    const std::string folded =
        base::fold(std::string_view(text ? text : "", static_cast<std::size_t>(std::max(bytes, 0))));
    const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
    int rc = SQLITE_OK;
    base::each_search_word(folded, [&](const base::SearchWord& w) {
      if (rc != SQLITE_OK) return;
      // A query asks for the pairs alone: the last character of a run is there to be
      // found by a one-character prefix, not to widen a phrase.
      if (query && w.same_place) return;
      const int end = std::min(static_cast<int>(w.end), bytes);
      const int start = std::min(static_cast<int>(w.start), end);
      rc = token(ctx, w.same_place ? FTS5_TOKEN_COLOCATED : 0, w.text.data(),
                 static_cast<int>(w.text.size()), start, end);
    });
    return rc;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

// ---------------------------------------------------------------- the searched files

constexpr int kColumns = 12;
constexpr const char* kColumnNames[kColumns] = {"title",  "artist", "category", "medium",
                                                "comment", "song",  "author",   "label",
                                                "catno",  "barcode", "tag",     "other"};

// What a file gives the index: the row number and the columns, as SQL over one record
// whose columns are written $."NAME" ($ becomes NEW, OLD or r).
struct Source {
  const char* file;
  const char* rowid;
  std::array<const char*, kColumns> cols;
};

const Source kSources[] = {
    {"KVTITLE",
     "$.\"TITLE_NO\" * 1024",
     {"$.\"TITLE\"", "$.\"ARTIST\"", "$.\"CATEGORY\"", "$.\"MEDIA\"", "$.\"COMMENT\"", "''", "''",
      "''", "''", "''", "''", "$.\"TAPE_SOURCE\" || ' ' || $.\"NOISE_RED\" || ' ' || $.\"REF_NO\""}},
    {"KVCUT",
     "$.\"TITLE_NO\" * 1024 + 1 + $.\"CUT_NO\"",
     {"''", "''", "''", "''", "''", "$.\"SONG_TITLE\"", "$.\"AUTHOR\"", "''", "''", "''", "''",
      "''"}},
    {"KVCUTDET",
     "$.\"TITLE_NO\" * 1024 + 257 + $.\"CUT_NO\"",
     {"''", "$.\"ARTIST\"", "''", "''", "''", "$.\"FULL_TITLE\"", "''", "''", "''", "''", "''",
      "''"}},
    {"KVDETAIL",
     "$.\"TITLE_NO\" * 1024 + 513",
     {"$.\"FULL_TITLE\"", "$.\"FULL_ARTIST\"", "''", "''", "''", "''", "''", "$.\"LABEL\"",
      "$.\"CATALOG_NOS\"", "$.\"BARCODE\"", "$.\"TAGS\"",
      "$.\"COUNTRY\" || ' ' || $.\"FORMAT\" || ' ' || $.\"LOCATION\" || ' ' || $.\"WHERE_BOUGHT\""}},
};

const Source* source_of(const Table::Impl& t) {
  for (const Source& s : kSources)
    if (t.layout.file == s.file) return &s;
  return nullptr;
}

std::string with(const char* expr, const std::string& rec) {
  std::string out;
  for (const char* p = expr; *p; ++p) {
    if (*p == '$') {
      out += rec;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string column_list() {
  std::string s;
  for (int i = 0; i < kColumns; ++i) s += std::string(", ") + kColumnNames[i];
  return s;
}

std::string values_of(const Source& src, const std::string& rec) {
  std::string s = with(src.rowid, rec);
  for (const char* c : src.cols) s += ", " + with(c, rec);
  return s;
}

std::string insert_sql(const Source& src, const std::string& rec) {
  return "SELECT kv_search_write(0, " + values_of(src, rec) + ");";
}

std::string delete_sql(const Source& src, const std::string& rec) {
  return "SELECT kv_search_write(1, " + values_of(src, rec) + ");";
}

std::string trigger_name(const Table::Impl& t, const char* what) {
  return "\"kv_search_" + t.schema + "_" + what + "\"";
}

int drop_triggers(const Table::Impl& t) {
  std::string sql;
  for (const char* w : {"add", "put", "remove"})
    sql += "DROP TRIGGER IF EXISTS temp." + trigger_name(t, w) + ";";
  return exec(t.db(), sql.c_str());
}

int make_triggers(const Table::Impl& t, const Source& src) {
  const std::string on = " ON " + t.schema + ".records BEGIN ";
  std::string sql = "CREATE TEMP TRIGGER IF NOT EXISTS " + trigger_name(t, "add") +
                    " AFTER INSERT" + on + insert_sql(src, "NEW") + " END;";
  sql += "CREATE TEMP TRIGGER IF NOT EXISTS " + trigger_name(t, "put") + " AFTER UPDATE" + on +
         delete_sql(src, "OLD") + insert_sql(src, "NEW") + " END;";
  sql += "CREATE TEMP TRIGGER IF NOT EXISTS " + trigger_name(t, "remove") + " AFTER DELETE" + on +
         delete_sql(src, "OLD") + " END;";
  return exec(t.db(), sql.c_str());
}

std::string rule() { return base::fold_rule() + ";" + kSearchWords; }

// The meta row "search" of KVTITLE: the rule of the index and the id it was made with,
// a random number drawn each time it is made. A searched file carries a marker in its own
// meta row "searched", written once, when it is first indexed: the id of the index then.
// The index holds a file's records when the file's marker is its id, or when the file
// and its marker are among those the index took in later (meta row "search_files" of
// KVTITLE, "FILE=marker;..."). So a file added to the catalogue marks only itself, an
// index made again (a new KVTITLE, another rule, a rebuild) writes only KVTITLE, and no
// other file changes when one is created.
struct IndexState {
  bool exists = false;  // the FTS table is there
  std::string rule, id;
  std::string files;  // "FILE=marker;" of each file taken in with another marker
  bool holds(const std::string& file, const std::string& marker) const {
    return marker == id || files.find(file + "=" + marker + ";") != std::string::npos;
  }
};

int read_meta(Table::Impl& t, const char* name, std::string& value) {
  Stmt q;
  int rc = t.prepare(q, "SELECT value FROM " + t.schema + ".meta WHERE name = ?1");
  if (rc != SQLITE_OK) return rc;
  bind_text(q.get(), 1, name);
  rc = sqlite3_step(q.get());
  value = rc == SQLITE_ROW ? std::string(column_bytes(q.get(), 0)) : std::string();
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int write_meta(Table::Impl& t, const char* name, const std::string& value) {
  Stmt up;
  int rc = t.prepare(up, "INSERT OR REPLACE INTO " + t.schema + ".meta (name, value) VALUES (?1, ?2)");
  if (rc != SQLITE_OK) return rc;
  bind_text(up.get(), 1, name);
  bind_text(up.get(), 2, value);
  rc = sqlite3_step(up.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int read_state(Table::Impl& titles, IndexState& st) {
  Stmt q;
  int rc = titles.prepare(q, "SELECT count(*) FROM " + titles.schema +
                                 ".sqlite_schema WHERE type = 'table' AND name = '" +
                                 kSearchTable + "'");
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(q.get());
  if (rc != SQLITE_ROW) return rc;
  st.exists = sqlite3_column_int(q.get(), 0) > 0;
  std::string v;
  rc = read_meta(titles, "search", v);
  const std::size_t bar = v.rfind('|');
  st.rule = v.substr(0, bar);
  st.id = bar == std::string::npos ? "" : v.substr(bar + 1);
  if (rc == SQLITE_OK) rc = read_meta(titles, "search_files", st.files);
  return rc;
}

std::string new_id() {
  unsigned long long n = 0;
  sqlite3_randomness(sizeof n, &n);
  return std::to_string(n);
}

int create_index(Table::Impl& titles) {
  std::string cols;
  for (int i = 0; i < kColumns; ++i) cols += std::string(kColumnNames[i]) + ", ";
  const std::string sql = "CREATE VIRTUAL TABLE " + titles.schema + "." + kSearchTable +
                          " USING fts5(" + cols + "content='', columnsize=0, prefix='1 2', tokenize='" +
                          kSearchTokenizer + "')";
  return exec(titles.db(), sql.c_str());
}

int index_file(Table::Impl& t, const Source& src) {
  const std::string sql = std::string("INSERT INTO ") + kSearchTable + " (rowid" + column_list() +
                          ") SELECT " + values_of(src, "r") + " FROM " + t.schema + ".records r";
  return exec(t.db(), sql.c_str());
}

bool searched_open(const Table::Impl* t) { return t->searched && source_of(*t); }

// Brings the index in step with the searched files open now (from scratch when `again`)
// and makes their triggers: one transaction. An SQLite result code.
int bring_in_step(Table::Impl& titles, bool again) {
  Connection& conn = *titles.conn;
  if (conn.search_writer->schema != titles.schema) {
    conn.search_writer->forget();
    conn.search_writer->schema = titles.schema;
  }
  conn.quiesce();
  int rc = conn.begin();
  if (rc != SQLITE_OK) return rc;
  IndexState st;
  rc = read_state(titles, st);
  if (rc == SQLITE_OK && (!st.exists || again || st.rule != rule() || st.id.empty())) {
    if (!st.exists) {
      rc = create_index(titles);
    } else if (st.rule != rule()) {
      // Made under another rule, perhaps with other options: made anew.
      rc = exec(titles.db(), ("DROP TABLE " + titles.schema + "." + kSearchTable).c_str());
      if (rc == SQLITE_OK) rc = create_index(titles);
    } else {
      const std::string sql = std::string("INSERT INTO ") + titles.schema + "." + kSearchTable +
                              " (" + kSearchTable + ") VALUES ('delete-all')";
      rc = exec(titles.db(), sql.c_str());
    }
    st.rule = rule();
    st.id = new_id();
    st.files.clear();
    if (rc == SQLITE_OK) rc = write_meta(titles, "search", st.rule + "|" + st.id);
    if (rc == SQLITE_OK) rc = write_meta(titles, "search_files", st.files);
  }
  for (Table::Impl* t : conn.tables()) {
    if (rc != SQLITE_OK) break;
    if (!searched_open(t)) continue;
    const Source& src = *source_of(*t);
    std::string marker;
    rc = read_meta(*t, "searched", marker);
    if (rc == SQLITE_OK && !st.holds(src.file, marker)) {
      rc = index_file(*t, src);
      if (rc != SQLITE_OK) break;
      if (marker.empty()) {
        rc = write_meta(*t, "searched", st.id);
      } else {
        st.files += std::string(src.file) + "=" + marker + ";";
        rc = write_meta(titles, "search_files", st.files);
      }
    }
    if (rc == SQLITE_OK) rc = make_triggers(*t, src);
  }
  const int end = conn.end(rc == SQLITE_OK);
  if (rc != SQLITE_OK) {
    for (Table::Impl* t : conn.tables())
      if (searched_open(t)) drop_triggers(*t);
    return rc;
  }
  return end;
}

int code_of(Table::Impl& t, int rc) {
  if (rc == SQLITE_OK) return OK;
  const int code = t.error_of(rc);
  return code == OK ? INVALID_DATA_FILE : code;
}

}  // namespace

namespace {

void search_write(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* w = static_cast<SearchWriter*>(sqlite3_user_data(ctx));
  if (argc != 2 + kColumns || w->schema.empty()) {
    sqlite3_result_error(ctx, "no search index", -1);
    return;
  }
  sqlite3* db = sqlite3_context_db_handle(ctx);
  const bool remove = sqlite3_value_int(argv[0]) != 0;
  Stmt& st = remove ? w->del : w->add;
  std::string params = "?1";
  for (int i = 2; i <= 1 + kColumns; ++i) params += ", ?" + std::to_string(i);
  const std::string table = w->schema + "." + kSearchTable;
  int rc = remove ? st.prepare(db, "INSERT INTO " + table + " (" + kSearchTable + ", rowid" +
                                       column_list() + ") VALUES ('delete', " + params + ")")
                  : st.prepare(db, "INSERT INTO " + table + " (rowid" + column_list() +
                                       ") VALUES (" + params + ")");
  if (rc == SQLITE_OK) {
    for (int i = 1; i < argc; ++i) sqlite3_bind_value(st.get(), i, argv[i]);
    rc = sqlite3_step(st.get());
    sqlite3_reset(st.get());
    sqlite3_clear_bindings(st.get());
  }
  if (rc == SQLITE_DONE || rc == SQLITE_OK) {
    sqlite3_result_null(ctx);
  } else {
    sqlite3_result_error_code(ctx, rc);
  }
}

// kv_search_words(text): the words of the text as the index keeps them, one blank
// between them (base::search_folded).
void search_words(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int n = sqlite3_value_bytes(argv[0]);
  try {
    const std::string w =
        base::search_folded(std::string_view(t ? t : "", static_cast<std::size_t>(n)));
    sqlite3_result_text(ctx, w.data(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

}  // namespace

int register_search(Connection& conn) {
  sqlite3* db = conn.db();
  auto* writer = new (std::nothrow) SearchWriter;
  if (!writer) return SQLITE_NOMEM;
  // Innocuous, so that the triggers may call it; only this connection has it.
  int rc = sqlite3_create_function_v2(
      db, "kv_search_write", 2 + kColumns, SQLITE_UTF8 | SQLITE_INNOCUOUS, writer, search_write,
      nullptr, nullptr, [](void* p) { delete static_cast<SearchWriter*>(p); });
  if (rc != SQLITE_OK) return rc;  // SQLite has called the destructor
  conn.search_writer = writer;
  rc = sqlite3_create_function_v2(db, "kv_search_words", 1,
                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                  search_words, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  fts5_api* api = nullptr;
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_bind_pointer(st, 1, &api, "fts5_api_ptr", nullptr);
  rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
  if (!api || api->iVersion < 2) return SQLITE_ERROR;
  static fts5_tokenizer tokenizer{tok_create, tok_delete, tok_tokenize};
  return api->xCreateTokenizer(api, kSearchTokenizer, nullptr, &tokenizer, nullptr);
}

Table::Impl* search_titles(const Table::Impl& t) {
  if (!t.conn) return nullptr;
  for (Table::Impl* o : t.conn->tables())
    if (o->searched && o->layout.file == "KVTITLE") return o;
  return nullptr;
}

int search_opened(Table::Impl& t) {
  if (!source_of(t)) return OK;
  t.searched = true;
  Table::Impl* titles = search_titles(t);
  if (!titles) return OK;  // indexed when KVTITLE opens
  const int code = code_of(t, bring_in_step(*titles, false));
  if (code != OK) t.searched = false;
  return code;
}

void search_closing(Table::Impl& t) {
  if (!t.searched) return;
  if (t.layout.file == "KVTITLE") {
    for (Table::Impl* o : t.conn->tables())
      if (searched_open(o)) drop_triggers(*o);
    if (t.conn->search_writer) t.conn->search_writer->forget();
  } else {
    drop_triggers(t);
  }
  t.searched = false;
}

int search_rebuilt(Table::Impl& t) {
  if (!source_of(t)) return OK;
  t.searched = true;
  Table::Impl* titles = search_titles(t);
  if (!titles) return OK;
  return code_of(t, bring_in_step(*titles, true));
}

}  // namespace kv::data::detail
