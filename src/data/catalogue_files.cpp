// The catalogue's own files, refused as outputs.
#include "data/catalogue_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "data/table.hpp"

namespace kv::data {

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The folder's path with every link and ".." resolved; nullopt when it does not exist.
std::optional<std::string> real_folder(const fs::path& folder) {
  char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string s(real);
  std::free(real);
  return s;
}

// Where writing to path ends up: its folder resolved and the name in it, after following
// the links that the last name is (a dangling one too, to the name it points to).
struct Place {
  std::string folder;  // resolved
  std::string name;
};

std::optional<Place> place_of(const std::string& path) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = ::readlink(p.c_str(), target.data(), PATH_MAX);
    if (n <= 0) break;
    const fs::path to(std::string(target.data(), static_cast<std::size_t>(n)));
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return std::nullopt;  // a folder
  const auto folder = real_folder(p.parent_path());
  if (!folder) return std::nullopt;
  return Place{*folder, name};
}

bool same_file(const struct stat& a, const std::string& path) {
  struct stat b {};
  return !path.empty() && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

bool catalogue_file(Catalogue& cat, const std::string& path) {
  if (path.empty()) return false;
  const std::string folder = cat.store().directory();
  const std::string anchor = anchor_file();
  std::vector<std::string> names{anchor, "KORVEN.INI"};
  for (Table* t : cat.tables()) names.push_back(t->layout().path());

  // By name in the catalogue's folder: also the journals that only a commit makes, and the
  // files a creation lays out before it moves them into place.
  if (const auto place = place_of(path)) {
    const auto home = real_folder(folder);
    if (home && *home == place->folder) {
      const std::string own = upper(place->name);
      if (own.starts_with(upper(anchor) + "-")) return true;  // its journals
      for (const std::string& n : names) {
        const std::string u = upper(n);
        if (own == u || own == u + "-JOURNAL" || own == u + "-NEW" || own == u + "-NEW-JOURNAL")
          return true;
      }
    }
  }
  // By identity: another name of a file that exists (a hard link, a folder reached by
  // another way, a file system that ignores letter case).
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  for (const std::string& n : names) {
    const std::string p = cat.store().path(n);
    if (same_file(target, p) || same_file(target, p + "-journal")) return true;
  }
  return false;
}

}  // namespace kv::data
