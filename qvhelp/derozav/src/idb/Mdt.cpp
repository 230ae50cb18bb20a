/*
 * Stores fixed-size records in one file and finds them through two in-memory tables, one by key
 * and one by global position. Both tables carry record numbers that count from 1, and a lookup
 * turns a key or position into such a number, with 0 for no match, which GetEntry then reads.
 * Changes write the record at once but only mark the tables as unsorted and changed; the next
 * lookup sorts the table it needs, and Flush, also run by the destructor, writes both tables out.
 * With Swap set, the tables are in host byte order in memory, while records are flipped on each
 * read and write.
 */
#include "idb/Mdt.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "idb/ByteOrder.h"
#include "idb/Messages.h"
#include "idb/Paths.h"

MDTRECORD::MDTRECORD() { std::memset(Bytes, 0, kSize); }

// Clearing the whole field first removes any longer old text, and copying at most size - 1 bytes
// keeps a closing zero: a 20-character key in the 16-byte field is cut to 15.
void MDTRECORD::SetText(size_t at, size_t size, const STRING& v) {
  std::memset(Bytes + at, 0, size);
  std::memcpy(Bytes + at, v.GetBuffer(), std::min(static_cast<size_t>(v.GetLength()), size - 1));
}

// Copying bytes avoids relying on the alignment of Bytes, which is only an array of characters.
void MDTRECORD::SetWord(size_t at, uint32_t v) { std::memcpy(Bytes + at, &v, 4); }
uint32_t MDTRECORD::Word(size_t at) const {
  uint32_t v;
  std::memcpy(&v, Bytes + at, 4);
  return v;
}

void MDTRECORD::GetFullFileName(STRING* out) const {
  GetPath(out);
  out->Cat(Text(335));
}

void MDTRECORD::ToResult(RESULT* out) const {
  out->SetKey(STRING(Text(0)));
  out->SetDocumentType(STRING(Text(16)));
  out->SetPath(STRING(Text(80)));
  out->SetFileName(STRING(Text(335)));
  out->SetRecordStart(static_cast<int32_t>(GetLocalRecordStart()));
  out->SetRecordEnd(static_cast<int32_t>(GetLocalRecordEnd()));
}

void MDTRECORD::FlipBytes() {
  // Only these four words need swapping; the text fields and the deleted flag are single bytes.
  for (size_t at : {1360u, 1364u, 1368u, 1372u}) {
    uint32_t v = Word(at);
    SwapBytes(&v);
    SetWord(at, v);
  }
}

namespace {
STRING Named(const STRING& base, const char* suffix) {
  STRING name(base);
  name.Cat(suffix);
  return name;
}
}  // namespace

MDT::MDT(const STRING& baseName, int swap) : BaseName(baseName), Swap(swap) {
  const STRING gpName = Named(BaseName, ".mdg");
  if (FILE* gp = std::fopen(gpName.GetBuffer(), "rb")) {
    // The position table alone decides Count; a trailing piece shorter than 12 bytes is dropped by
    // the division.
    Count = static_cast<uint32_t>(GetFileSize(gp) / 12);
    Positions.resize(Count);
    Count = static_cast<uint32_t>(std::fread(Positions.data(), 12, Count, gp));
    Positions.resize(Count);
    std::fclose(gp);
    Keys.resize(Count);
    if (FILE* key = std::fopen(Named(BaseName, ".mdk").GetBuffer(), "rb")) {
      // A key table with too few entries is replaced by blank entries numbered 0, so key lookups
      // then report no match.
      if (std::fread(Keys.data(), 20, Count, key) != Count) Keys.assign(Count, KeyEntry{});
      std::fclose(key);
    }
  }
  const STRING recordName = Named(BaseName, ".mdt");
  RecordFile = std::fopen(recordName.GetBuffer(), "r+b");
  // The file is created only after opening it for update has failed, because "w+b" would empty an
  // existing one.
  if (!RecordFile) {
    if (FILE* created = std::fopen(recordName.GetBuffer(), "w+b")) {
      std::fclose(created);
      RecordFile = std::fopen(recordName.GetBuffer(), "r+b");
    }
  }
  if (!RecordFile) {
    RecordFile = std::fopen(recordName.GetBuffer(), "rb");
    if (!RecordFile) derozav::ErrorText(recordName.Str());
    // Set even when the read-only open fails too, so the methods that write return early instead
    // of using a null file.
    ReadOnly = 1;
  }
  if (Swap) SwapTables();
}

