// The JSON document of korven-export: its name, version and keys, shared by the writer
// and the reader.
#pragma once

namespace kv::exchange::json_keys {

inline constexpr const char* kFormatName = "korven-catalogue";
inline constexpr int kVersion = 1;

}  // namespace kv::exchange::json_keys
