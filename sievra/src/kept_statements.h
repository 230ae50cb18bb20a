// The statements the smart lists were given, kept for the next open of the same list
// (SmartListEngine::GenerateItemList): a list's page is opened again and again with nothing of
// its definition changed, and making its statement costs more than reading its first page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "com/variant.h"

namespace sievra {

// A member the engine set on a list's item list, or a filter it appended, in its order.
struct ItemListSetting {
  std::string member;
  com::Variant value;
  bool call = false;  // a method called with the value (appendfilter); else a property put
};

// One list's generated statement: what its item list was given and the list's where document,
// with what the statement took in that can change while its key stays the same: the dates of
// the date presets (worked out by the database, whose today moves) and the fiscal year's
// month and day when a text used them.
struct KeptStatement {
  std::vector<ItemListSetting> settings;
  std::string whereXml;
  struct Preset {
    std::string expression, text;  // the text the database worked out: the expression's macros expanded
    double date = 0;               // what it gave (the statement's literal is made of it alone)
  };
  std::vector<Preset> presets;
  // On a file, the day the presets were worked out on when every one reads only the day (they
  // give the same dates while the file's day is that one); none on a server or otherwise.
  std::optional<double> fileDay;
  bool fiscalUsed = false;
  std::string fiscalMonth, fiscalDay;
  // The builder schema's index the key names by its address, held so that no other index can
  // come to that address while the statement is kept.
  std::shared_ptr<const void> schema;
};

// The kept statements by key (the list's definition and what its statement depends on, see
// Engine.cpp), the most recently used few: a list whose definition changed has a new key, and
// its old statement goes when it is the least recently used.
class KeptStatements {
 public:
  static constexpr std::size_t kMost = 64;

  static KeptStatements& Instance();

  std::shared_ptr<const KeptStatement> Find(const std::string& key);
  void Keep(const std::string& key, std::shared_ptr<const KeptStatement> statement);
  void Clear();
  std::size_t Size();

 private:
  struct Entry {
    std::shared_ptr<const KeptStatement> statement;
    std::uint64_t used = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::uint64_t clock_ = 0;
};

}  // namespace sievra
