// Table: keys deferred during a long run of adds, and built again in one pass each.
#include <algorithm>

#include "data/table.hpp"
#include "data/table_impl.hpp"

namespace kv::data {

using detail::guarded;

// Drops the index of each key not in keep and notes the key's number in deferred, from which
// build_deferred_keys() makes it again. Until then verify() finds an index missing and answers 46.
Status Table::defer_keys(std::initializer_list<KeyId> keep) {
  int code = OK;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_)) != OK) return;
        impl_->conn->quiesce();
        for (std::size_t k = 0; k < layout_.keys.size(); ++k) {
          const int key = static_cast<int>(k);
          const bool kept = std::any_of(keep.begin(), keep.end(), [&](KeyId id) { return id.index == key; });
          auto& deferred = impl_->deferred;
          // A key deferred by an earlier call has no index left, so a second DROP INDEX would
          // fail.
          if (kept || std::find(deferred.begin(), deferred.end(), key) != deferred.end()) continue;
          const std::string sql = "DROP INDEX " + impl_->schema + ".\"" + layout_.keys[k].name + "\"";
          const int rc = detail::exec(impl_->db(), sql.c_str());
          if (rc != SQLITE_OK) {
            code = impl_->error_of(rc);
            return;
          }
          // Noted only once the drop succeeded: after a failure, the keys dropped so far are still
          // listed for building.
          deferred.push_back(key);
        }
      },
      code);
  return fail(code);
}

Status Table::build_deferred_keys() {
  int code = OK;
  guarded(
      [&] {
        if ((code = detail::usable(is_open(), layout_)) != OK) return;
        impl_->conn->quiesce();
        auto& deferred = impl_->deferred;
        while (!deferred.empty()) {
          // The same index_tail() text that verify() compares with the stored definition.
          const std::string sql =
              "CREATE INDEX " + impl_->schema + "." + detail::index_tail(layout_, deferred.back());
          const int rc = detail::exec(impl_->db(), sql.c_str());
          if (rc != SQLITE_OK) {
            code = impl_->error_of(rc);
            return;
          }
          // Removed only once built: with {1, 2} deferred, a failure on 1 leaves {1} for the next
          // call.
          deferred.pop_back();
        }
      },
      code);
  return fail(code);
}

}  // namespace kv::data
