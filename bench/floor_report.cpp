// The floor of the report by category to a file, as a whole process: reads every title
// of KVTITLE.DAT in the current directory along CAT_KEY (the order the report prints) with
// plain SQLite, fprintf's each title's detail line into the file named first, tops the file
// up with blanks to the byte count named second (the report's own size, so that both write
// as many bytes), closes it and says "done" on its terminal.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/records.hpp"
#include "data/schema.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_report OUTPUT BYTES\n");
    return 2;
  }
  using kv::data::TitleRecord;
  const long long bytes = std::atoll(argv[2]);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2("KVTITLE.DAT", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
  sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
  kv::data::detail::register_key_function(db);  // the order is that of the key's index
  const kv::data::Layout& l = TitleRecord::layout();
  const int key = TitleRecord::CAT_KEY.index;
  const std::string sql =
      "SELECT \"TITLE\", \"CATEGORY\", \"MEDIA\", \"NOISE_RED\", \"TOTAL_LENGTH\", \"REF_NO\" "
      "FROM records ORDER BY " +
      kv::data::detail::key_expr(l, key, 0) + ", " + kv::data::detail::key_expr(l, key, 1) +
      ", recno";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return 1;
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  long long written = 0;
  auto text = [s](int c) {
    const unsigned char* t = sqlite3_column_text(s, c);
    return t ? reinterpret_cast<const char*>(t) : "";
  };
  while (sqlite3_step(s) == SQLITE_ROW) {
    const int n = std::fprintf(out, "    %-40.40s %-10.10s %-5.5s %8lld  %-4.4s\r\n\r", text(0),
                               text(2), text(3), sqlite3_column_int64(s, 4), text(5));
    if (n > 0) written += n;
  }
  sqlite3_finalize(s);
  for (; written < bytes; ++written) std::fputc(' ', out);
  const bool ok = std::fclose(out) == 0;
  sqlite3_close(db);
  std::printf("done\n");
  return ok ? 0 : 1;
}
