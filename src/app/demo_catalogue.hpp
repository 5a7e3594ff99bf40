// Fills a catalogue from a track list in CSV (album_id, album, artist, genre, track_no,
// track, composer, milliseconds), for the demo catalogue and for benchmarks.
#pragma once

#include <string>

#include "data/catalogue.hpp"

namespace kv::app {

// Adds the titles, songs and lookup entries of the CSV file to the catalogue's open files.
// Returns "" on success or a message.
std::string import_tracks(data::Catalogue& cat, const std::string& csv_path);

}  // namespace kv::app
