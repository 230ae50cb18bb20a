// The abstract database the index and the document types work through: a subclass can change
// how files are named, opened and read.
#pragma once

#include <cstdint>
#include <cstdio>

#include "idb/FieldTable.h"
#include "idb/Record.h"
#include "idb/String.h"

class MDT;
class FIELDDEFTABLE;

class IDBOBJ {
 public:
  IDBOBJ() = default;
  IDBOBJ(const IDBOBJ&) = delete;
  IDBOBJ& operator=(const IDBOBJ&) = delete;
  virtual ~IDBOBJ() = default;
  virtual unsigned GetMemoryBudget() const { return 0; }
  virtual void AddFieldDefinition(const FIELDDEF& def) = 0;
  virtual void GetFieldDefinition(int index, FIELDDEF* out) const {}
  virtual int GetFieldDefinitionCount() const { return 0; }
  virtual void GetFieldFileName(const STRING& field, STRING* out) {}
  virtual int GetNumericFieldValue(const RESULT& result, const STRING& field, double* out) { return 0; }
  virtual int GetFieldTexts(const RESULT& result, const STRING& field, STRINGLIST* out) { return 0; }
  virtual int GetFieldText(const RESULT& result, const STRING& field, STRING* out) { return 0; }
  virtual int GetTypedFieldText(const RESULT& result, const STRING& field, const STRING& type, STRING* out) { return 0; }
  virtual void GetDocTypeOptions(STRINGLIST* out) const {}
  virtual void MakeFileName(STRING* out, const char* suffix) const {}
  virtual void AddParsedRecord(const RECORD& record) {}
  virtual FILE* OpenFile(const STRING& name, const char* mode) { return nullptr; }
  virtual int CloseFile(FILE* file) { return 0; }
  // The base cannot know the byte order: it reports the bad call and moves nothing. It leaves the
  // standard streams open: they are the host's, and every later message of the program would be
  // lost with them.
  virtual size_t GpFwrite(void* buffer, size_t size, size_t count, FILE* file);
  virtual size_t GpFread(void* buffer, size_t size, size_t count, FILE* file);
  virtual void GetFileStem(STRING* out) const {}
  virtual int IsStopWord(const char* word, int maxLength) = 0;
  virtual void ReportProgress(int code, const STRING* text, int count) {}
  virtual MDT* GetDocumentTable() { return nullptr; }
  virtual FIELDDEFTABLE* GetFieldDefinitionTable() { return nullptr; }
  virtual void NormalizeBuffer(const RECORD& record, char* buffer, unsigned length) {}
  virtual void ParseFields(RECORD* record) {}
  virtual int ParseWords(const STRING& docType, char* buffer, int length, int offset, int* positions,
                         int maxPositions) = 0;

  FIELDTYPES& FieldTypes() { return FieldTypeDictionary; }
  FIELDTYPES& FieldFiles() { return FieldFileDictionary; }

 protected:
  FIELDTYPES FieldTypeDictionary;
  FIELDTYPES FieldFileDictionary;
};
