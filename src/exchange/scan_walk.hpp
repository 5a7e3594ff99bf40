// The walk of a music folder: every regular file under it, depth first, each folder's
// names in byte order, streamed (only the folders on the way down are held).
//
// Symbolic links are followed; a folder reached a second time (a link loop, or two links
// to one folder) is not walked again. Whatever cannot be walked is handed to `problem`
// with its path, and the walk goes on: a folder that cannot be read, a link that leads
// nowhere or round in a circle, a name that went while the walk read its folder.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

namespace kv::exchange {

struct WalkHandlers {
  std::function<void(const std::string& path, const struct stat& st)> file;
  std::function<void(const std::string& path, const std::string& what)> problem;
  std::function<void(const std::string& path)> other;  // neither a file nor a folder
};

// Walks root (a folder); false with why when root itself cannot be walked.
bool walk_folder(const std::string& root, const WalkHandlers& on, std::string& why);

}  // namespace kv::exchange
