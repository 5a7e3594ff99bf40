#include "data/store.hpp"

namespace kv::data {

Store::Store(std::string directory) : directory_(std::move(directory)) {}

Store::~Store() = default;

std::string Store::path(std::string_view name) const {
  if (directory_.empty()) return std::string(name);
  std::string p = directory_;
  if (p.back() != '/') p += '/';
  return p.append(name);
}

Store& Store::current_directory() {
  // Never destroyed: record files kept in objects of static storage may still close on it
  // at exit, in whatever order those objects go.
  static Store* store = new Store("");
  return *store;
}

}  // namespace kv::data