MDT::~MDT() {
  Flush();
  if (RecordFile) std::fclose(RecordFile);
}

void MDT::SwapTables() {
  for (GpEntry& e : Positions) {
    SwapBytes(&e.Start);
    SwapBytes(&e.End);
    SwapBytes(&e.Number);
  }
  for (KeyEntry& e : Keys) SwapBytes(&e.Number);
}

// Record 3 starts at byte 2 * 1380 = 2760. The caller's record stays in host order; only the copy
// is flipped, and the image receives that same copy because it mirrors the file's bytes.
bool MDT::WriteRecord(int index, const MDTRECORD& record) {
  if (!RecordFile || ReadOnly) return false;
  MDTRECORD copy = record;
  if (Swap) copy.FlipBytes();
  std::fseek(RecordFile, static_cast<long>(index - 1) * static_cast<long>(MDTRECORD::kSize), SEEK_SET);
  const bool ok = std::fwrite(copy.Data(), MDTRECORD::kSize, 1, RecordFile) == 1;
  std::fflush(RecordFile);
  if (ImageLoaded) {
    const size_t at = static_cast<size_t>(index - 1) * MDTRECORD::kSize;
    // A write past the end of the image would leave a gap, so the image is dropped and the next
    // GetEntry loads it again. A write exactly at the end extends it by one record.
    if (!ok || at > Image.size()) {
      ImageLoaded = false;
      Image.clear();
    } else {
      if (at == Image.size()) Image.resize(at + MDTRECORD::kSize);
      std::memcpy(Image.data() + at, copy.Data(), MDTRECORD::kSize);
    }
  }
  return ok;
}

void MDT::AddEntry(const MDTRECORD& record) {
  if (ReadOnly) return;
  KeyEntry key{};
  STRING text;
  record.GetKey(&text);
  std::memcpy(key.Key, text.GetBuffer(), std::min(text.GetLength(), 15));
  key.Number = Count + 1;
  // Global positions are the file's global start plus the local offsets: start 5000 with local 100
  // to 299 gives 5100 to 5299.
  const GpEntry gp{record.GetGlobalFileStart() + record.GetLocalRecordStart(),
                   record.GetGlobalFileStart() + record.GetLocalRecordEnd(), Count + 1};
  Keys.push_back(key);
  Positions.push_back(gp);
  WriteRecord(static_cast<int>(Count) + 1, record);
  ++Count;
  Changed = 1;
  // Appending breaks both orders; sorting waits until a lookup or Flush, so a run of additions
  // costs one sort.
  KeysSorted = PositionsSorted = 0;
}

// On a bad index or a failed read, out keeps its previous content, which is why the lookup
// wrappers reset it first.
void MDT::GetEntry(int index, MDTRECORD* out) const {
  if (index < 1 || static_cast<uint32_t>(index) > Count || !RecordFile) return;
  // A table of moderate size is read once and served from memory: a search reads its records
  // many times over.
  if (!ImageLoaded && !ImageRefused) {
    const size_t bytes = static_cast<size_t>(Count) * MDTRECORD::kSize;
    // The limit of 33554432 bytes admits up to 24314 records. A refusal is permanent for this
    // object, and each record is then read from the file.
    if (bytes > kImageLimit) {
      ImageRefused = true;
    } else {
      Image.resize(bytes);
      std::fseek(RecordFile, 0, SEEK_SET);
      // Rounds down to whole records, so a partial one at the end is never served from memory.
      Image.resize(std::fread(Image.data(), 1, bytes, RecordFile) / MDTRECORD::kSize * MDTRECORD::kSize);
      ImageLoaded = true;
    }
  }
  const size_t at = static_cast<size_t>(index - 1) * MDTRECORD::kSize;
  if (ImageLoaded && at + MDTRECORD::kSize <= Image.size()) {
    MDTRECORD record;
    std::memcpy(record.Data(), Image.data() + at, MDTRECORD::kSize);
    if (Swap) record.FlipBytes();
    *out = record;
    return;
  }
  std::fseek(RecordFile, static_cast<long>(index - 1) * static_cast<long>(MDTRECORD::kSize), SEEK_SET);
  MDTRECORD record;
  if (std::fread(record.Data(), MDTRECORD::kSize, 1, RecordFile) != 1) return;
  if (Swap) record.FlipBytes();
  *out = record;
}

