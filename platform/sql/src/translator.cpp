// The translator's entry points: the Jet → SQLite and T-SQL → PostgreSQL pipelines (lex, rewrite
// per statement, render) and the bounded, thread-safe cache in front of them. Modules send the same statement shapes again
// and again, so a hit costs a hash and a copy.
#include "sql/translator.h"

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <unordered_map>

#include "com/error.h"
#include "jet_rewriter.h"
#include "lexer.h"
#include "literal_mask.h"
#include "tsql_rewriter.h"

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

// Entries by key, the least recently used going first once there are `capacity` of them or they
// hold more than `maxBytes` together (each as its value's Bytes() counts, roughly), under one
// mutex.
template <class Value>
class BoundedCache {
 public:
  BoundedCache(std::size_t capacity, std::size_t maxBytes) : capacity_(capacity), maxBytes_(maxBytes) {}

  // Hands the value kept for `key` to `take` (under the lock: it copies what it needs).
  template <class Take>
  bool Find(const Key& key, Take take) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    order_.splice(order_.begin(), order_, it->second);
    take(std::as_const(it->second->value));
    return true;
  }

  // Keeps `value` for `key`, in place of what it held.
  void Store(const Key& key, Value value) {
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
      bytes_ -= it->second->bytes;
      auto entry = it->second;
      index_.erase(it);
      order_.erase(entry);
    }
    order_.push_front(Entry{std::string(key.text), key.from, key.to, std::move(value), 0});
    Entry& e = order_.front();
    e.bytes = sizeof(Entry) + e.text.capacity() + 64 + e.value.Bytes();  // and its index node
    bytes_ += e.bytes;
    index_.emplace(Key{e.text, e.from, e.to}, order_.begin());
    while (order_.size() > capacity_ || (bytes_ > maxBytes_ && order_.size() > 1)) {
      Entry& last = order_.back();
      bytes_ -= last.bytes;
      index_.erase(Key{last.text, last.from, last.to});
      order_.pop_back();
    }
  }

  // How many entries `pred` holds for.
  template <class Pred>
  std::size_t Count(Pred pred) {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(order_.begin(), order_.end(), [&](const Entry& e) { return pred(e.value); }));
  }
  std::size_t Size() {
    std::lock_guard lock(mutex_);
    return order_.size();
  }
  std::size_t ByteSize() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    index_.clear();
    order_.clear();
    bytes_ = 0;
  }

 private:
  struct Entry {
    std::string text;
    Dialect from;
    Target to;
    Value value;
    std::size_t bytes;
  };
  const std::size_t capacity_, maxBytes_;
  std::mutex mutex_;
  std::size_t bytes_ = 0;
  std::list<Entry> order_;  // most recent first; keys view the entries' text
  std::unordered_map<Key, typename std::list<Entry>::iterator, KeyHash> index_;
};

// The translations by statement text: the steps, their joined text and whether a hook is among
// them. At most 4,096 and 32 MiB; long one-off texts (an IN list of thousands of ids) would push
// out the statements that come back, so texts over 16 KiB are not kept.
struct Translation {
  std::vector<Step> steps;
  std::string joined;
  bool hooked = false;
  std::size_t Bytes() const {
    std::size_t n = joined.capacity();
    for (const Step& s : steps) {
      n += sizeof(Step) + s.sql.capacity() + s.hook.capacity() + s.into.capacity() + s.query.capacity() + s.condition.capacity() +
           s.parameters.capacity();
      for (const std::string& a : s.arguments) n += sizeof(a) + a.capacity();
      n += s.columns.size() * sizeof(ColumnType) * 2;
    }
    return n;
  }
};
constexpr std::size_t kMaxStatement = 16u << 10;

BoundedCache<Translation>& TheCache() {
  static BoundedCache<Translation> cache(4096, 32u << 20);
  return cache;
}

// Statement shapes (literal_mask.h), 2,048 and 16 MiB at most. A shape met once is only
// remembered; met again with other literals, its translation is made from a probe and checked
// against the statement's own before it serves; a shape whose translation reads its literals
// is remembered as one that serves nothing.
struct Shape {
  enum class State { Seen, Usable, Unusable } state = State::Seen;
  std::shared_ptr<const detail::ShapeTemplate> translation;  // Usable only
  std::size_t Bytes() const { return translation ? translation->Bytes() : 0; }
};

BoundedCache<Shape>& TheShapes() {
  static BoundedCache<Shape> shapes(2048, 16u << 20);
  return shapes;
}

