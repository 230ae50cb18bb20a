/*
 * Reads, writes, sorts and searches files of typed field entries. Entries are packed into records
 * of 12 or 20 bytes without padding; LoadRaw and WriteRaw handle a plain run of such records,
 * LoadTable and WriteTable a file that opens with a count and holds the entries once per sort
 * order. The sorts work on the entries in memory, so a caller sorts, writes one table, then sorts
 * again for the next. The Find functions leave those entries alone: they go through SearchFile,
 * which lets FindBoundary probe the file itself. PhoneticKey stands apart and codes a single word.
 */
#include "index/TypedFields.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "idb/Messages.h"
#include "idb/Paths.h"

namespace {
// The fields are copied one by one because the structs may hold padding after the 4-byte Gp, while
// a record on disk has none: the value lies at byte 4, or the start at 4 and the end at 12. Unpack
// must mirror these offsets, and the numbers keep the machine's own byte order.
template <typename Entry>
void Pack(const Entry& e, unsigned char* out) {
  std::memcpy(out, &e.Gp, 4);
  if constexpr (std::is_same_v<Entry, FIELDVALUE>) {
    std::memcpy(out + 4, &e.Value, 8);
  } else {
    std::memcpy(out + 4, &e.Start, 8);
    std::memcpy(out + 12, &e.End, 8);
  }
}

template <typename Entry>
Entry Unpack(const unsigned char* in) {
  Entry e;
  std::memcpy(&e.Gp, in, 4);
  if constexpr (std::is_same_v<Entry, FIELDVALUE>) {
    std::memcpy(&e.Value, in + 4, 8);
  } else {
    std::memcpy(&e.Start, in + 4, 8);
    std::memcpy(&e.End, in + 12, 8);
  }
  return e;
}

// The record count of a sorted file; a file shorter than its header holds none.
int32_t ReadCount(FILE* file) {
  int32_t count = 0;
  // A negative count would reach the offset and size arithmetic of the callers, so it is read as
  // no entries.
  if (std::fread(&count, 4, 1, file) != 1 || count < 0) return 0;
  return count;
}

// Answers true when the name is missing, so that callers can give up in one line before fopen.
bool NoName(const STRING& name) {
  if (name.GetLength()) return false;
  derozav::Message(stderr, "FileName not set\n");
  std::fflush(stdout);
  std::fflush(stderr);
  return true;
}
}  // namespace

// A raw file has no header, so with 12-byte records a start of 2 seeks to byte 24. The end is
// inclusive, and the loop stops at the first incomplete record, which drops a cut-off tail without
// notice. Entries go behind those already in Table; the result counts only the new ones.
template <typename Entry>
int TYPEDTABLE<Entry>::LoadRaw(int start, int end) {
  if (NoName(FileName)) return 0;
  FILE* file = std::fopen(FileName.GetBuffer(), "rb");
  if (!file) return 0;
  const int first = std::max(start, 0);
  std::fseek(file, static_cast<long>(first) * static_cast<long>(kRecordSize), SEEK_SET);
  int read = 0;
  unsigned char record[kRecordSize];
  for (int i = first; end < 0 || i <= end; ++i, ++read) {
    if (std::fread(record, kRecordSize, 1, file) != 1) break;
    Table.push_back(Unpack<Entry>(record));
  }
  std::fclose(file);
  Table.shrink_to_fit();
  return read;
}

template <typename Entry>
int TYPEDTABLE<Entry>::LoadTable(int start, int end, int which) {
  if (NoName(FileName)) return 0;
  FILE* file = std::fopen(FileName.GetBuffer(), "rb");
  if (!file) return 0;
  const int count = ReadCount(file);
  // An end below 0 means the last entry, and so does one beyond the table. With a count of 0 this
  // gives -1, so start <= end fails and nothing is read.
  if (end < 0 || end >= count) end = count - 1;
  if (start < 0) start = 0;
  // Skips the count and the whole tables before this one: with 10 numbers, entry 3 of table 1 lies
  // at 4 + (1 * 10 + 3) * 12 = 160.
  const long at = 4 + (static_cast<long>(which) * count + start) * static_cast<long>(kRecordSize);
  int read = 0;
  if (start <= end && std::fseek(file, at, SEEK_SET) == 0) {
    std::vector<unsigned char> bytes(static_cast<size_t>(end - start + 1) * kRecordSize);
    const size_t got = std::fread(bytes.data(), kRecordSize, static_cast<size_t>(end - start + 1), file);
    for (size_t i = 0; i < got; ++i) Table.push_back(Unpack<Entry>(bytes.data() + i * kRecordSize));
    read = static_cast<int>(got);
  }
  std::fclose(file);
  Table.shrink_to_fit();
  return read;
}

