// The database's defined fields and their numbers (1-999), kept in <db>.dfd.
#pragma once

#include <vector>

#include "idb/FieldTable.h"

class FIELDDEFTABLE {
 public:
  FIELDDEFTABLE() { Entries.reserve(500); }
  FIELDDEFTABLE& operator=(const FIELDDEFTABLE& other);
  void AddEntry(const FIELDDEF& def);
  void AppendEntry(const FIELDDEF& def);
  void GetEntry(int n, FIELDDEF* out) const;
  void GetEntryByName(const STRING& name, FIELDDEF* out) const;
  int GetNextFieldNumber() const;
  int GetTotalEntries() const { return static_cast<int>(Entries.size()); }
  int GetCapacity() const { return Capacity; }
  int IsChanged() const { return Changed; }
  void Read(const STRING& fileName);
  // False, with the C library's text for the name written and traced, when the file cannot be
  // created; the table then stays changed.
  bool Write(const STRING& fileName);

 private:
  void Grow();
  std::vector<FIELDDEF> Entries;
  int Capacity = 500;
  int Changed = 0;
};