bool HasConcat(const detail::Nodes& v) {
  for (const detail::Node& n : v)
    if (n.IsOp("&") || (n.Is(detail::Kind::Group) && HasConcat(n.kids))) return true;
  return false;
}

std::vector<Step> JetToSqlite(std::string_view text) {
  detail::SetErrorSource(Dialect::Jet);
  detail::TranslationScope scope;
  detail::Nodes nodes = detail::Lex(text);
  // Where each statement's text ends: a kept query is stored as it was written.
  std::vector<std::size_t> ends;
  for (const detail::Node& n : nodes)
    if (n.Is(detail::Kind::Semicolon)) ends.push_back(n.pos);
  ends.push_back(text.size());
  std::vector<Step> out;
  std::vector<detail::DeclaredParameter> declared;  // a PARAMETERS statement's, for the next one
  std::size_t index = 0, from = 0;
  for (detail::Nodes& statement : detail::Split(std::move(nodes), detail::Kind::Semicolon)) {
    const std::size_t to = ends[std::min(index++, ends.size() - 1)];
    const std::string_view own = text.substr(from, to - from);
    from = to + 1;
    if (statement.empty()) continue;
    detail::StatementInfo& info = detail::CurrentStatement();
    info = {};
    if (statement.front().IsWord("PARAMETERS")) {
      if (!declared.empty()) detail::ThrowSyntax("Syntax error in PARAMETER clause '" + detail::Excerpt(own, 0) + "'.");
      declared = detail::ReadParametersClause(statement, own);
      if (declared.empty()) detail::ThrowSyntax("Syntax error in PARAMETER clause '" + detail::Excerpt(own, 0) + "'.");
      continue;
    }
    Step hooked;
    if (detail::JetProcedureStep(statement, own, hooked) || detail::JetDefaultStep(statement, hooked)) {
      if (!declared.empty()) detail::ThrowSyntax("A PARAMETERS declaration must be followed by a query.");
      out.push_back(std::move(hooked));
      continue;
    }
    // Rewrites that repeat an operand (&) or move one ahead of others (TRANSFORM's PIVOT list,
    // an UPDATE over a join) must keep every placeholder bound to its own value; declared
    // parameters are numbered by their declaration.
    std::vector<ValueType> types;
    if (!declared.empty()) {
      detail::BindParameters(statement, declared);
      for (const detail::DeclaredParameter& p : declared) types.push_back(p.type);
      declared.clear();
    } else if (statement.front().IsWord("TRANSFORM") || statement.front().IsWord("UPDATE") || HasConcat(statement)) {
      detail::NumberPlaceholders(statement);
    }
    std::size_t first = out.size();
    for (std::string& s : detail::RewriteStatement(std::move(statement))) {
      if (s.empty()) continue;
      Step step;
      step.sql = std::move(s);
      out.push_back(std::move(step));
    }
    if (out.size() > first) {
      out.back().columns = std::move(info.columns);
      out.back().into = std::move(info.into);
      out.back().query = std::move(info.query);
      out[first].parameters = std::move(types);
    }
  }
  if (!declared.empty()) detail::ThrowSyntax("A PARAMETERS declaration must be followed by a query.");
  return out;
}

// The steps' text, and whether a hook is among them.
std::string Join(const std::vector<Step>& steps, bool& hooked) {
  std::string out;
  hooked = false;
  for (const Step& s : steps) {
    hooked = hooked || s.IsHook() || !s.condition.empty();
    if (!out.empty()) out += "; ";
    out += s.sql;
  }
  return out;
}

[[noreturn]] void ThrowHooked(std::string_view statement) {
  detail::SetErrorSource(Dialect::TSql);
  detail::ThrowSyntax("The statement '" + detail::Excerpt(statement, 0) +
                      "' reads the system catalog or administers the server: the provider answers it.");
}

}  // namespace

std::vector<Step> TranslateStepsUncached(std::string_view statement, Dialect from, Target to) {
  if (from == Dialect::Jet && to == Target::SQLite) return JetToSqlite(statement);
  if (from == Dialect::TSql && to == Target::PostgreSQL) return detail::TsqlToPostgres(statement);
  throw com::ComError(com::E_NOTIMPL, "sql.Translate", "Jet SQL is translated for SQLite, and T-SQL for PostgreSQL, only.");
}