// Append mode puts the bytes at the end of the file whatever the argument says; it only decides
// whether the count is written first. An old file therefore has to be removed beforehand, and the
// tables must be written in the order of their numbers, with the same entries in each.
template <typename Entry>
void TYPEDTABLE<Entry>::WriteTable(int at) {
  if (NoName(FileName)) return;
  FILE* file = std::fopen(FileName.GetBuffer(), "a+b");
  if (!file) return;
  if (at == 0) {
    const int32_t count = GetCount();
    std::fwrite(&count, 4, 1, file);
  }
  std::vector<unsigned char> bytes(Table.size() * kRecordSize);
  for (size_t i = 0; i < Table.size(); ++i) Pack(Table[i], bytes.data() + i * kRecordSize);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Replaces the whole file and writes no count, which is the form LoadRaw expects.
template <typename Entry>
void TYPEDTABLE<Entry>::WriteRaw() {
  if (NoName(FileName)) return;
  FILE* file = std::fopen(FileName.GetBuffer(), "wb");
  if (!file) return;
  unsigned char record[kRecordSize];
  for (const Entry& e : Table) {
    Pack(e, record);
    std::fwrite(record, kRecordSize, 1, file);
  }
  std::fclose(file);
}

// The sort is stable, so entries with the same position keep the order the previous sort gave
// them.
template <typename Entry>
void TYPEDTABLE<Entry>::SortByGp() {
  std::stable_sort(Table.begin(), Table.end(), [](const Entry& a, const Entry& b) { return a.Gp < b.Gp; });
}

template <typename Entry>
void TYPEDTABLE<Entry>::Dump() const {
  Dump(0, GetCount());
}

template <typename Entry>
void TYPEDTABLE<Entry>::Dump(int from, int to) const {
  from = std::max(from, 0);
  to = std::min(to, GetCount());
  for (int i = from; i < to; ++i) {
    const Entry& e = Table[static_cast<size_t>(i)];
    if constexpr (std::is_same_v<Entry, FIELDVALUE>)
      std::printf("start: %i value: %.2f\n", e.Gp, e.Value);
    else
      std::printf("ptr: %i [%f,%f]\n", e.Gp, e.Start, e.End);
  }
}

// A negative start becomes -1, the mark for no range at which GetNextGp stops. The pointer returns
// to 0 so that a new range begins its own walk.
template <typename Entry>
void TYPEDTABLE<Entry>::SetRange(int start, int end, bool exclude) {
  RangeStart = start < 0 ? -1 : start;
  RangeEnd = end;
  Exclude = exclude ? 1 : 0;
  Pointer = 0;
}

template <typename Entry>
int32_t TYPEDTABLE<Entry>::ResetCursor() {
  Pointer = 0;
  return GetNextGp();
}

template <typename Entry>
int32_t TYPEDTABLE<Entry>::GetNextGp() {
  if (RangeStart < 0) return -1;
  const int last = RangeEnd < 0 || RangeEnd >= GetCount() ? GetCount() - 1 : RangeEnd;
  // With 6 entries and the range 2 to 4, the excluding walk gives entries 0 and 1, jumps from 2 to
  // 5, gives that one and ends; the plain walk gives 2, 3 and 4.
  if (Exclude) {
    // Step over the range in one jump: the walk stays linear in the entries.
    if (Pointer >= RangeStart && Pointer <= last) Pointer = last + 1;
  } else {
    if (Pointer < RangeStart) Pointer = RangeStart;
    if (Pointer > last) return -1;
  }
  if (Pointer >= GetCount()) return -1;
  return Table[static_cast<size_t>(Pointer++)].Gp;
}

// The member templates are only declared in the header, so other files link against these two
// instances; a further entry type needs a line of its own.
template class TYPEDTABLE<FIELDVALUE>;
template class TYPEDTABLE<COORDRECORD>;

void NUMERICTABLE::SortByValue() {
  std::stable_sort(Table.begin(), Table.end(), [](const FIELDVALUE& a, const FIELDVALUE& b) { return a.Value < b.Value; });
}
namespace {
// The largest (or smallest) of one member over the entries, 0 for an empty table.
template <typename Entry>
double Extreme(const std::vector<Entry>& table, double Entry::*member, bool largest) {
  // Seeded with the first entry and not with 0, so a table of negative numbers still gives its
  // true maximum.
  double m = table.empty() ? 0.0 : table[0].*member;
  for (const Entry& e : table) m = largest ? std::max(m, e.*member) : std::min(m, e.*member);
  return m;
}
}  // namespace

double NUMERICTABLE::GetMaxValue() const { return Extreme(Table, &FIELDVALUE::Value, true); }
double NUMERICTABLE::GetMinValue() const { return Extreme(Table, &FIELDVALUE::Value, false); }

void INTERVALTABLE::SortByStart() {
  std::stable_sort(Table.begin(), Table.end(), [](const COORDRECORD& a, const COORDRECORD& b) { return a.Start < b.Start; });
}
void INTERVALTABLE::SortByEnd() {
  std::stable_sort(Table.begin(), Table.end(), [](const COORDRECORD& a, const COORDRECORD& b) { return a.End < b.End; });
}
double INTERVALTABLE::GetMaxStart() const { return Extreme(Table, &COORDRECORD::Start, true); }
double INTERVALTABLE::GetMinStart() const { return Extreme(Table, &COORDRECORD::Start, false); }
double INTERVALTABLE::GetMaxEnd() const { return Extreme(Table, &COORDRECORD::End, true); }
double INTERVALTABLE::GetMinEnd() const { return Extreme(Table, &COORDRECORD::End, false); }

namespace {
// Reads values of one table of a sorted file by index. A probe reads its entry and both
// neighbours in one read, so the boundary search costs one system call per step.
template <size_t RecordSize>
struct DiskTable {
  FILE* File;
  int Count;
  int Which;
  size_t ValueAt;  // byte offset of the value inside a record
  bool IsGp;
  // The window starts out with no entries, so the first access is a miss. It is mutable because
  // reading is a const operation that refills it.
  mutable int CacheFirst = -1;
  mutable int CacheCount = 0;
  mutable unsigned char Cache[3 * RecordSize];
  double operator()(int i) const {
    if (i < CacheFirst || i >= CacheFirst + CacheCount) {
      // FindBoundary asks for entry x before its neighbours, so a miss at 5 loads 4, 5 and 6 and
      // the next two calls are hits. Count cuts the window at the end of the table, which keeps it
      // from running into the next one.
      CacheFirst = std::max(i - 1, 0);
      const int n = std::min(3, Count - CacheFirst);
      const off_t at = 4 + (static_cast<off_t>(Which) * Count + CacheFirst) * static_cast<off_t>(RecordSize);
      const ssize_t got = pread(fileno(File), Cache, static_cast<size_t>(n) * RecordSize, at);
      CacheCount = got > 0 ? static_cast<int>(static_cast<size_t>(got) / RecordSize) : 0;
      // A read that failed or came up short gives 0.0 for the entry instead of bytes that were not
      // filled.
      if (i >= CacheFirst + CacheCount) return 0.0;
    }
    const unsigned char* record = Cache + static_cast<size_t>(i - CacheFirst) * RecordSize;
    if (IsGp) {
      int32_t gp;
      std::memcpy(&gp, record, 4);
      return gp;
    }
    double v;
    std::memcpy(&v, record + ValueAt, 8);
    return v;
  }
};

template <size_t RecordSize>
int SearchFile(const STRING& fileName, double key, int relation, int which, size_t valueAt, bool isGp, int* index,
               bool startTable) {
  *index = -1;
  FILE* file = std::fopen(fileName.GetBuffer(), "rb");
  if (!file) {
    derozav::ErrorText(fileName.Str());
    return -1;
  }
  const int count = ReadCount(file);
  const DiskTable<RecordSize> table{file, count, which, valueAt, isGp, -1, 0, {}};
  int result;
  // When all entries satisfy the relation, the answer is 1 for relations 1 and 2 and 0 for 4 and
  // 5, with *index left at -1. For starts 3, 5 and 9, relation 1 and key 10 this gives 1, where
  // FindBoundary would give 2 and index 2, so callers must accept both forms.
  if (startTable && count > 0) {
    // The start table answers at once when all entries or none satisfy the relation.
    const double first = table(0), last = table(count - 1);
    const auto holds = [&](double v) {
      switch (relation) {
        case 1: return v < key;
        case 2: return v <= key;
        case 4: return v >= key;
        case 5: return v > key;
        default: return false;
      }
    };
    if (relation == 1 || relation == 2 || relation == 4 || relation == 5) {
      // The values ascend, so relations 1 and 2 hold for all entries if they hold for the last,
      // and for none if they fail for the first; 4 and 5 mirror this.
      const bool all = relation <= 2 ? holds(last) : holds(first);
      const bool none = relation <= 2 ? !holds(first) : !holds(last);
      if (all || none) {
        std::fclose(file);
        if (relation <= 2) return all ? 1 : 0;
        return all ? 0 : 1;
      }
    }
  }
  int last = 0;
  bool matchError = false;
  result = FindBoundary(count, key, relation, index, table, &matchError, &last);
  std::fclose(file);
  // A relation that is no boundary has said so already; only a search that ran out says where.
  if (startTable && result != 2 && !matchError)
    derozav::Message(stderr, "No match at index " + std::to_string(last) +
                                 (result == 1 ? ", State=TOO_HIGH\n" : result == 0 ? ", State=TOO_LOW\n" : ", Low>High\n"));
  return result;
}
}  // namespace

int NUMERICTABLE::FindValue(const STRING& fileName, double key, int relation, int* index) {
  return SearchFile<12>(fileName, key, relation, 0, 4, false, index, false);
}
int NUMERICTABLE::FindGp(const STRING& fileName, int32_t key, int relation, int* index) {
  // The value offset of 0 is not used here: for positions the reader takes the 4-byte number at
  // the front of the record.
  return SearchFile<12>(fileName, key, relation, 1, 0, true, index, false);
}
int NUMERICTABLE::FindValue(double key, int relation, int* index) const {
  return FindValue(FileName, key, relation, index);
}
int NUMERICTABLE::FindGp(int32_t key, int relation, int* index) const { return FindGp(FileName, key, relation, index); }
// The output-first forms answer at once without searching; the index is left as it was.
int NUMERICTABLE::FindValue(int*, const STRING&, double, int) { return -1; }
int NUMERICTABLE::FindGp(int*, const STRING&, int32_t, int) { return -1; }

int INTERVALTABLE::FindValue(const STRING& fileName, double key, int relation, int which, int* index) {
  // A record holds its start at byte 4 and its end at byte 12. Only the start table takes the
  // early answer in SearchFile and its message after a failed search.
  return SearchFile<20>(fileName, key, relation, which, which == 1 ? 12 : 4, false, index, which == 0);
}
int INTERVALTABLE::FindGp(const STRING& fileName, int32_t key, int relation, int* index) {
  return SearchFile<20>(fileName, key, relation, 2, 0, true, index, false);
}
int INTERVALTABLE::FindValue(double key, int relation, int which, int* index) const {
  return FindValue(FileName, key, relation, which, index);
}
int INTERVALTABLE::FindGp(int32_t key, int relation, int* index) const { return FindGp(FileName, key, relation, index); }
int INTERVALTABLE::FindValue(int*, const STRING&, double, int, int) { return -1; }
int INTERVALTABLE::FindGp(int*, const STRING&, int32_t, int) { return -1; }

// The first character stays and later letters become the digit of their group. BANANA turns into
// B05050; the zeros are dropped before neighbours are compared, so the second 5 counts as a repeat
// and the key is B500. Longer codes are cut to four characters, shorter ones filled with zeros,
// and an empty word gives 0000.
void PhoneticKey(const STRING& word, STRING* out) {
  std::string text = word.Str();
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const kGroups[] = {"AEHIOUWY ", "BFPV", "CGJKQSXZ", "DT", "L", "MN", "R"};
  // strchr also finds the null that ends a group, so a null character in the word is ruled out
  // separately. A character in no group, such as a digit, stays as it is.
  for (size_t i = 1; i < text.size(); ++i)
    for (int g = 0; g < 7; ++g)
      if (std::strchr(kGroups[g], text[i]) && text[i]) {
        text[i] = static_cast<char>('0' + g);
        break;
      }
  std::string code;
  for (char c : text)
    if (c != '0' && (code.empty() || code.back() != c)) code += c;
  code.resize(4, '0');
  *out = code.c_str();
}