void MDT::SetEntry(int index, const MDTRECORD& record) {
  if (ReadOnly || index < 1 || static_cast<uint32_t>(index) > Count) return;
  WriteRecord(index, record);
  STRING text;
  record.GetKey(&text);
  // The tables may be in any order at this point, so the row is found by its number and not by its
  // place.
  for (KeyEntry& k : Keys)
    if (k.Number == static_cast<uint32_t>(index)) {
      std::memset(k.Key, 0, 16);
      std::memcpy(k.Key, text.GetBuffer(), std::min(text.GetLength(), 15));
    }
  for (GpEntry& g : Positions)
    if (g.Number == static_cast<uint32_t>(index)) {
      g.Start = record.GetGlobalFileStart() + record.GetLocalRecordStart();
      g.End = record.GetGlobalFileStart() + record.GetLocalRecordEnd();
    }
  KeysSorted = PositionsSorted = 0;
  Changed = 1;
}

void MDT::SortKeys() {
  std::sort(Keys.begin(), Keys.end(), [](const KeyEntry& a, const KeyEntry& b) { return std::strncmp(a.Key, b.Key, 16) < 0; });
  KeysSorted = 1;
  Changed = 1;
}

void MDT::SortPositions() {
  std::sort(Positions.begin(), Positions.end(), [](const GpEntry& a, const GpEntry& b) { return a.Start < b.Start; });
  PositionsSorted = 1;
  Changed = 1;
}

// Afterwards row n - 1 of each table belongs to record n, which Collapse relies on. That is
// neither key nor position order, so both sorted flags are cleared.
void MDT::SortByNumber() {
  std::sort(Keys.begin(), Keys.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.Number < b.Number; });
  std::sort(Positions.begin(), Positions.end(), [](const GpEntry& a, const GpEntry& b) { return a.Number < b.Number; });
  KeysSorted = PositionsSorted = 0;
  Changed = 1;
}

int MDT::LookupByKey(const STRING& key) {
  if (Count == 0) return 0;
  if (!KeysSorted) SortKeys();
  char wanted[16] = {};
  // The wanted key is cut to 15 characters just as stored keys are, so a longer key still finds
  // its record, matched on those 15 alone.
  std::memcpy(wanted, key.GetBuffer(), std::min(key.GetLength(), 15));
  const auto it = std::lower_bound(Keys.begin(), Keys.end(), wanted,
                                   [](const KeyEntry& e, const char* k) { return std::strncmp(e.Key, k, 16) < 0; });
  return it != Keys.end() && std::strncmp(it->Key, wanted, 16) == 0 ? static_cast<int>(it->Number) : 0;
}

int MDT::GetEntryByKey(const STRING& key, MDTRECORD* out) {
  const int n = LookupByKey(key);
  *out = MDTRECORD();
  if (n) GetEntry(n, out);
  return n;
}

// Both ends of a range belong to the record. With ranges 100 to 199 and 300 to 399, position 199
// gives the first record and 250 gives 0. Only one candidate is tested, so ranges must not
// overlap.
int MDT::LookupByGp(uint32_t gp) {
  if (Count == 0) return 0;
  if (!PositionsSorted) SortPositions();
  // The last record starting at or before the position, when its range holds it.
  const auto it = std::upper_bound(Positions.begin(), Positions.end(), gp,
                                   [](uint32_t p, const GpEntry& e) { return p < e.Start; });
  if (it == Positions.begin()) return 0;
  const GpEntry& e = *(it - 1);
  return gp >= e.Start && gp <= e.End ? static_cast<int>(e.Number) : 0;
}

void MDT::LookupSortedGps(const std::vector<uint32_t>& gps, std::vector<int>* out) {
  out->assign(gps.size(), 0);
  if (Count == 0) return;
  if (!PositionsSorted) SortPositions();
  // One walk over both ascending sequences.
  size_t p = 0;
  // p never moves back, so positions that are not ascending would be tested against the wrong
  // record. A position before the first start is tested against the first range and gets 0.
  for (size_t i = 0; i < gps.size(); ++i) {
    while (p + 1 < Positions.size() && Positions[p + 1].Start <= gps[i]) ++p;
    const GpEntry& e = Positions[p];
    (*out)[i] = gps[i] >= e.Start && gps[i] <= e.End ? static_cast<int>(e.Number) : 0;
  }
}

int MDT::GetEntryByGp(uint32_t gp, MDTRECORD* out) {
  const int n = LookupByGp(gp);
  *out = MDTRECORD();
  if (n) GetEntry(n, out);
  return n;
}

