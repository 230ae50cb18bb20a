// Typed field values on disk. While indexing, a field's data file collects unsorted records
// (numbers: position + value; dates: position + start + end). At the end of each run the file is
// rewritten sorted: a 32-bit count, then one table per order (value / start, end, position), so a
// relational search reads O(log n) records and then exactly the matching range.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "idb/Messages.h"
#include "idb/String.h"
#include <algorithm>

struct FIELDVALUE {
  int32_t Gp = 0;
  double Value = 0.0;
};

struct COORDRECORD {
  int32_t Gp = -1;
  double Start = 0.0;
  double End = 0.0;
};

// The table of one numeric field (FIELDVALUE) or one date field (COORDRECORD).
template <typename Entry>
class TYPEDTABLE {
 public:
  static constexpr size_t kRecordSize = sizeof(int32_t) + (sizeof(Entry) == sizeof(FIELDVALUE) ? 8 : 16);
  static constexpr int kTables = kRecordSize == 12 ? 2 : 3;

  explicit TYPEDTABLE(int increment = kTables == 2 ? 2 : 3) : Increment(increment) {}
  void SetFileName(const STRING& name) { FileName = name; }
  const STRING& GetFileName() const { return FileName; }
  int GetCount() const { return static_cast<int>(Table.size()); }
  const Entry& At(int i) const { return Table[static_cast<size_t>(i)]; }
  int32_t GetGp(int i) const { return At(i).Gp; }
  std::vector<Entry>& Entries() { return Table; }

  // Appends records Start..End (-1: no limit) of the unsorted file; the number read.
  int LoadRaw(int start, int end);
  // Appends records Start..End of table Which of the sorted file; the number read.
  int LoadTable(int start, int end, int which);
  // Appends the entries to the file; at 0 the count goes first.
  void WriteTable(int at);
  void WriteRaw();
  void SortByGp();
  void Dump() const;
  // Entries From..To - 1, clamped to the table.
  void Dump(int from, int to) const;

  // The entry walk: the positions of entries RangeStart..RangeEnd (-1 as the end: the last
  // entry), or with Exclude of every entry outside that range. ResetCursor answers the first,
  // GetNextGp each following one, both -1 after the last and at once while no range is set.
  int32_t ResetCursor();
  int32_t GetNextGp();

 protected:
  // Callers of the table never set a range, so their walk answers -1 at once; a derived table
  // may.
  void SetRange(int start, int end, bool exclude);

  std::vector<Entry> Table;
  int Increment;
  STRING FileName{""};
  int Pointer = 0;
  int RangeStart = -1;
  int RangeEnd = -1;
  int Exclude = 0;
};

class NUMERICTABLE : public TYPEDTABLE<FIELDVALUE> {
 public:
  using TYPEDTABLE::TYPEDTABLE;
  double GetValue(int i) const { return At(i).Value; }
  void SortByValue();
  double GetMaxValue() const;
  double GetMinValue() const;
  // Boundary index of a relation (1, 2, 4, 5) on the value table (0) or position table (1) of
  // a sorted file (the table's own file, or the one named): 2 found, 1 / 0 past either end,
  // -1 no boundary. The output-first forms answer -1 at once, without searching.
  int FindValue(double key, int relation, int* index) const;
  int FindGp(int32_t key, int relation, int* index) const;
  static int FindValue(const STRING& fileName, double key, int relation, int* index);
  static int FindGp(const STRING& fileName, int32_t key, int relation, int* index);
  static int FindValue(int* index, const STRING& fileName, double key, int relation);
  static int FindGp(int* index, const STRING& fileName, int32_t key, int relation);
};

class INTERVALTABLE : public TYPEDTABLE<COORDRECORD> {
 public:
  using TYPEDTABLE::TYPEDTABLE;
  double GetStart(int i) const { return At(i).Start; }
  double GetEnd(int i) const { return At(i).End; }
  void SortByStart();
  void SortByEnd();
  double GetMaxStart() const;
  double GetMinStart() const;
  double GetMaxEnd() const;
  double GetMinEnd() const;
  // As NUMERICTABLE's, on the start (Which 0) or end (1) table, or the position table (2).
  int FindValue(double key, int relation, int which, int* index) const;
  int FindGp(int32_t key, int relation, int* index) const;
  static int FindValue(const STRING& fileName, double key, int relation, int which, int* index);
  static int FindGp(const STRING& fileName, int32_t key, int relation, int* index);
  static int FindValue(int* index, const STRING& fileName, double key, int relation, int which);
  static int FindGp(int* index, const STRING& fileName, int32_t key, int relation);
};

// The sound-alike code of a word (ROBERT and RUPERT give R163).
void PhoneticKey(const STRING& word, STRING* out);

// The boundary search over a sorted sequence of count values read by value(i): the last entry
// satisfying relation 1 or 2, or the first satisfying 4 or 5. Answers 2 (found, *index set),
// 1 or 0 when the boundary lies past either end, -1 when there is none.
template <typename Read>
int FindBoundary(int count, double k, int relation, int* index, Read value, bool* matchError = nullptr,
                 int* lastX = nullptr) {
  *index = -1;
  // A relation that is no boundary is refused before anything is read, whatever the table holds.
  if (relation != 1 && relation != 2 && relation != 4 && relation != 5) {
    derozav::Message(stderr, "Hideous Matching Error\n");
    if (matchError) *matchError = true;
    return -1;
  }
  if (count <= 0) return relation <= 2 ? 0 : 1;  // no entry satisfies the relation
  int low = 0, high = count - 1, x = (count - 1) / 2;
  for (;;) {
    const int seen = x;
    if (lastX) *lastX = x;
    const double c = value(x);
    const bool atStart = x == 0;
    const bool atEnd = x >= high;
    const double p = atStart ? c : value(x - 1);
    const double n = atEnd ? c : value(x + 1);
    int match;  // 2 found, 0 lower, 1 higher
    switch (relation) {
      case 1: match = c < k && (atEnd || n >= k) ? 2 : (n >= k ? 0 : 1); break;
      case 2: match = c <= k && (atEnd || n > k) ? 2 : (n > k ? 0 : 1); break;
      case 4: match = c >= k && (atStart || p < k) ? 2 : (p < k ? 1 : 0); break;
      default: match = c > k && (atStart || p <= k) ? 2 : (p <= k ? 1 : 0); break;  // 5
    }
    if (match == 2) {
      *index = x;
      return 2;
    }
    if (match == 1 && atEnd) return 1;
    if (match == 0 && atStart) return 0;
    if (low >= high) return -1;
    if (match == 1)
      low = x + 1;
    else
      high = x;
    x = std::clamp((low + high) / 2, 0, count - 1);
    if (x == seen) return -1;
  }
}

