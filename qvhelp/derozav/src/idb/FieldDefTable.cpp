/*
 * Keeps field definitions in memory and moves them to and from a text file with one value per
 * line. AddEntry replaces a definition of the same name or passes a new one to AppendEntry, which
 * gives it the lowest free number. Assignment and Read reach AppendEntry too, so numbers are
 * handed out in entry order. Additions and replacements raise the changed flag; Read and a
 * successful writing of the file clear it.
 */
#include "idb/FieldDefTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "idb/Messages.h"

FIELDDEFTABLE& FIELDDEFTABLE::operator=(const FIELDDEFTABLE& other) {
  if (this == &other) return *this;
  Entries.clear();
  Capacity = 500;
  for (const FIELDDEF& d : other.Entries) AddEntry(d);
  return *this;
}

// Capacity is a counter beside the vector, which finds its own room: the 501st entry moves it from
// 500 to 1000.
void FIELDDEFTABLE::Grow() {
  if (GetTotalEntries() == Capacity) Capacity += 500;
}

void FIELDDEFTABLE::AddEntry(const FIELDDEF& def) {
  STRING name, other;
  def.GetFieldName(&name);
  for (FIELDDEF& existing : Entries) {
    existing.GetFieldName(&other);
    if (other == name) {
      // The number must outlive the replacement, since it identifies the field; the one carried by
      // def is dropped.
      const int number = existing.GetFieldNumber();
      existing = def;
      existing.SetFieldNumber(number);
      Changed = 1;
      return;
    }
  }
  AppendEntry(def);
}

void FIELDDEFTABLE::AppendEntry(const FIELDDEF& def) {
  Grow();
  FIELDDEF copy = def;
  copy.SetFieldNumber(GetNextFieldNumber());
  Entries.push_back(copy);
  Changed = 1;
}

// Entry numbers start at 1; outside the range, out keeps what it held.
void FIELDDEFTABLE::GetEntry(int n, FIELDDEF* out) const {
  if (n >= 1 && n <= GetTotalEntries()) *out = Entries[static_cast<size_t>(n - 1)];
}

void FIELDDEFTABLE::GetEntryByName(const STRING& name, FIELDDEF* out) const {
  STRING upper(name), other;
  // SetFieldName stores names in upper case, so the wanted name is raised to match. Without a
  // match, out is left untouched.
  upper.UpperCase();
  for (const FIELDDEF& d : Entries) {
    d.GetFieldName(&other);
    if (other == upper) {
      *out = d;
      return;
    }
  }
}

// Finds the lowest number not in use: with 1, 2 and 4 taken it returns 3. Zero means that all 999
// are taken.
int FIELDDEFTABLE::GetNextFieldNumber() const {
  std::vector<bool> used(1000, false);
  for (const FIELDDEF& d : Entries)
    if (d.GetFieldNumber() >= 1 && d.GetFieldNumber() <= 999) used[static_cast<size_t>(d.GetFieldNumber())] = true;
  for (int n = 1; n <= 999; ++n)
    if (!used[static_cast<size_t>(n)]) return n;
  return 0;
}

void FIELDDEFTABLE::Read(const STRING& fileName) {
  Entries.clear();
  Capacity = 500;
  Changed = 0;
  STRING text;
  if (fileName.GetLength() == 0 || !text.ReadFile(fileName)) return;
  std::vector<std::string> lines;
  std::string all = text.Str();
  for (char* piece = std::strtok(all.data(), "\n"); piece; piece = std::strtok(nullptr, "\n")) lines.emplace_back(piece);
  size_t at = 0;
  // Past the last line this yields empty text instead of reading beyond the vector.
  auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : std::string(); };
  const int count = std::atoi(next().c_str());
  // The second condition ends the loop when the file holds fewer definitions than its first line
  // announces.
  for (int i = 0; i < count && at < lines.size(); ++i) {
    FIELDDEF def;
    def.SetFieldNumber(std::atoi(next().c_str()));
    const int attributes = std::atoi(next().c_str());
    ATTRIBUTELIST list;
    for (int k = 0; k < attributes; ++k) {
      ATTRIBUTE a;
      a.SetSetId(STRING(next()));
      a.SetAttrType(std::atoi(next().c_str()));
      a.SetAttrValue(STRING(next()));
      list.AddEntry(a);
    }
    def.SetAttributes(list);
    AppendEntry(def);
  }
  // AppendEntry raised the flag for entries that came from the file itself.
  Changed = 0;
}

namespace {
// A text holding an unprintable byte is written with blanks for those bytes and no trailing
// white space.
STRING Cleaned(const STRING& text) {
  STRING clean(text);
  if (!clean.IsPrint()) {
    clean.MakePrintable();
    clean.TrimTrailing();
  }
  return clean;
}
}  // namespace

bool FIELDDEFTABLE::Write(const STRING& fileName) {
  // An empty table is not written: its file goes, and the changed flag stays as it was.
  if (Entries.empty()) {
    std::remove(fileName.GetBuffer());
    return true;
  }
  FILE* file = std::fopen(fileName.GetBuffer(), "w");
  if (!file) {
    derozav::ErrorText(fileName.Str());
    return false;
  }
  std::fprintf(file, "%d\n", GetTotalEntries());
  for (const FIELDDEF& d : Entries) {
    std::fprintf(file, "%d\n%d\n", d.GetFieldNumber(), d.Attrs().GetTotalEntries());
    for (int k = 1; k <= d.Attrs().GetTotalEntries(); ++k) {
      ATTRIBUTE a;
      d.Attrs().GetEntry(k, &a);
      Cleaned(a.Id()).Print(file);
      std::fprintf(file, "\n%d\n", a.GetAttrType());
      Cleaned(a.Value()).Print(file);
      std::fputs("\n", file);
    }
  }
  // Buffered output may reach the disk only at the close, so a full disk can show up here; the
  // flag is cleared after that check.
  const bool ok = std::fclose(file) == 0;
  if (!ok) {
    derozav::ErrorText(fileName.Str());
    return false;
  }
  Changed = 0;
  return true;
}
