// The store's error codes for SQLite's result codes.
//
// A failure of the disk is told as it is: a full disk (SQLITE_FULL, or an I/O error whose
// system error is ENOSPC or EDQUOT, or one without a system error on a disk with no free
// block) is 39 DISK FULL, any other I/O error 31 I/O ERROR.
// A file that cannot be opened is named by its system error: missing 2, no right to it 5,
// no room 39, too many open 4, a failing disk 31.
#include <sys/statvfs.h>

#include <cerrno>

#include "data/errors.hpp"
#include "data/sql.hpp"

namespace kv::data::detail {

namespace {

// Whether the disk of the catalogue's folder has no free block left.
bool no_room_left(const std::string& folder) {
  struct statvfs fs {};
  return ::statvfs(folder.c_str(), &fs) == 0 && fs.f_bavail == 0;
}

}  // namespace

int error_of_system(int sys_errno) {
  switch (sys_errno) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return FILE_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
      return DISK_FULL;
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return TOO_MANY_OPEN_FILES;
    case EIO:
      return IO_ERROR;
    default:
      return ACCESS_DENIED;
  }
}

int error_of(int rc, int sys_errno, const std::string& folder) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return OK;
    case SQLITE_FULL:
      return DISK_FULL;
    case SQLITE_IOERR:
      if (rc == SQLITE_IOERR_NOMEM) return TOO_MANY_OPEN_FILES;
      if (sys_errno == ENOSPC || sys_errno == EDQUOT) return DISK_FULL;
      // SQLite keeps no system error for some failures (a sync): a disk without a free
      // block is the likely cause then.
      if (sys_errno == 0 && no_room_left(folder)) return DISK_FULL;
      return IO_ERROR;
    case SQLITE_CANTOPEN:
      if (sys_errno == 0) return no_room_left(folder) ? DISK_FULL : ACCESS_DENIED;
      return error_of_system(sys_errno);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
    case SQLITE_PROTOCOL:
      return ACCESS_DENIED;
    case SQLITE_NOMEM:
      return TOO_MANY_OPEN_FILES;
    case SQLITE_CONSTRAINT:
      return CREATES_DUPLICATE_KEY;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    default:
      return INVALID_DATA_FILE;
  }
}

}  // namespace kv::data::detail
