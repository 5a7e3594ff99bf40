// korven-restore: lists the catalogue's backups and brings one back.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/options.hpp"
#include "command_line.hpp"
#include "data/backup.hpp"
#include "data/catalogue.hpp"

namespace {

using kv::base::shown_in_message;
namespace data = kv::data;

// Lists the backups of a catalogue or brings one back, chosen by name or as the latest. The
// request, the folder and the backup's name are checked before a record file is opened, because
// opening can itself roll back changes or rebuild keys. The catalogue is then opened so that its
// current state can be kept as a backup, and the opened catalogue is handed to restore_backup.
// Failures are told on standard error and return 1; wrong usage goes through the shared command
// line helpers.
constexpr const char* kProgram = "korven-restore";
constexpr const char* kUsage = "korven-restore [OPTION]... [--list | --latest | BACKUP]";

void usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: %s\n"
               "List the backups of the catalogue of the current folder, or bring one back.\n"
               "\n"
               "korven keeps a backup of the catalogue before the first change of each run,\n"
               "in the folder KORVEN.BAK (the last 5, or as many as \"backups = N\" in\n"
               "KORVEN.INI says; files unchanged since the backup before are not copied\n"
               "again). A backup brought back replaces every record file at once, all or\n"
               "none; the catalogue as it was before is kept as a backup first.\n"
               "\n"
               "  -l, --list      list the backups, oldest first: name, time, files, size\n"
               "      --latest    bring back the latest backup\n"
               "  -d, --dir=DIR   the catalogue's folder (default: the current one)\n"
               "  -h, --help      show this help and exit\n"
               "  -V, --version   show the version and exit\n"
               "\n"
               "When korven stops saying a file is damaged (\"Cannot Open\" and the file's\n"
               "name in the stop box): press Esc to quit it, run korven-restore --list and\n"
               "bring back the latest backup (korven-restore --latest), or an earlier one by\n"
               "its name; then start korven again. The damaged state is kept as a backup too\n"
               "when it can still be read. korven must not be running meanwhile: while it\n"
               "holds the catalogue, the restore is refused.\n"
               "\n"
               "Exit status: 0 done, 1 an error (the catalogue is then left as it was), 2 bad\n"
               "usage.\n",
               kUsage);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, shown_in_message(message).c_str());
  return 1;
}

// Changes unit only from 10 of the next one, so at least two digits remain: 10239 is shown as
// "10239 B" and 10240 as "10 KiB". Adding half a unit before the division rounds to the nearest:
// 10752 bytes become (10752 + 512) / 1024 = 11 KiB.
std::string size_text(int64_t bytes) {
  char buf[32];
  if (bytes < 10 * 1024) {
    std::snprintf(buf, sizeof buf, "%lld B", static_cast<long long>(bytes));
  } else if (bytes < 10 * 1024 * 1024) {
    std::snprintf(buf, sizeof buf, "%lld KiB", static_cast<long long>((bytes + 512) / 1024));
  } else {
    std::snprintf(buf, sizeof buf, "%lld MiB",
                  static_cast<long long>((bytes + 512 * 1024) / (1024 * 1024)));
  }
  return buf;
}

// A folder without backups prints nothing and still counts as success, unlike --latest, which
// fails there.
int list(const std::string& dir) {
  for (const data::BackupEntry& b : data::list_backups(dir)) {
    std::printf("%s  %s  %2d files  %s\n", b.name.c_str(), data::backup_time(b.name).c_str(),
                b.files, size_text(b.bytes).c_str());
  }
  return 0;
}

