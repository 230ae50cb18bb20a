// One document type object per name for a database, created on first use. The table lists all
// document types the engine knows by name, each with its type; an unknown name gets the default
// type.
#pragma once

#include <array>
#include <memory>

#include "idb/DocType.h"
#include "idb/String.h"

class DOCTYPE_REGISTRY {
 public:
  static constexpr int kCount = 37;
  static const std::array<const char*, kCount>& Names();

  explicit DOCTYPE_REGISTRY(IDBOBJ* db);
  DOCTYPE_REGISTRY(const DOCTYPE_REGISTRY&) = delete;
  DOCTYPE_REGISTRY& operator=(const DOCTYPE_REGISTRY&) = delete;
  ~DOCTYPE_REGISTRY() = default;
  // Null only for a name of the table without a type (none now).
  DOCTYPE* GetDocType(const STRING& name);
  void ListNames(STRINGLIST* out) const;
  DOCTYPE* GetDefault() const { return Default.get(); }

 private:
  IDBOBJ* Db;
  std::unique_ptr<DOCTYPE> Default;
  std::array<std::unique_ptr<DOCTYPE>, kCount> Slots;
};
