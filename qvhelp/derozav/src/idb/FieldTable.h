// The field table a record carries, the name=value dictionary of field types and data file
// names, attribute lists, and field definitions.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "idb/Field.h"
#include "idb/String.h"

// The attribute sets of field definitions and query terms.
inline constexpr const char* kPrivateSet = "1.2.840.10003.3.1000.34.1";
inline constexpr const char* kBib1Set = "1.2.840.10003.3.1";

class FIELDTABLE {
 public:
  FIELDTABLE();
  FIELDTABLE(const FIELDTABLE& other) { *this = other; }
  FIELDTABLE& operator=(const FIELDTABLE& other);
  void AddEntry(const FIELD& field);
  void GetEntry(int n, FIELD* out) const;
  const FIELD& Entry(int n) const { return Entries[static_cast<size_t>(n - 1)]; }
  int GetTotalEntries() const { return static_cast<int>(Entries.size()); }
  int GetCapacity() const { return Capacity; }
  void Resize(int n);
  void Write(FILE* stream) const;
  void Read(FILE* stream);

 private:
  std::vector<FIELD> Entries;
  int Capacity = 100;
};

// A hashed dictionary of "name=value" entries. Each slot keeps the name beside its hash, so two
// names that hash alike are two entries: the hash is weak (names of the same letters around the
// same first letter share it, "post" and "pots"), and one entry for both would give the second
// field the first one's type.
class FIELDTYPES {
 public:
  explicit FIELDTYPES(int size = 997);
  // 0 added, 1 the name was already present (nothing changes), 2 no free slot.
  int AddEntry(const char* entry);
  void GetValue(const char* name, STRING* out) const;
  static int32_t Hash(const char* name);

 private:
  struct Slot {
    int32_t Key = -1;
    bool Occupied = false;
    std::string Name;
    std::string Value;
  };
  // The slot holding name, or the first free slot on its probe path; -1 when the path is full.
  int Probe(const std::string& name, int32_t hash) const;
  std::vector<Slot> Slots;
};

class ATTRIBUTELIST {
 public:
  ATTRIBUTELIST() = default;
  ATTRIBUTELIST(const ATTRIBUTELIST& other) { *this = other; }
  // Empties the list and appends copies of the other's entries; the list keeps its own
  // capacity and grows from it as appends find it full.
  ATTRIBUTELIST& operator=(const ATTRIBUTELIST& other);
  void AddEntry(const ATTRIBUTE& attribute);
  void GetEntry(int n, ATTRIBUTE* out) const;
  void SetEntry(int n, const ATTRIBUTE& attribute);
  void DeleteEntry(int n);
  int GetTotalEntries() const { return static_cast<int>(Entries.size()); }
  int GetCapacity() const { return Capacity; }
  void Resize(int n);
  int Find(const STRING& setId, int type) const;
  int Find(const STRING& setId, int type, int value) const;
  void SetAttribute(const STRING& setId, int type, const STRING& value);
  void SetAttribute(const STRING& setId, int type, int value);
  bool GetAttribute(const STRING& setId, int type, STRING* out) const;
  bool GetAttribute(const STRING& setId, int type, int* out) const;
  void DeleteAttribute(const STRING& setId, int type, int value);

  void SetFieldName(const STRING& name);
  bool GetFieldName(STRING* out) const { return GetAttribute(kPrivateSet, 1, out); }
  void SetFieldType(const STRING& type);
  bool GetFieldType(STRING* out) const { return GetAttribute(kPrivateSet, 8, out); }
  void SetRelation(int relation) { SetAttribute(kPrivateSet, 2, relation); }
  int GetRelation() const;
  void SetStructure(int structure) { SetAttribute(kPrivateSet, 4, structure); }
  int GetStructure() const;
  void SetTermWeight(const STRING& weight) { SetAttribute(kPrivateSet, 7, weight); }
  bool GetTermWeight(STRING* out) const { return GetAttribute(kPrivateSet, 7, out); }
  void SetRightTruncation(bool on);
  bool IsRightTruncated() const { return Find(kBib1Set, 5, 1) != 0; }

 private:
  std::vector<ATTRIBUTE> Entries;
  int Capacity = 7;
};

class FIELDDEF {
 public:
  void SetFieldName(const STRING& name) { Attributes.SetFieldName(name); }
  void GetFieldName(STRING* out) const { Attributes.GetFieldName(out); }
  void SetFieldType(const STRING& type) { Attributes.SetFieldType(type); }
  void GetFieldType(STRING* out) const { Attributes.GetFieldType(out); }
  void SetFieldNumber(int number) { FieldNumber = number; }
  int GetFieldNumber() const { return FieldNumber; }
  void SetAttributes(const ATTRIBUTELIST& list) { Attributes = list; }
  void GetAttributes(ATTRIBUTELIST* out) const { *out = Attributes; }
  const ATTRIBUTELIST& Attrs() const { return Attributes; }

 private:
  int FieldNumber = 0;
  ATTRIBUTELIST Attributes;
};
