// The statements a PostgreSQL session keeps prepared under names of its own. A plain DML
// statement the connection sends a second time is prepared then (parsed and analysed once, and
// planned once when it takes no parameters), and every later run only binds and executes it:
// the server's share of a short statement is mostly that parse and plan. One-off texts (values
// written into the text) are never prepared. At most kKept are held, the least recently used
// dropped first; their names wait in Dropped() for the engine to deallocate (kDeallocateBatch
// at a time).
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ado::detail {

class PgPreparedStatements {
 public:
  static constexpr std::size_t kKept = 128;
  static constexpr std::size_t kSightings = 4096;  // texts remembered as seen once
  // Names let go are deallocated this many at a time, in one trip: texts with values written in
  // that come back more often than the kept ones would otherwise cost a trip each.
  static constexpr std::size_t kDeallocateBatch = 32;

  // How to run `sql`: unnamed (`name` empty), prepared now under `name` (`prepare`), or as the
  // statement prepared under `name` earlier. `allowed` false leaves a statement not yet
  // prepared unnamed (the sighting still counts).
  struct Use {
    std::string name;
    bool prepare = false;
  };
  Use For(std::string_view sql, bool allowed = true);
  // The server accepted the Parse of `sql` under `name`.
  void Prepared(std::string_view sql, const std::string& name);
  // The server refused to run the prepared `sql` (its plan no longer fits, or it is gone): its
  // name is dropped and the text runs unnamed until it is prepared again.
  void Forget(std::string_view sql);
  // Every kept statement let go (their names wait in Dropped()): after a definition that drops
  // or makes again what kept plans read, the texts are prepared anew on their next sighting
  // rather than found refused, which inside a transaction would end it.
  void ForgetAll();
  // A new session: nothing is prepared on it.
  void Clear();
  // Names no longer used, for DEALLOCATE; emptied by the call.
  std::vector<std::string> TakeDropped();
  bool HasDropped() const { return !dropped_.empty(); }
  std::size_t DroppedCount() const { return dropped_.size(); }
  std::size_t Size() const { return kept_.size(); }

 private:
  struct Kept {
    std::string sql, name;
  };
  std::list<Kept> kept_;  // most recently used first
  std::unordered_map<std::string_view, std::list<Kept>::iterator> index_;
  std::unordered_set<std::size_t> seen_;  // hashes of texts sent once
  std::vector<std::string> dropped_;
  unsigned long next_ = 0;
};

}  // namespace ado::detail
