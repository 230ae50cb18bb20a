/*
 * Implements the containers for field occurrences, name=value pairs and attributes. The two lists
 * number their entries from 1, ignore numbers out of range and track a capacity apart from the
 * vector's own. The dictionary hashes a name and probes for its slot, with the same search for
 * storing and looking up. Named attribute setters and getters all come down to a search by set and
 * type, with zero for no match.
 */
#include "idb/FieldTable.h"

#include <cstdlib>
#include <cstring>

FIELDTABLE::FIELDTABLE() { Entries.reserve(100); }

FIELDTABLE& FIELDTABLE::operator=(const FIELDTABLE& other) {
  if (this == &other) return *this;
  Entries.clear();
  Capacity = 100;
  for (const FIELD& f : other.Entries) AddEntry(f);
  return *this;
}

void FIELDTABLE::AddEntry(const FIELD& field) {
  if (GetTotalEntries() == Capacity) Capacity += 100;
  Entries.push_back(field);
}

void FIELDTABLE::GetEntry(int n, FIELD* out) const {
  if (n >= 1 && n <= GetTotalEntries()) *out = Entries[static_cast<size_t>(n - 1)];
}

// Shrinking drops entries from the end; a larger n changes just the capacity counter. A negative n
// is ignored.
void FIELDTABLE::Resize(int n) {
  if (n < 0) return;
  if (n < GetTotalEntries()) Entries.resize(static_cast<size_t>(n));
  Capacity = n;
}

void FIELDTABLE::Write(FILE* stream) const {
  std::fprintf(stream, "%d\n", GetTotalEntries());
  for (const FIELD& f : Entries) f.Write(stream);
}

// Expects the layout Write produces: a line with the count, then that many fields. The old entries
// are dropped, and a count of zero or less leaves the table empty.
void FIELDTABLE::Read(FILE* stream) {
  STRING line;
  line.FGet(stream, 16);
  const int count = line.GetInt();
  Entries.clear();
  Capacity = 100;
  for (int i = 0; i < count; ++i) {
    FIELD f;
    f.Read(stream);
    AddEntry(f);
  }
}

// A size of zero or less falls back to 997, so Probe never divides by zero.
FIELDTYPES::FIELDTYPES(int size) : Slots(static_cast<size_t>(size > 0 ? size : 997)) {}

// Adds the first character to the sum of each character squared minus its position: "ab" gives 97
// + 9409 + 9604 - 1 = 19109. The sum is unsigned so that overflow wraps, and characters are read
// as signed so that the result does not depend on the platform's plain char.
int32_t FIELDTYPES::Hash(const char* name) {
  if (!*name) return 0;
  uint32_t sum = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[0])));
  for (int i = 0; name[i]; ++i) {
    const int32_t c = static_cast<signed char>(name[i]);
    sum += static_cast<uint32_t>(c * c - i);
  }
  return static_cast<int32_t>(sum);
}

// Slots are never freed, so the first free one proves that the name is absent. The growing step
// visits offsets 0, 1, 4, 9 from the start: hash 19109 in 997 slots tries 166, 167, 170, 175. With
// a prime size the offsets up to size / 2 hit different slots, and later ones would only repeat
// them, hence the limit.
int FIELDTYPES::Probe(const std::string& name, int32_t hash) const {
  const int size = static_cast<int>(Slots.size());
  // The remainder of a negative hash is negative, so its absolute value is taken.
  int slot = std::abs(hash % size);
  int step = 1;
  for (int steps = 0;; ++steps) {
    const Slot& s = Slots[static_cast<size_t>(slot)];
    if (!s.Occupied || (s.Key == hash && s.Name == name)) return slot;
    if (steps >= size / 2) return -1;
    slot = (slot + step) % size;
    step += 2;
  }
}

int FIELDTYPES::AddEntry(const char* entry) {
  const std::string text(entry, strnlen(entry, 511));
  // The first equals sign splits the entry, so "a=b=c" stores "b=c" under "a".
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return 2;  // nothing to store under a name
  const std::string name = text.substr(0, eq);
  const int32_t hash = Hash(name.c_str());
  const int slot = Probe(name, hash);
  if (slot < 0) return 2;
  Slot& s = Slots[static_cast<size_t>(slot)];
  if (s.Occupied) return 1;
  s.Occupied = true;
  s.Key = hash;
  s.Name = name;
  s.Value = text.substr(eq + 1);
  return 0;
}

// An unknown name gives empty text, which looks the same as a name stored with an empty value.
void FIELDTYPES::GetValue(const char* name, STRING* out) const {
  const std::string key(name, strnlen(name, 255));
  const int slot = Probe(key, Hash(key.c_str()));
  if (slot >= 0 && Slots[static_cast<size_t>(slot)].Occupied)
    *out = Slots[static_cast<size_t>(slot)].Value.c_str();
  else
    *out = "";
}

