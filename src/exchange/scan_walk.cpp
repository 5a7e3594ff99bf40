/*
 * Walks a folder tree with a stack of open levels in place of recursion, handing each entry to one
 * of three handlers, which must all be set. stat() follows links, and the set of device and inode
 * pairs ends loops. A failure at the root ends the walk; further down it is reported and the walk
 * goes on.
 */
#include "exchange/scan_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace kv::exchange {

namespace {

struct Level {
  std::string path;                // the folder, with a trailing '/'
  std::vector<std::string> names;  // its entries, in byte order
  std::size_t next = 0;
};

// The names in the folder at path, in byte order; false with errno when it cannot be read.
bool names_in(const std::string& path, std::vector<std::string>& names) {
  DIR* d = ::opendir(path.c_str());
  if (!d) return false;
  // readdir() returns null both at the end and on an error; errno tells them apart only if it was
  // 0 before.
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  }
  // Kept aside because closedir() may change errno, which the caller reads for its message.
  const int failed = errno;
  ::closedir(d);
  std::sort(names.begin(), names.end());
  errno = failed;
  return failed == 0;
}

std::string error_text(int e) { return std::strerror(e); }

}  // namespace

bool walk_folder(const std::string& root, const WalkHandlers& on, std::string& why) {
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0) {
    why = "cannot be read (" + error_text(errno) + ")";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = "is not a folder";
    return false;
  }
  // The root goes in at once, so a link leading back to it is caught too.
  std::set<std::pair<dev_t, ino_t>> walked{{st.st_dev, st.st_ino}};
  std::vector<Level> stack;
  stack.push_back({root.ends_with('/') ? root : root + '/', {}, 0});
  if (!names_in(root, stack.back().names)) {
    why = "cannot be read (" + error_text(errno) + ")";
    return false;
  }
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.names.size()) {
      stack.pop_back();
      continue;
    }
    const std::string path = level.path + level.names[level.next++];
    if (::stat(path.c_str(), &st) != 0) {
      // Saved before lstat() below can overwrite it. lstat() looks at the link itself: if that is
      // still there, its target is missing; if not, the name is gone.
      const int e = errno;
      struct stat link {};
      if (e == ELOOP) {
        on.problem(path, "a symbolic-link loop: not followed");
      } else if (e == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        on.problem(path, "a symbolic link to nothing: skipped");
      } else if (e == ENOENT) {
        on.problem(path, "disappeared during the scan");
      } else {
        on.problem(path, "cannot be read (" + error_text(e) + ")");
      }
      continue;
    }
    if (S_ISREG(st.st_mode)) {
      // Files are not checked against walked: one reached by two names is handed over twice.
      on.file(path, st);
    } else if (S_ISDIR(st.st_mode)) {
      // Marked before its names are read, so a folder that fails below is not tried again through
      // another link.
      if (!walked.insert({st.st_dev, st.st_ino}).second) {
        on.problem(path, "a folder reached again through a symbolic link (a loop): not scanned twice");
        continue;
      }
      Level inner{path + '/', {}, 0};
      if (!names_in(path, inner.names)) {
        on.problem(path, errno == ENOENT ? "disappeared during the scan"
                                         : "cannot be read (" + error_text(errno) + ")");
        continue;
      }
      stack.push_back(std::move(inner));  // level is not used after this
    } else {
      on.other(path);
    }
  }
  return true;
}

}  // namespace kv::exchange
