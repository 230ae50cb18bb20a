// The signed-in user's preference document: a small XML document of category/name/value
// entries kept in the user's "preferences" row of INTERNAL_users_data. It is loaded on first
// use and written back after every change, so nothing is lost when the program ends without
// closing the document.
#pragma once

#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace xml { class Document; class Node; }

namespace benivo {

class DataStoreJet;

class UserPreferences {
 public:
  UserPreferences();
  ~UserPreferences();

  // The entry's text; `defaultValue` when there is none and it was passed, else Empty.
  com::Variant Get(DataStoreJet& store, const std::string& category, const std::string& name,
                   const com::Variant& defaultValue);
  // Creates, changes or (for Empty) removes the entry, then stores the document.
  void Put(DataStoreJet& store, const std::string& category, const std::string& name, const com::Variant& value);
  // Stores "<prefs/>" (or, re-initialising, the empty text) and drops the loaded document.
  void Reset(DataStoreJet& store, bool reInitialize);
  // Reloads the document from the database.
  void Load(DataStoreJet& store);
  void EnsureLoaded(DataStoreJet& store);
  // Stores the loaded document; `release` drops it afterwards.
  void Write(DataStoreJet& store, bool release);
  // Forgets the loaded document without storing it.
  void Drop();
  bool IsLoaded() const { return document_ != nullptr; }

 private:
  com::ComPtr<xml::Node> Find(const std::string& category, const std::string& name) const;

  com::ComPtr<xml::Document> document_;
};

}  // namespace benivo