// Opens every record file of the catalogue that opens (interrupted changes rolled back),
// for the backup of the current state; a damaged one is told and left out of it. "" or
// why the restore cannot go on (another copy holds the catalogue).
std::string open_catalogue(data::Catalogue& cat) {
  for (data::Table* t : cat.tables()) {
    data::Status s = t->open();
    // The result of the rebuild replaces the status, so the tests below judge a rebuilt file by
    // whether its keys could be made.
    if (s.code() == data::KEY_FILE_MUST_BE_REBUILT) s = t->build_keys();
    // A missing file is passed over without a message, as there is nothing of it to keep.
    if (s.ok() || s.code() == data::FILE_NOT_FOUND) continue;
    // Ends the whole restore, unlike damage to a single file: another program may be holding the
    // catalogue. The tables opened so far are closed before returning.
    if (s.code() == data::ACCESS_DENIED) {
      (void)cat.close();
      return "cannot open " + t->layout().path() + ": " + s.text() +
             " (korven has the catalogue open, or the folder cannot be written)";
    }
    // A table can still be open here, for instance when its data opened but its keys could not be
    // rebuilt. It is closed so that it does not count as readable, and the loop goes on with the
    // next one.
    if (t->is_open()) (void)t->close();
    std::fprintf(stderr, "%s: %s\n", kProgram,
                 shown_in_message(t->layout().path() + " cannot be read (" + s.text() +
                                  "): it is not in the backup of the current state")
                     .c_str());
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  enum { kLatest = 256 };
  static const option kOptions[] = {
      {"list", no_argument, nullptr, 'l'},      {"latest", no_argument, nullptr, kLatest},
      {"dir", required_argument, nullptr, 'd'}, {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},   {nullptr, 0, nullptr, 0},
  };
  bool listing = false, latest = false;
  std::string dir = ".";
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":ld:hV", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'l':
        listing = true;
        break;
      case kLatest:
        latest = true;
        break;
      case 'd':
        dir = optarg;
        break;
      case 'h':
        usage(stdout);
        return 0;
      case 'V':
        return kv::app::show_version(kProgram, KORVEN_VERSION);
      default:
        return kv::app::bad_option(kProgram, c, argv, kUsage);
    }
  }
  const int operands = argc - optind;
  // Tested before the count below so that the message can name the second operand.
  if (operands > 1)
    return kv::app::bad_usage(kProgram, shown_in_message(std::string("unexpected argument '") + argv[optind + 1] + "'"), kUsage);
  // Exactly one request has to be made. No arguments give 0 and "--latest NAME" gives 2, both
  // refused; a repeated --list is still one, since a bool is counted.
  if (static_cast<int>(listing) + static_cast<int>(latest) + operands != 1)
    return kv::app::bad_usage(kProgram, "give one of --list, --latest or a backup's name", kUsage);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("no folder '" + dir + "'");
  // Listing comes before the settings are read, so a faulty KORVEN.INI does not stand in its way.
  if (listing) return list(dir);

  kv::base::Options options;
  std::string error;
  // Read from the catalogue's folder, not the current one. The backups setting is passed on to
  // restore_backup further down.
  if (!kv::base::read_options_file(dir + "/KORVEN.INI", options, error)) return fail(error);
  std::string name;
  if (latest) {
    const auto all = data::list_backups(dir);
    if (all.empty()) return fail("no backups in " + dir + "/" + data::kBackupFolder);
    // Relies on list_backups giving the oldest first, as the help promises; the check above makes
    // back() valid.
    name = all.back().name;
  } else {
    // With neither flag set, the count check leaves exactly one operand, so argv[optind] exists.
    // The name has to equal a listed one in full; a path to a backup or a shortened name is
    // refused.
    name = argv[optind];
    bool known = false;
    for (const auto& b : data::list_backups(dir)) known = known || b.name == name;
    if (!known) return fail("no backup '" + name + "' (korven-restore --list shows them)");
  }
  data::Catalogue cat(dir);
  if (std::string e = open_catalogue(cat); !e.empty()) return fail(e);
  std::string kept;
  // Fills kept with the name of the backup made of the current state, or leaves it empty when none
  // was made. The status is held while the catalogue is closed, so a failure is reported with the
  // files already released.
  const data::Status s = data::restore_backup(cat, name, options.backups, kept);
  (void)cat.close();
  if (!s.ok()) return fail("cannot bring back " + name + ": " + s.text());
  std::printf("Brought back the backup of %s.\n", data::backup_time(name).c_str());
  if (!kept.empty()) {
    std::printf("The catalogue as it was is kept as backup %s.\n", kept.c_str());
  } else {
    std::printf("The catalogue as it was is the latest backup before it.\n");
  }
  return 0;
}