// Takes the record with the highest number, not the highest position. Ends are inclusive, hence
// the 1: file start 5000 and local end 299 give 5300.
uint32_t MDT::GetNextGlobal() const {
  if (Count == 0) return 0;
  MDTRECORD last;
  GetEntry(static_cast<int>(Count), &last);
  return last.GetGlobalFileStart() + last.GetLocalRecordEnd() + 1;
}

void MDT::GetUniqueKey(STRING* key) {
  static int counter = 1;
  static int number = static_cast<int>(getpid());
  // A key passed in replaces the process id as the second part, for later calls as well. With
  // number 812, successive calls give "1812" and "2812".
  if (key->GetLength() > 0) number = key->GetInt();
  char text[32];
  std::snprintf(text, sizeof text, "%d%d", counter, number);
  *key = text;
  ++counter;
}

void MDT::Reserve(int n) {
  if (n > static_cast<int>(Count)) {
    Keys.reserve(static_cast<size_t>(n));
    Positions.reserve(static_cast<size_t>(n));
  }
}

// Closes the gaps left by deleted records, so later records get new numbers. With 2 of 4 deleted,
// 3 moves to 2 and 4 to 3; k ends at 4, giving 1 removed and a Count of 3. As k never passes j, no
// record is overwritten before it is read.
int MDT::Collapse() {
  if (ReadOnly) return 0;
  SortByNumber();
  uint32_t k = 1;
  for (uint32_t j = 1; j <= Count; ++j) {
    MDTRECORD record;
    GetEntry(static_cast<int>(j), &record);
    if (record.GetDeleted()) continue;
    if (j != k) {
      WriteRecord(static_cast<int>(k), record);
      Keys[k - 1] = Keys[j - 1];
      Keys[k - 1].Number = k;
      Positions[k - 1] = Positions[j - 1];
      Positions[k - 1].Number = k;
    }
    ++k;
  }
  const int removed = static_cast<int>(Count - k + 1);
  Count = k - 1;
  Keys.resize(Count);
  Positions.resize(Count);
  // ftruncate works on the descriptor beneath the C stream, so buffered writes must go out first.
  std::fflush(RecordFile);
  if (ftruncate(fileno(RecordFile), static_cast<off_t>(Count) * static_cast<off_t>(MDTRECORD::kSize)) != 0)
    derozav::ErrorText(Named(BaseName, ".mdt").Str());
  Changed = 1;
  return removed;
}

void MDT::Flush() {
  if (!Changed || ReadOnly) return;
  // A newly opened table is assumed to be sorted, so both must be written in sorted order. Sorting
  // also has to precede SwapTables, since swapped positions would compare wrongly.
  if (!PositionsSorted) SortPositions();
  if (!KeysSorted) SortKeys();
  if (Swap) SwapTables();
  // The changed flag stays set: it tells the database that its information file is due too.
  for (const auto& [suffix, data, size] :
       {std::tuple<const char*, const void*, size_t>{".mdg", Positions.data(), 12},
        std::tuple<const char*, const void*, size_t>{".mdk", Keys.data(), 20}}) {
    const STRING name = Named(BaseName, suffix);
    FILE* file = std::fopen(name.GetBuffer(), "wb");
    if (!file) {
      derozav::ErrorText(name.Str());
      std::fflush(stdout);
      std::fflush(stderr);
      continue;
    }
    // A table cut short (a full disk) is reported as one that could not be created.
    const bool written = !Count || std::fwrite(data, size, Count, file) == Count;
    // Buffered bytes may fail to reach the disk only at fclose, so its result counts as well.
    if (std::fclose(file) != 0 || !written) derozav::ErrorText(name.Str());
  }
  // Returns the tables to host order, as the object may still be used after a flush.
  if (Swap) SwapTables();
}

void MDT::Dump() const {
  for (uint32_t i = 1; i <= Count; ++i) {
    MDTRECORD r;
    GetEntry(static_cast<int>(i), &r);
    STRING key, file;
    r.GetKey(&key);
    r.GetFileName(&file);
    std::printf("%s\t%s\tgs:%i\tge:%i\tls:%i\tle:%i\n", key.GetBuffer(), file.GetBuffer(),
                static_cast<int>(r.GetGlobalFileStart()), static_cast<int>(r.GetGlobalFileEnd()),
                static_cast<int>(r.GetLocalRecordStart()), static_cast<int>(r.GetLocalRecordEnd()));
  }
}
