// The translator's entry points: the Jet → SQLite pipeline (lex, rewrite per statement, render)
// and the bounded, thread-safe cache in front of it. Modules send the same statement shapes again
// and again, so a hit costs a hash and a copy.
#include "sql/translator.h"

#include <list>
#include <mutex>
#include <unordered_map>

#include "com/error.h"
#include "jet_rewriter.h"
#include "lexer.h"

namespace sql {

namespace {

struct Key {
  std::string_view text;
  Dialect from;
  Target to;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const noexcept {
    return std::hash<std::string_view>{}(k.text) ^ (static_cast<std::size_t>(k.from) * 31 + static_cast<std::size_t>(k.to)) * 0x9E3779B97F4A7C15ull;
  }
};

// Least recently used entries go first once the cache is full.
class Cache {
 public:
  static constexpr std::size_t kCapacity = 4096;

  bool Find(const Key& key, std::string& out) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    order_.splice(order_.begin(), order_, it->second);
    out = it->second->result;
    return true;
  }

  void Store(const Key& key, const std::string& result) {
    std::lock_guard lock(mutex_);
    if (index_.count(key)) return;
    order_.push_front(Entry{std::string(key.text), key.from, key.to, result});
    Entry& e = order_.front();
    index_.emplace(Key{e.text, e.from, e.to}, order_.begin());
    if (order_.size() > kCapacity) {
      Entry& last = order_.back();
      index_.erase(Key{last.text, last.from, last.to});
      order_.pop_back();
    }
  }

  std::size_t Size() {
    std::lock_guard lock(mutex_);
    return order_.size();
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    index_.clear();
    order_.clear();
  }

 private:
  struct Entry {
    std::string text;
    Dialect from;
    Target to;
    std::string result;
  };
  std::mutex mutex_;
  std::list<Entry> order_;  // most recent first; keys view the entries' text
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

std::string JetToSqlite(std::string_view text) {
  detail::TranslationScope scope;
  detail::Nodes nodes = detail::Lex(text);
  std::string out;
  for (detail::Nodes& statement : detail::Split(std::move(nodes), detail::Kind::Semicolon)) {
    for (const std::string& s : detail::RewriteStatement(std::move(statement))) {
      if (s.empty()) continue;
      if (!out.empty()) out += "; ";
      out += s;
    }
  }
  return out;
}

}  // namespace

std::string TranslateUncached(std::string_view statement, Dialect from, Target to) {
  if (from != Dialect::Jet || to != Target::SQLite) {
    throw com::ComError(com::E_NOTIMPL, "sql.Translate", "Only Jet SQL to SQLite is translated so far.");
  }
  return JetToSqlite(statement);
}

std::string Translate(std::string_view statement, Dialect from, Target to) {
  Cache& cache = TheCache();
  Key key{statement, from, to};
  std::string out;
  if (cache.Find(key, out)) return out;
  out = TranslateUncached(statement, from, to);
  cache.Store(key, out);
  return out;
}

std::string IndexStorageName(std::string_view table, std::string_view index) {
  std::string out(table);
  out += '.';
  out += index;
  return out;
}

std::string_view IndexNameFromStorage(std::string_view stored) {
  std::size_t dot = stored.rfind('.');
  return dot == std::string_view::npos ? stored : stored.substr(dot + 1);
}

std::size_t CachedTranslations() { return TheCache().Size(); }
void ClearTranslationCache() { TheCache().Clear(); }

}  // namespace sql
