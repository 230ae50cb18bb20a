// The signed-in user's preference document: a small XML document of category/name/value
// entries kept in the user's "preferences" row of INTERNAL_users_data. It is loaded on first
// use and kept in memory; changes are stored by Write (closing the document writes it), and a
// caller that must store at once says so (Put's writeThrough).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace xml { class Document; class Node; }

namespace benivo {

// The per-user rows a store keeps (INTERNAL_users_data): Empty when there is no row; writing
// Empty deletes the row, the empty text is stored like any other.
class UserDataRows {
 public:
  virtual com::Variant GetUserData(std::int32_t userId, const std::string& key) = 0;
  virtual void PutUserData(std::int32_t userId, const std::string& key, const com::Variant& value) = 0;

 protected:
  ~UserDataRows() = default;
};

class UserPreferences {
 public:
  UserPreferences();
  ~UserPreferences();

  // The entry's text; `defaultValue` when there is none and it was passed, else Empty.
  com::Variant Get(UserDataRows& store, const std::string& category, const std::string& name,
                   const com::Variant& defaultValue);
  // Creates, changes or (for Empty) removes the entry; `writeThrough` also stores the document,
  // else the change waits in memory for a later Write.
  void Put(UserDataRows& store, const std::string& category, const std::string& name, const com::Variant& value,
           bool writeThrough);
  // Stores "<prefs/>" (or, re-initialising, the empty text) and drops the loaded document.
  void Reset(UserDataRows& store, bool reInitialize);
  // Reloads the document from the database.
  void Load(UserDataRows& store);
  void EnsureLoaded(UserDataRows& store);
  // What runs after a first load (not after Load): the conversion of older preference storage,
  // told whether the user had a stored document.
  void SetAfterFirstLoad(std::function<void(bool hadDocument)> step) { afterFirstLoad_ = std::move(step); }
  // Stores the loaded document; `release` drops it afterwards.
  void Write(UserDataRows& store, bool release);
  // Forgets the loaded document without storing it.
  void Drop();
  bool IsLoaded() const { return document_ != nullptr; }

 private:
  com::ComPtr<xml::Node> Find(const std::string& category, const std::string& name) const;

  com::ComPtr<xml::Document> document_;
  bool hadDocument_ = false;
  std::function<void(bool)> afterFirstLoad_;
};

}  // namespace benivo
