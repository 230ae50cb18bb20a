// One full-text database: the files sharing the stem <db> (folder + name). It names and opens
// them, owns the index, the main document table, the field definitions, the document types, the
// file cache and the database information, converts the byte order of binary data, and queues,
// indexes and maintains records.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/DocTypeRegistry.h"
#include "idb/FieldDefTable.h"
#include "idb/FileCache.h"
#include "idb/IdbObj.h"
#include "idb/Mdt.h"
#include "idb/Registry.h"
#include "idb/SearchDate.h"
#include "index/Index.h"

class IRSET;
class SEARCHQUERY;

class IDB : public IDBOBJ {
 public:
  static constexpr unsigned kMinimumBudget = 1024 * 1024;

  IDB(const STRING& path, const STRING& name);
  IDB(const STRING& path, const STRING& name, const STRINGLIST& docTypeOptions);
  ~IDB() override;

  unsigned GetMemoryBudget() const override { return MemoryBudget; }
  void AddFieldDefinition(const FIELDDEF& def) override;
  void GetFieldDefinition(int index, FIELDDEF* out) const override { FieldDefs->GetEntry(index, out); }
  int GetFieldDefinitionCount() const override { return FieldDefs->GetTotalEntries(); }
  void GetFieldFileName(const STRING& field, STRING* out) override;
  int GetFieldTexts(const RESULT& result, const STRING& field, STRINGLIST* out) override;
  int GetFieldText(const RESULT& result, const STRING& field, STRING* out) override;
  // Every value of a typed field inside the record as stored ("%.15g" numbers, "|" between
  // them), for the presentations; other types as their texts.
  int GetTypedFieldValues(const RESULT& result, const STRING& field, const STRING& type, STRING* out);
  void GetDocTypeOptions(STRINGLIST* out) const override { *out = DocTypeOptions; }
  void MakeFileName(STRING* out, const char* suffix) const override;
  void AddParsedRecord(const RECORD& record) override;
  FILE* OpenFile(const STRING& name, const char* mode) override { return std::fopen(name.GetBuffer(), mode); }
  int CloseFile(FILE* file) override { return file ? std::fclose(file) : 0; }
  size_t GpFwrite(void* buffer, size_t size, size_t count, FILE* file) override;
  size_t GpFread(void* buffer, size_t size, size_t count, FILE* file) override;
  void GetFileStem(STRING* out) const override;
  int IsStopWord(const char* word, int maxLength) override { return Index_->IsStopWord(word, maxLength); }
  MDT* GetDocumentTable() override { return Mdt.get(); }
  FIELDDEFTABLE* GetFieldDefinitionTable() override { return FieldDefs.get(); }
  void NormalizeBuffer(const RECORD& record, char* buffer, unsigned length) override;
  void ParseFields(RECORD* record) override;
  int ParseWords(const STRING& docType, char* buffer, int length, int offset, int* positions,
                 int maxPositions) override;

  void ReadByteOrder();
  int IsByteSwapped() const { return ByteSwap; }
  int IsCompatible();
  void GetVersion(STRING* out);
  void GetDefaultDocType(STRING* out);
  void SetDefaultDocType(const STRING& name);
  void SaveDocTypeOptions();
  void SetMemoryBudget(unsigned bytes) { MemoryBudget = bytes < kMinimumBudget ? kMinimumBudget : bytes; }
  void SetDebugMode() { Debug = 1; }
  void SetMergeStatus(int flag) { Index_->SetMergeStatus(flag); }
  void ResetDatabase();
  // 1 when the information was written (or nothing had changed), 0 when a file could not be.
  int WriteDbInfo();
  int IsDatabaseFile(const STRING& fileName) const;
  // False when <db>.sta cannot be written.
  bool WriteIndexingState(int state);
  int ReadIndexingState();
  // An impossible state: the message is written and traced, and EngineError raised.
  [[noreturn]] void Panic(const char* file, int line);

  // Queueing, indexing and maintenance.
  void AddRecord(const RECORD& record);
  // 1 when the run indexed its queue (state 0); 0 when it could not (state 2, or an error).
  int Index();
  void GetRecordInfo(int index, RECORD* out);
  void SetRecordInfo(int index, const RECORD& record);
  int IsRecordDeleted(int index);
  int DeleteRecord(const STRING& key);
  int UndeleteRecord(const STRING& key);
  int Compact();

  // Searching (Search.cpp): a new result set the caller owns; an incompatible database answers
  // an empty one.
  IRSET* Search(const SEARCHQUERY& query);
  IRSET* SearchWithAnd(const SEARCHQUERY& query);

  // Document types, results and presentation.
  DOCTYPE* GetDocType(const STRING& name);
  int IsDocTypeValid(const STRING& name);
  void GetResultByKey(const STRING& key, RESULT* out);
  void BeginPresent(const STRING& recordSyntax);
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, int highlight, STRING* out);
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out);
  void Present(const RESULT& result, const STRING& elementSet, STRING* out);
  void EndPresent(const STRING& recordSyntax);

  // Typed values of a field inside a record (the first occurrence); 0 when it has none.
  int GetNumericFieldValue(const RESULT& result, const STRING& field, double* out) override;
  int GetDateFieldValue(const RESULT& result, const STRING& field, SEARCH_DATE* out);
  int GetDateRangeFieldValue(const RESULT& result, const STRING& field, DATESPAN* out);
  // The field's value as text by its type: "%f" numbers for NUM, DATE and DATE-RANGE (two, one
  // blank between), the texts joined with "|" for the others.
  int GetTypedFieldText(const RESULT& result, const STRING& field, const STRING& type, STRING* out) override;
  // Adds the definition of every field that occurs inside the record with that key.
  void GetRecordFields(const STRING& key, FIELDDEFTABLE* out);
  void WriteCentroid(FILE* out);

  INDEX* GetIndex() { return Index_.get(); }
  FILECACHE& GetFileCache() { return FileCache; }
  int GetQueuedRecordCount() const { return QueuedRecords; }

 private:
  void Open(const STRINGLIST& options);
  void CreateDbInfo();
  STRINGLIST DbInfoValues(const char* key);
  bool Queue(const char* suffix, const RECORD& record);
  // A text field's (start, end) pairs, read once; null when its file cannot be opened.
  const std::vector<uint32_t>* FieldOccurrences(const STRING& fileName);
  bool TypedFieldFile(const RESULT& result, const STRING& field, STRING* file, uint32_t* start, uint32_t* end);
  bool FindSpan(const RESULT& result, uint32_t* start, uint32_t* end, uint32_t* fileStart, STRING* document);

  std::unique_ptr<INDEX> Index_;
  std::unique_ptr<DOCTYPE_REGISTRY> Registry;
  STRINGLIST DocTypeOptions;
  std::unique_ptr<MDT> Mdt;
  STRING DbPath;
  STRING DbName;
  std::unique_ptr<FIELDDEFTABLE> FieldDefs;
  unsigned MemoryBudget = kMinimumBudget;
  int Debug = 0;
  int DumpSkip = 0;
  FILECACHE FileCache{507};
  int QueuedRecords = 0;
  std::unique_ptr<REGISTRY> DbInfo;
  int DbInfoChanged = 0;
  int ByteSwap = 0;
  // Field files read by searches and presentation; forgotten whenever the index changes.
  std::map<std::string, std::vector<uint32_t>> FieldPairs;
};

// Appends the database's locator record (an XML description, without its closing element).
void BuildLocatorRecord(const IDB& database, STRING* out);
