// The JSON document of korven-export: its name, version and keys, shared by the writer
// and the reader.
#pragma once

namespace kv::exchange::json_keys {

inline constexpr const char* kFormatName = "korven-catalogue";
// 2: a title's details and loans and a song's details (a version 1 file holds none).
inline constexpr int kVersion = 2;

}  // namespace kv::exchange::json_keys
