// Backups of a catalogue, kept in its folder KORVEN.BAK.
//
// A backup is a folder KORVEN.BAK/<name>, its name the UTC time it was made
// ("2027-01-02T10-40-12Z", "-02" and on added when one of that second exists), holding a
// copy of each record file made with SQLite's online backup, and KORVEN.CLN: the state
// (clean_close.hpp) each original had when it was copied. A file whose state is the one
// the last backup recorded is not copied again: the new backup holds a hard link to the
// last one's copy (the copies are never written once made, so sharing them is safe).
//
// A backup is made under the name <name>.partial, each file and the folder synced, then
// renamed to <name>: one step, which a crash leaves undone or done. A folder ending in
// .partial is never listed and is removed by the next backup; an old backup is dropped by
// the same rename the other way, then removed.
//
// A restore writes each file of the backup beside its original as <file>.restore (synced),
// then the intent KORVEN.RST naming them (written whole under another name, synced and
// renamed: the moment the restore happens), then moves each into place and removes the
// intent. The store finishes a restore whose intent it finds before it opens any file,
// and removes .restore files left without one: a crash before the intent leaves every
// original, one after it every restored file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "data/status.hpp"

namespace kv::data {

constexpr const char* kBackupFolder = "KORVEN.BAK";
constexpr const char* kRestoreIntent = "KORVEN.RST";

struct BackupEntry {
  std::string name;   // the folder's name in KORVEN.BAK
  int files = 0;      // record files it holds
  int64_t bytes = 0;  // their sizes, added up
};

// The complete backups of the catalogue in directory ("" the current one), oldest first.
std::vector<BackupEntry> list_backups(const std::string& directory);

// The time a backup's name gives, as "2027-01-02 10:40:12 UTC"; the name itself when it
// is not one of the names backups are given.
std::string backup_time(const std::string& name);

// Keeps a backup of every record file of the store open now, unless none changed since
// the last backup, and keeps the last `keep` (at least 1). made tells whether one was made.
Status keep_backup(Store& store, int keep, bool* made = nullptr);

// Brings backup `name` of the catalogue back: a backup of the current state first (its
// name in kept, "" when the last backup already holds it), then every file of the backup
// in place of the catalogue's, all or none. The files of cat that open should be open
// (interrupted changes rolled back): they are in the backup of the current state, and are
// all closed afterwards. Refused (5) while another copy of the program holds the store.
Status restore_backup(Catalogue& cat, std::string name, int keep, std::string& kept);

}  // namespace kv::data