std::string TranslateUncached(std::string_view statement, Dialect from, Target to) {
  bool hooked = false;
  std::string out = Join(TranslateStepsUncached(statement, from, to), hooked);
  if (hooked) ThrowHooked(statement);
  return out;
}

namespace {

// The statement's translation, and whether it read a literal's value.
std::vector<Step> TranslateReading(std::string_view statement, Dialect from, Target to, bool& read) {
  detail::ClearLiteralRead();
  std::vector<Step> steps = TranslateStepsUncached(statement, from, to);
  read = detail::LiteralWasRead();
  return steps;
}

// The statement's steps from its shape's translation, when the shape serves.
bool FromShape(std::string_view statement, Dialect from, Target to, const detail::MaskedStatement& m,
               std::vector<Step>& steps) {
  Shape shape;
  if (!TheShapes().Find(Key{m.shape, from, to}, [&](const Shape& s) { shape = s; }) || shape.state != Shape::State::Usable)
    return false;
  steps = shape.translation->Fill(detail::RenderedLiterals(statement, from, m));
  return true;
}

// What the statement's own translation (`steps`) teaches about its shape.
void LearnShape(std::string_view statement, Dialect from, Target to, const detail::MaskedStatement& m,
                const std::vector<Step>& steps, bool read) {
  auto& shapes = TheShapes();
  const Key key{m.shape, from, to};
  Shape known;
  const bool seen = shapes.Find(key, [&](const Shape& s) { known = s; });
  if (seen && known.state != Shape::State::Seen) return;
  auto unusable = [&] { shapes.Store(key, Shape{Shape::State::Unusable, nullptr}); };
  if (read) return unusable();
  if (!seen) return shapes.Store(key, Shape{});
  std::vector<std::string> standIns;
  const std::string probe = detail::ProbeText(statement, m, standIns);
  std::vector<Step> probed;
  try {
    bool probeRead = false;
    probed = TranslateReading(probe, from, to, probeRead);
    if (probeRead) return unusable();
  } catch (const com::ComError&) {
    return unusable();
  }
  auto shape = std::make_shared<detail::ShapeTemplate>();
  if (!shape->Build(probed, standIns) || shape->Fill(detail::RenderedLiterals(statement, from, m)) != steps)
    return unusable();
  shapes.Store(key, Shape{Shape::State::Usable, std::move(shape)});
}

// The steps of `statement`: from the text cache, else its shape, else translated (and both
// caches learn from it).
std::vector<Step> CachedSteps(std::string_view statement, Dialect from, Target to, std::string* joined, bool* hooked) {
  auto& cache = TheCache();
  Key key{statement, from, to};
  std::vector<Step> steps;
  const bool found = cache.Find(key, [&](const Translation& t) {
    if (joined) {
      *joined = t.joined;
      *hooked = t.hooked;
    } else {
      steps = t.steps;
    }
  });
  if (found) return steps;
  // A shape's translation is filled with the literals unread: a literal the translator would
  // refuse must be refused here.
  detail::SetErrorSource(from);
  detail::RequireWholeText(statement);
  detail::MaskedStatement m;
  const bool masked = statement.size() <= kMaxStatement && detail::MaskLiterals(statement, from, m);
  if (masked && FromShape(statement, from, to, m, steps)) {
    if (joined) *joined = Join(steps, *hooked);
    return steps;
  }
  bool read = false;
  steps = TranslateReading(statement, from, to, read);
  bool isHooked = false;
  std::string text = Join(steps, isHooked);
  if (statement.size() <= kMaxStatement) cache.Store(key, Translation{steps, text, isHooked});
  if (masked && !isHooked) LearnShape(statement, from, to, m, steps, read);
  if (joined) {
    *joined = std::move(text);
    *hooked = isHooked;
  }
  return steps;
}

}  // namespace

std::vector<Step> TranslateSteps(std::string_view statement, Dialect from, Target to) {
  return CachedSteps(statement, from, to, nullptr, nullptr);
}

std::string Translate(std::string_view statement, Dialect from, Target to) {
  std::string out;
  bool hooked = false;
  CachedSteps(statement, from, to, &out, &hooked);
  if (hooked) ThrowHooked(statement);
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
std::size_t CachedTranslationBytes() { return TheCache().ByteSize(); }
std::size_t CachedShapes() {
  return TheShapes().Count([](const Shape& s) { return s.state == Shape::State::Usable; });
}
void ClearTranslationCache() {
  TheCache().Clear();
  TheShapes().Clear();
}

}  // namespace sql