ATTRIBUTELIST& ATTRIBUTELIST::operator=(const ATTRIBUTELIST& other) {
  if (this == &other) return *this;
  Entries.clear();
  for (const ATTRIBUTE& a : other.Entries) AddEntry(a);
  return *this;
}

void ATTRIBUTELIST::AddEntry(const ATTRIBUTE& attribute) {
  if (GetTotalEntries() == Capacity) Capacity += 10;
  Entries.push_back(attribute);
}

void ATTRIBUTELIST::GetEntry(int n, ATTRIBUTE* out) const {
  if (n >= 1 && n <= GetTotalEntries()) *out = Entries[static_cast<size_t>(n - 1)];
}

void ATTRIBUTELIST::SetEntry(int n, const ATTRIBUTE& attribute) {
  if (n >= 1 && n <= GetTotalEntries()) Entries[static_cast<size_t>(n - 1)] = attribute;
}

// Zero is ignored like other numbers out of range, which lets DeleteAttribute pass on the result
// of a failed Find.
void ATTRIBUTELIST::DeleteEntry(int n) {
  if (n >= 1 && n <= GetTotalEntries()) Entries.erase(Entries.begin() + (n - 1));
}

void ATTRIBUTELIST::Resize(int n) {
  if (n < 0) return;
  if (n < GetTotalEntries()) Entries.resize(static_cast<size_t>(n));
  Capacity = n;
}

// Returns the position of the first match counted from 1, so the result also serves as a
// condition.
int ATTRIBUTELIST::Find(const STRING& setId, int type) const {
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Id() == setId && Entries[i].GetAttrType() == type) return static_cast<int>(i) + 1;
  return 0;
}

// Unlike the search without a value, this one also accepts an attribute of the private set,
// whichever set is asked for. DeleteAttribute and IsRightTruncated inherit that.
int ATTRIBUTELIST::Find(const STRING& setId, int type, int value) const {
  for (size_t i = 0; i < Entries.size(); ++i) {
    const ATTRIBUTE& a = Entries[i];
    if ((a.Id() == setId || a.Id() == kPrivateSet) && a.GetAttrType() == type && a.GetAttrValueInt() == value)
      return static_cast<int>(i) + 1;
  }
  return 0;
}

// Overwrites the first attribute of this set and type or appends a new one, so repeated calls do
// not pile up duplicates.
void ATTRIBUTELIST::SetAttribute(const STRING& setId, int type, const STRING& value) {
  if (const int n = Find(setId, type)) {
    Entries[static_cast<size_t>(n - 1)].SetAttrValue(value);
    return;
  }
  ATTRIBUTE a;
  a.SetSetId(setId);
  a.SetAttrType(type);
  a.SetAttrValue(value);
  AddEntry(a);
}

void ATTRIBUTELIST::SetAttribute(const STRING& setId, int type, int value) {
  STRING text;
  text = value;
  SetAttribute(setId, type, text);
}

bool ATTRIBUTELIST::GetAttribute(const STRING& setId, int type, STRING* out) const {
  if (const int n = Find(setId, type)) {
    *out = Entries[static_cast<size_t>(n - 1)].Value();
    return true;
  }
  *out = "";
  return false;
}

bool ATTRIBUTELIST::GetAttribute(const STRING& setId, int type, int* out) const {
  STRING text;
  const bool found = GetAttribute(setId, type, &text);
  *out = text.GetInt();
  return found;
}

void ATTRIBUTELIST::DeleteAttribute(const STRING& setId, int type, int value) { DeleteEntry(Find(setId, type, value)); }

// Upper case here is what lets FIELDDEFTABLE find names whatever the case of the request.
void ATTRIBUTELIST::SetFieldName(const STRING& name) {
  STRING upper(name);
  upper.UpperCase();
  SetAttribute(kPrivateSet, 1, upper);
}

void ATTRIBUTELIST::SetFieldType(const STRING& type) {
  STRING upper(type);
  upper.UpperCase();
  SetAttribute(kPrivateSet, 8, upper);
}

int ATTRIBUTELIST::GetRelation() const {
  int value = 0;
  GetAttribute(kPrivateSet, 2, &value);
  return value;
}

int ATTRIBUTELIST::GetStructure() const {
  int value = 0;
  GetAttribute(kPrivateSet, 4, &value);
  return value;
}

void ATTRIBUTELIST::SetRightTruncation(bool on) {
  if (on) {
    SetAttribute(kBib1Set, 5, 1);
  } else {
    // An attribute of this type with a value other than 1 stays.
    DeleteAttribute(kBib1Set, 5, 1);
  }
}
