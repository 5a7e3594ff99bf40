#include "data/connection.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "data/backup_files.hpp"
#include "data/disk.hpp"
#include "data/schema.hpp"
#include "data/search_index.hpp"
#include "data/sql.hpp"
#include "data/table_impl.hpp"
#include "data/vfs.hpp"

namespace kv::data::detail {

namespace {

// The open connections of the process, each holding its directory.
std::vector<Connection*>& live() {
  static std::vector<Connection*> open;
  return open;
}

std::string folder_of_store(const Store& store) {
  return store.directory().empty() ? "." : store.directory();
}

}  // namespace

Connection::Connection(Store& store)
    : store_(store), anchor_(store.path(kAnchor)), folder_(folder_of_store(store)) {}

bool Connection::held_elsewhere(const Store& store) {
  if (store.connection_) return false;
  struct stat st {};
  if (::stat(folder_of_store(store).c_str(), &st) != 0) return false;
  return std::any_of(live().begin(), live().end(), [&](const Connection* c) {
    return c->dev_ == st.st_dev && c->ino_ == st.st_ino;
  });
}

Connection* Connection::acquire(Store& store, int& code, bool* held) {
  code = OK;
  if (held) *held = false;
  if (Connection* open = store.connection_) {
    ++open->users_;
    return open;
  }
  // One thread uses SQLite, and nothing reads its memory statistics: without their
  // mutexes and counters every allocation is cheaper (a sixth of opening a catalogue).
  // Possible only before SQLite starts; later it stays as it is.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
  if (held_elsewhere(store)) {
    code = ACCESS_DENIED;
    if (held) *held = true;
    return nullptr;
  }
  std::unique_ptr<Connection> c(new Connection(store));
  const char* anchor_path = c->anchor_.c_str();
  code = check_anchor(anchor_path);
  if (code != OK) return nullptr;
  c->vfs_ = std::make_unique<StoreVfs>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = SQLITE_OK;
  // An anchor that had to be emptied is opened again, so that nothing SQLite read from what
  // it held (its page size, for one) stays with the connection.
  bool emptied = true;
  for (int round = 0; emptied && round < 3; ++round) {
    if (c->db_) sqlite3_close_v2(c->db_);
    c->db_ = nullptr;
    rc = sqlite3_open_v2(anchor_path, &c->db_, flags, c->vfs_->name());
    if (rc != SQLITE_OK) {
      code = c->error_of(rc);
      return nullptr;
    }
    // Without the right to write it, the anchor cannot be locked.
    if (sqlite3_db_readonly(c->db_, "main") == 1) {
      code = ACCESS_DENIED;
      return nullptr;
    }
    sqlite3_file* anchor = nullptr;
    rc = sqlite3_file_control(c->db_, "main", SQLITE_FCNTL_FILE_POINTER, &anchor);
    if (rc != SQLITE_OK) {
      code = ACCESS_DENIED;
      return nullptr;
    }
    bool anchor_held = false;
    code = claim_anchor(anchor, anchor_path, *c->vfs_, anchor_held, emptied);
    if (code != OK) {
      if (held) *held = anchor_held;
      return nullptr;
    }
  }
  // A restore the catalogue was given is finished (or its leftovers removed) before any
  // file of it is read.
  code = finish_restore(store);
  if (code != OK) return nullptr;
  // What crashed commits left: looked for once, while nothing can add to them.
  c->super_journals_ = super_journals(anchor_path);
  // The clean closes recorded when the catalogue was last let go.
  c->clean_ = c->clean_as_read_ = CleanClose::read(store.directory());
  rc = sqlite3_extended_result_codes(c->db_, 1);
  // The function the key indexes are built on.
  if (rc == SQLITE_OK) rc = register_key_function(c->db_);
  // The words of the search index.
  if (rc == SQLITE_OK) rc = register_search(*c);
  // A copy of the program killed a moment ago may still hold its locks.
  if (rc == SQLITE_OK)
    rc = sqlite3_busy_handler(c->db_, wait_for_ending_holders, const_cast<char*>(anchor_path));
  // A double-quoted name of a missing column must be an error, not a string literal.
  if (rc == SQLITE_OK) rc = sqlite3_db_config(c->db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(c->db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // As PRAGMA trusted_schema=OFF and foreign_keys=OFF, without statements to prepare.
  if (rc == SQLITE_OK) rc = sqlite3_db_config(c->db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(c->db_, SQLITE_DBCONFIG_ENABLE_FKEY, 0, nullptr);
  if (rc == SQLITE_OK) {
    // Applies to the main database and to every database attached later.
    rc = exec(c->db_,
              "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=DELETE; "
              "PRAGMA synchronous=FULL; PRAGMA mmap_size=0");
  }
  if (rc != SQLITE_OK) {
    code = c->error_of(rc);
    if (code == OK) code = ACCESS_DENIED;
    if (held) *held = (rc & 0xFF) == SQLITE_BUSY;
    return nullptr;  // ~Connection closes the handle
  }
  // As many record files as SQLite lets one connection attach (10 in a default build).
  sqlite3_limit(c->db_, SQLITE_LIMIT_ATTACHED, 125);
  // The directory is held from now on; whatever name another store gives it.
  struct stat st {};
  if (::stat(c->folder_.c_str(), &st) == 0) {
    c->dev_ = st.st_dev;
    c->ino_ = st.st_ino;
    live().push_back(c.get());
  }
  c->users_ = 1;
  store.connection_ = c.release();
  return store.connection_;
}

Connection::~Connection() {
  auto& open = live();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  // Every statement is finalized by now; were one left, the handle would close only with
  // it, and its VFS must then stay registered.
  if (db_ && sqlite3_close(db_) != SQLITE_OK) {
    sqlite3_close_v2(db_);
    (void)vfs_.release();
  }
}

void Connection::release() {
  if (--users_ > 0) return;
  // Written only when it changed (a start that changes nothing writes nothing), while the
  // anchor is still held: no other copy reads the record before it is whole. Files gone
  // meanwhile (made and removed again by a failed import) leave it. A record that cannot
  // be written leaves the files to be checked at the next start.
  const auto recorded = clean_.files();
  for (const auto& entry : recorded) {
    struct stat st {};
    if (::stat(store_.path(entry.first).c_str(), &st) != 0) clean_.forget(entry.first);
  }
  if (clean_.files() != clean_as_read_.files()) (void)clean_.write(store_.directory());
  if (store_.connection_ == this) store_.connection_ = nullptr;
  delete this;
}

int Connection::system_error() {
  const int kept = vfs_ ? vfs_->take_system_error() : 0;
  return kept ? kept : db_ ? sqlite3_system_errno(db_) : 0;
}

int Connection::error_of(int rc) {
  return detail::error_of(rc, system_error(), folder_);
}

std::string Connection::new_schema() {
  return "kv" + std::to_string(next_schema_++);
}

int Connection::attached() const {
  int n = 0;
  for (int i = 2;; ++i) {  // 0 main, 1 temp
    if (!sqlite3_db_name(db_, i)) break;
    ++n;
  }
  return n;
}

void Connection::enlist(Table::Impl* t) {
  tables_.push_back(t);
}

void Connection::delist(Table::Impl* t) {
  tables_.erase(std::remove(tables_.begin(), tables_.end(), t), tables_.end());
}

void Connection::quiesce() {
  for (auto* t : tables_) t->drop_cursors();
  // Every write, and every unit of writes, passes here first: the run's first one at depth
  // 0 is where its backup is taken.
  if (depth_ == 0 && store_.backup_due_) take_due_backup();
}

void Connection::forget_counts() {
  for (auto* t : tables_) {
    t->count = -1;
    t->deferred.clear();  // a rollback has brought their indexes back
  }
}

int Connection::begin() {
  quiesce();
  bool sp = depth_ > 0;
  if (!sp) fault_ = OK;
  std::string sql = sp ? "SAVEPOINT kv_sp" + std::to_string(depth_ + 1) : "BEGIN";
  int rc = exec(db_, sql.c_str());
  if (rc != SQLITE_OK) return rc;
  ++depth_;
  savepoint_.resize(static_cast<std::size_t>(depth_));
  savepoint_.back() = sp;
  return SQLITE_OK;
}

int Connection::end(bool commit) {
  if (depth_ == 0) return SQLITE_OK;
  quiesce();
  bool sp = savepoint_[static_cast<std::size_t>(depth_ - 1)];
  std::string name = "kv_sp" + std::to_string(depth_);
  --depth_;
  savepoint_.resize(static_cast<std::size_t>(depth_));
  int rc = SQLITE_OK;
  if (sp) {
    if (!commit) rc = exec(db_, ("ROLLBACK TO " + name).c_str());
    int rc2 = exec(db_, ("RELEASE " + name).c_str());
    if (rc == SQLITE_OK) rc = rc2;
  } else if (sqlite3_get_autocommit(db_)) {
    // The transaction is gone already (SQLite rolled it back after an error).
    rc = commit ? SQLITE_ABORT : SQLITE_OK;
  } else if (commit) {
    rc = exec(db_, "COMMIT");
    if (rc != SQLITE_OK) {
      exec(db_, "ROLLBACK");
      commit = false;
    }
  } else {
    rc = exec(db_, "ROLLBACK");
  }
  if (!commit || rc != SQLITE_OK) forget_counts();
  if (depth_ == 0 && (!commit || rc != SQLITE_OK)) settle();
  if (depth_ == 0) detach_pending();
  return rc;
}

void Connection::settle() {
  // After a write failed (a full disk), SQLite may leave the journal to be played back at
  // the next read of the file: read each file now, so that the files are as they were and
  // no journal is left when the caller reports the failure (or the program ends).
  std::vector<std::string> schemas = {"main"};
  for (auto* t : tables_) schemas.push_back(t->schema);
  bool settled = true;
  for (const auto& schema : schemas) {
    const std::string sql = "SELECT count(*) FROM \"" + schema + "\".sqlite_master";
    settled = exec(db_, sql.c_str()) == SQLITE_OK && settled;
  }
  // A super-journal of a commit that failed as it was written names only journals of
  // this connection, all played back now; while one is not, it must stay.
  if (!settled) return;
  std::vector<std::string> left = super_journals(anchor_.c_str());
  detail::remove_stale_super_journals(db_, left);
}

void Connection::remove_stale_super_journals() {
  detail::remove_stale_super_journals(db_, super_journals_);
}

void Connection::detach_later(const std::string& schema) {
  pending_detach_.push_back(schema);
}

void Connection::detach_pending() {
  std::vector<std::string> still;
  for (const auto& s : pending_detach_) {
    Stmt st;
    if (st.prepare(db_, "DETACH ?1") == SQLITE_OK) {
      bind_text(st.get(), 1, s);
      if (sqlite3_step(st.get()) == SQLITE_DONE) continue;
    }
    still.push_back(s);
  }
  pending_detach_ = std::move(still);
}

}  // namespace kv::data::detail

namespace kv::data {

AtomicUnit::AtomicUnit() : AtomicUnit(Store::current_directory()) {}

AtomicUnit::AtomicUnit(Store& store) {
  auto* c = detail::Connection::of(store);
  if (!c) return;  // no file of the store open: nothing to make atomic
  int code = 0;
  detail::Connection::acquire(store, code);  // keep the connection while the unit lives
  if (c->begin() == SQLITE_OK) {
    conn_ = c;
  } else {
    c->release();
  }
}

AtomicUnit::~AtomicUnit() {
  if (!done_ && conn_) {
    conn_->end(false);
    conn_->release();
  }
}

Status AtomicUnit::commit() {
  if (done_) return Status(code_);
  done_ = true;
  if (!conn_) return Status();
  // A unit in which a record operation failed is taken back, not committed in part.
  const int fault = conn_->fault();
  const int rc = conn_->end(fault == OK);
  if (fault != OK) {
    code_ = fault;
  } else {
    code_ = conn_->error_of(rc);
    if (rc != SQLITE_OK && code_ == OK) code_ = IO_ERROR;
  }
  conn_->release();
  conn_ = nullptr;
  return Status(code_);
}

std::string AtomicUnit::error_text() const {
  return data::error_text(code_);
}

}  // namespace kv::data
