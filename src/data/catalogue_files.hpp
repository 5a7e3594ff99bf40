// The files no output may be written to: the catalogue's own.
//
// Every place that writes a report, a label run or an export to a path asks here first,
// whatever gave the path (the device window, the printer setting, korven-export -o). A
// path is taken as opening it would take it: symbolic links are followed to the end (also
// a link whose target does not exist yet), and ".." and links in the folders on the way
// are resolved.
#pragma once

#include <string>

#include "data/catalogue.hpp"

namespace kv::data {

// True when path names a file of the catalogue: one of its record files (every file of
// cat.tables()), the store's anchor, the journal of any of them (also one that does not
// exist now: a commit makes it) or the settings file KORVEN.INI. Compared
// by name in the catalogue's folder, in any letter case, and by identity with the files
// that exist (so that a hard link is found too).
bool catalogue_file(Catalogue& cat, const std::string& path);

}  // namespace kv::data
