// A record to index (a byte range of a file with its document type and fields), a found record,
// and the table of found records handed to callers.
#pragma once

#include <cstdio>
#include <vector>

#include "idb/FieldTable.h"
#include "idb/String.h"

// Describes one byte range to index. The setters for path, file name and type normalise what they
// store; the others keep the value as given. Getters with an out parameter fill the caller's
// object.
class RECORD {
 public:
  RECORD() = default;
  // The members take their defaults first and the assignment then fills them, so a copy gets the
  // same upper-cased type as an assigned record.
  RECORD(const RECORD& other) { *this = other; }
  RECORD& operator=(const RECORD& other);
  void SetKey(const STRING& key) { Key = key; }
  void GetKey(STRING* out) const { *out = Key; }
  void SetPath(const STRING& path);
  void GetPath(STRING* out) const { *out = Path; }
  void SetFileName(const STRING& name);
  void GetFileName(STRING* out) const { *out = FileName; }
  void GetFullFileName(STRING* out) const;
  void SetRecordStart(int32_t start) { RecordStart = start; }
  int32_t GetRecordStart() const { return RecordStart; }
  void SetRecordEnd(int32_t end) { RecordEnd = end; }
  int32_t GetRecordEnd() const { return RecordEnd; }
  void SetDocumentType(const STRING& type);
  void GetDocumentType(STRING* out) const { *out = DocumentType; }
  void SetFieldTable(const FIELDTABLE& table) { Fields = table; }
  void GetFieldTable(FIELDTABLE* out) const { *out = Fields; }
  // Gives access to the record's own table without filling another one. The reference shows later
  // SetFieldTable calls and must not outlive the record.
  const FIELDTABLE& Table() const { return Fields; }
  void Write(FILE* stream) const;
  // Overwrites every member, so the stream must stand at the start of a record that Write put out.
  void Read(FILE* stream);

 private:
  STRING Key{""};
  STRING Path{""};
  STRING FileName{""};
  int32_t RecordStart = 0;
  int32_t RecordEnd = 0;
  STRING DocumentType{""};
  FIELDTABLE Fields;
};

// One found record: where its bytes lie, how well it scored and which database index it carries.
// Its setters store values unchanged, so whoever fills it must supply a path and type in their
// final form.
class RESULT {
 public:
  void SetKey(const STRING& v) { Key = v; }
  void GetKey(STRING* out) const { *out = Key; }
  void SetDocumentType(const STRING& v) { DocumentType = v; }
  void GetDocumentType(STRING* out) const { *out = DocumentType; }
  // Unlike RECORD::SetPath this adds no slash, and GetFullFileName puts none in, so the path must
  // already end in one.
  void SetPath(const STRING& v) { Path = v; }
  void GetPath(STRING* out) const { *out = Path; }
  void SetFileName(const STRING& v) { FileName = v; }
  void GetFileName(STRING* out) const { *out = FileName; }
  void GetFullFileName(STRING* out) const;
  void SetRecordStart(int32_t v) { RecordStart = v; }
  int32_t GetRecordStart() const { return RecordStart; }
  // Offset of the last byte of the record, not of the one after it: equal start and end mean one
  // byte.
  void SetRecordEnd(int32_t v) { RecordEnd = v; }
  int32_t GetRecordEnd() const { return RecordEnd; }
  void SetScore(double v) { Score = v; }
  double GetScore() const { return Score; }
  void SetDbIndex(int v) { DbIndex = v; }
  int GetDbIndex() const { return DbIndex; }
  void GetRecordData(STRING* out) const;
  void GetHighlightedRecord(const STRING& beginTag, const STRING& endTag, STRING* out) const {}

 private:
  int DbIndex = 0;
  STRING Key{""};
  STRING DocumentType{""};
  STRING Path{""};
  STRING FileName{""};
  int32_t RecordStart = 0;
  int32_t RecordEnd = 0;
  double Score = 0.0;
};

class RESULTTABLE {
 public:
  RESULTTABLE() { Entries.reserve(100); }
  void AddEntry(const RESULT& result);
  void SetEntry(int i, const RESULT& result);
  // Leaves the caller's object untouched when the position is outside 1 to the entry count.
  void GetEntry(int i, RESULT* out) const;
  int GetTotalEntries() const { return static_cast<int>(Entries.size()); }
  int GetCapacity() const { return Capacity; }
  // Sets both ends outright, and later entries still push them apart: from maximum 5 and minimum
  // 2, a score of 7 gives 7 and 2.
  void SetScoreRange(double maximum, double minimum) { MaxScore = maximum; MinScore = minimum; }
  double GetMaxScore() const { return MaxScore; }
  double GetMinScore() const { return MinScore; }

 private:
  void UpdateScoreRange(double score);
  std::vector<RESULT> Entries;
  int Capacity = 100;
  double MaxScore = 0.0;
  // Both ends start at 0, so scores above 0 leave the minimum at 0 unless SetScoreRange has raised
  // it first.
  double MinScore = 0.0;
};
