// The main document table: every record of a database in <db>.mdt (1380-byte records), with the
// position table <db>.mdg (global start, global end, number) and the key table <db>.mdk (key,
// number) held in memory and written back on Flush.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "idb/Record.h"
#include "idb/String.h"

class MDTRECORD {
 public:
  static constexpr size_t kSize = 1380;
  MDTRECORD();
  void SetKey(const STRING& v) { SetText(0, 16, v); }
  void GetKey(STRING* out) const { *out = Text(0); }
  void SetDocumentType(const STRING& v) { SetText(16, 64, v); }
  void GetDocumentType(STRING* out) const { *out = Text(16); }
  void SetPath(const STRING& v) { SetText(80, 255, v); }
  void GetPath(STRING* out) const { *out = Text(80); }
  void SetFileName(const STRING& v) { SetText(335, 1024, v); }
  void GetFileName(STRING* out) const { *out = Text(335); }
  void GetFullFileName(STRING* out) const;
  void SetGlobalFileStart(uint32_t v) { SetWord(1360, v); }
  uint32_t GetGlobalFileStart() const { return Word(1360); }
  void SetGlobalFileEnd(uint32_t v) { SetWord(1364, v); }
  uint32_t GetGlobalFileEnd() const { return Word(1364); }
  void SetLocalRecordStart(uint32_t v) { SetWord(1368, v); }
  uint32_t GetLocalRecordStart() const { return Word(1368); }
  void SetLocalRecordEnd(uint32_t v) { SetWord(1372, v); }
  uint32_t GetLocalRecordEnd() const { return Word(1372); }
  void SetDeleted(bool v) { Bytes[1376] = v ? 1 : 0; }
  bool GetDeleted() const { return Bytes[1376] != 0; }
  void FlipBytes();
  // The result for this record: key, document type, path, file name, local start and end.
  void ToResult(RESULT* out) const;
  unsigned char* Data() { return Bytes; }
  const unsigned char* Data() const { return Bytes; }

 private:
  void SetText(size_t at, size_t size, const STRING& v);
  const char* Text(size_t at) const { return reinterpret_cast<const char*>(Bytes + at); }
  void SetWord(size_t at, uint32_t v);
  uint32_t Word(size_t at) const;
  unsigned char Bytes[kSize];
};

class MDT {
 public:
  MDT(const STRING& baseName, int swap);
  MDT(const MDT&) = delete;
  MDT& operator=(const MDT&) = delete;
  ~MDT();
  void AddEntry(const MDTRECORD& record);
  void GetEntry(int index, MDTRECORD* out) const;
  void SetEntry(int index, const MDTRECORD& record);
  int LookupByKey(const STRING& key);
  int GetEntryByKey(const STRING& key, MDTRECORD* out);
  int LookupByGp(uint32_t gp);
  int GetEntryByGp(uint32_t gp, MDTRECORD* out);
  // LookupByGp of many positions at once: gps ascending, one record number (or 0) each.
  void LookupSortedGps(const std::vector<uint32_t>& gps, std::vector<int>* out);
  uint32_t GetNextGlobal() const;
  static void GetUniqueKey(STRING* key);
  int GetTotalEntries() const { return static_cast<int>(Count); }
  int GetChanged() const { return Changed; }
  int IsReadOnly() const { return ReadOnly; }
  void Reserve(int n);
  int Collapse();
  void Flush();
  void Dump() const;
  void SortKeys();
  void SortPositions();
  void SortByNumber();

 private:
  struct KeyEntry {
    char Key[16];
    uint32_t Number;
  };
  struct GpEntry {
    uint32_t Start;
    uint32_t End;
    uint32_t Number;
  };
  static_assert(sizeof(KeyEntry) == 20 && sizeof(GpEntry) == 12);
  void SwapTables();
  bool WriteRecord(int index, const MDTRECORD& record);

  STRING BaseName;
  FILE* RecordFile = nullptr;
  // The records as the file holds them, read on first use when they fit kImageLimit, and kept
  // in step by every write.
  static constexpr size_t kImageLimit = 32u << 20;
  mutable std::vector<unsigned char> Image;
  mutable bool ImageLoaded = false;
  mutable bool ImageRefused = false;
  std::vector<KeyEntry> Keys;
  std::vector<GpEntry> Positions;
  uint32_t Count = 0;
  int KeysSorted = 1;
  int PositionsSorted = 1;
  int Changed = 0;
  int Swap = 0;
  int ReadOnly = 0;
};
