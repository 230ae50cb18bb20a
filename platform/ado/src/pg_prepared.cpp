// The session's named statements (see pg_prepared.h).
#include "pg_prepared.h"

#include <functional>

#include "engine.h"

namespace ado::detail {

PgPreparedStatements::Use PgPreparedStatements::For(std::string_view sql, bool allowed) {
  // The index is searched before anything else, so a text already prepared keeps its name even
  // when `allowed` is false.
  if (auto it = index_.find(sql); it != index_.end()) {
    kept_.splice(kept_.begin(), kept_, it->second);
    return {it->second->name, false};
  }
  if (!IsPlainDml(sql)) return {};
  // The first run of a text only counts it: most texts with values written in come once.
  const std::size_t hash = std::hash<std::string_view>{}(sql);
  // Past kSightings hashes the whole set is emptied and only this text's is put back, so others
  // count as unseen again.
  if (seen_.insert(hash).second) {
    if (seen_.size() > kSightings) {
      seen_.clear();
      seen_.insert(hash);
    }
    return {};
  }
  // The hash stays in seen_, so the next allowed run prepares the text at once.
  if (!allowed) return {};
  return {"bv_p" + std::to_string(++next_), true};
}

void PgPreparedStatements::Prepared(std::string_view sql, const std::string& name) {
  kept_.push_front(Kept{std::string(sql), name});
  index_.emplace(kept_.front().sql, kept_.begin());
  seen_.erase(std::hash<std::string_view>{}(sql));
  if (kept_.size() > kKept) {
    dropped_.push_back(std::move(kept_.back().name));
    // The key is a view into the entry's own sql, so the index lets go before pop_back frees that
    // string.
    index_.erase(kept_.back().sql);
    kept_.pop_back();
  }
}

void PgPreparedStatements::Forget(std::string_view sql) {
  auto it = index_.find(sql);
  if (it == index_.end()) return;
  dropped_.push_back(std::move(it->second->name));
  auto entry = it->second;
  index_.erase(it);
  kept_.erase(entry);
}

void PgPreparedStatements::ForgetAll() {
  for (Kept& k : kept_) dropped_.push_back(std::move(k.name));
  index_.clear();
  kept_.clear();
}

void PgPreparedStatements::Clear() {
  index_.clear();
  kept_.clear();
  seen_.clear();
  // Unlike ForgetAll, no names are left to deallocate: prepared statements end with their session.
  dropped_.clear();
}

std::vector<std::string> PgPreparedStatements::TakeDropped() {
  std::vector<std::string> out;
  out.swap(dropped_);
  return out;
}

}  // namespace ado::detail
