// The inverted index of one database. It stores no words: only the global positions at which
// words start, sorted by the (normalised) text that follows each position, which is always read
// back from the document files. Built in memory-bounded batches, one sorted sub-index file per
// batch, optionally merged into one file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "idb/IdbObj.h"
#include "idb/String.h"

class DOCTYPE;
class FILECACHE;
class IRSET;
class MDT;
class MDTRECORD;
class QUERYOBJ;
class QUERYSTACK;
class SEARCHQUERY;

class INDEX {
 public:
  static constexpr int kKeyLength = 64;

  INDEX(IDBOBJ* db, const STRING& indexFileName);
  INDEX(const INDEX&) = delete;
  INDEX& operator=(const INDEX&) = delete;
  ~INDEX() { CloseFieldFiles(); }

  void SetMergeStatus(int flag) { MergeFlag = flag; }
  int GetMergeStatus() const { return MergeFlag; }
  void SetDocType(DOCTYPE* docType) { ValueDocType = docType; }
  int GetSubIndexCount() const { return SubIndexCount; }
  // <db>.inx.<n>
  STRING GetSubIndexFileName(int n) const { return SubIndexName(n); }
  int IsStopWord(const char*, int) const { return 0; }

  // Indexes every record of an open record queue. False when the run stopped (a record that does
  // not fit the memory budget); what was written before stays.
  bool IndexRecordQueue(FILE* queue);
  void WriteSubIndex(const uint32_t* positions, int count, uint32_t base);
  void MergeSubIndexes(unsigned memory);
  void CollapseLastSubIndexes(unsigned memory);
  void WriteFieldData(const RECORD& record, uint32_t globalStart, FILE* document, int32_t localStart);
  void DumpSubIndexes(int skip);
  void WriteCentroid(FILE* out);
  static void NormalizeKey(char* buffer);

  // Typed field data: sorted tables after each run, and their searches.
  void SortFieldData();
  // Turns sorted typed field files back into their unsorted form, so that a new run can append
  // to them and sort old and new records together at its end.
  void UnsortFieldData();
  IRSET* NumericSearch(double key, const STRING& fieldName, int relation);
  IRSET* DateSearch(const STRING& term, const STRING& fieldName, int relation, int structure);
  IRSET* IntervalSearch(double key, const STRING& fieldName, int relation, int which);
  IRSET* SpatialSearch(double north, double south, double west, double east);

  // Searching (IndexSearch.cpp). Document text at each probe is read through the cache when one
  // is set (the database's), so a search opens each document file once.
  void SetFileCache(FILECACHE* cache) { Cache = cache; }
  IRSET* Search(const SEARCHQUERY& query);
  // As Search with every operator taken as AND.
  IRSET* SearchRequireAll(const SEARCHQUERY& query);
  IRSET* SearchTerm(const STRING& term, const STRING& fieldName, int relation);
  IRSET* SearchText(const STRING& term, const STRING& fieldName) { return SearchTerm(term, fieldName, 3); }
  IRSET* SearchNumber(double key, const STRING& fieldName, int relation = 3) {
    return NumericSearch(key, fieldName, relation);
  }
  // <0, 0, >0: the term (length bytes, a final '*' truncating) before, at or after the text at
  // gp + offset; -1 when no text can be read there.
  int CompareTermAt(const char* term, int length, uint32_t gp, int offset);
  // Up to length bytes of the record's text at gp + offset, NUL-terminated; 0 on failure.
  int ReadTextAt(uint32_t gp, char* buffer, int offset, int length);
  // The normalised 64 bytes at gp + offset (blank-filled); false when nothing can be read.
  bool ReadKeyAt(uint32_t gp, char* buffer, int offset);
  // Whether gp lies in one of the count (start, end) pairs of a text field's data file.
  bool InFieldInterval(uint32_t gp, FILE* fieldFile, long count);
  bool InFieldIntervalCached(uint32_t gp, FILE* fieldFile, long count, std::vector<uint32_t>* cache,
                             long* cacheStart);
  // Records holding a word (of <db>.inx) that sounds like the term; the field is not used.
  IRSET* SearchPhonetic(const STRING& term, const STRING& fieldName);
  // The record's document opened "rb" at gp's offset; null when no record holds gp.
  FILE* OpenRecordFileAt(uint32_t gp);

  // Rewrites a typed field's sorted file with every position moved by shift(gp), dropping the
  // records for which keep(gp) is false (used when deleted records are compacted away).
  void ShiftTypedFieldData(const STRING& fieldName, const std::function<bool(uint32_t)>& keep,
                           const std::function<uint32_t(uint32_t)>& shift);

 private:
  STRING SubIndexName(int n) const;
  // The file of chunk i of count: the single index when there is one.
  STRING ChunkName(int i, int count) const;
  // The 64 bytes of document text at gp (blank-filled, normalised); false when the document
  // cannot be opened.
  static bool KeyTextAt(const class MDTRECORD& record, uint32_t gp, char* text);
  STRING FieldType(const STRING& fieldName);
  void ForEachField(const std::function<void(const STRING& name, const STRING& type, const STRING& file)>& visit);
  // Index ranges [first, last] of one sorted table of a date field's file.
  using TableRanges = std::vector<std::pair<int, int>>;
  TableRanges Before(const class SEARCH_DATE& date, const STRING& file, int which, bool inclusive);
  TableRanges After(const class SEARCH_DATE& date, const STRING& file, int which, bool inclusive);
  IRSET* RangesToSet(const STRING& file, const TableRanges& ranges, int which);
  IRSET* Cross(double x1, double x2, double y1, double y2);
  IRSET* RangeToSet(const std::vector<int32_t>& gps);
  void MergeInto(const std::vector<int>& subIndexes, const STRING& target, unsigned memory);

  IRSET* Evaluate(const QUERYSTACK& stack);
  IRSET* EvaluateStack(const QUERYSTACK& stack);
  // The sorted positions of the entries of one index file that match pattern.
  std::vector<uint32_t> TermPositions(const STRING& file, const std::string& pattern);
  IRSET* SearchOperand(const QUERYOBJ& term, bool* recordKey);
  void SearchIndexFile(const STRING& file, const std::string& term, bool truncated, const STRING& fieldName,
                       std::vector<uint32_t>* hits, bool* fieldMissing);
  FILE* OpenDocument(const STRING& name);
  void CloseDocument(FILE* file);

  FILECACHE* Cache = nullptr;
  // During one evaluation: each index file's positions of each pattern.
  bool Remember = false;
  std::map<std::string, std::vector<uint32_t>> Remembered;
  int MergeFlag = 0;
  STRING IndexFileName;
  IDBOBJ* Db;
  int SubIndexCount = 0;
  int CacheProbes = 0, CacheHits = 0, FileHits = 0;
  DOCTYPE* ValueDocType = nullptr;
  // The field data files an indexing run has open, by name.
  static constexpr size_t kOpenFieldFiles = 200;
  FILE* OpenFieldFile(const STRING& name);
  void CloseFieldFiles();
  std::unordered_map<std::string, FILE*> FieldFiles;
};
