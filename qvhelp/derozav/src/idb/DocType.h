// The base of every document type: how records are cut, which parts are fields, how field text
// becomes typed values, which words are indexed and how a record is shown. The base itself is the
// plain type: a whole record is one block of text with no fields.
#pragma once

#include "idb/IdbObj.h"
#include "idb/Record.h"
#include "idb/Registry.h"
#include "idb/String.h"

class IRSET;
class SEARCHQUERY;

class DOCTYPE {
 public:
  explicit DOCTYPE(IDBOBJ* db) : Db(db) {}
  DOCTYPE(const DOCTYPE&) = delete;
  DOCTYPE& operator=(const DOCTYPE&) = delete;

  virtual void BeforeIndexing() {}
  virtual void LoadFieldTypes() {}
  virtual void BeforeParseRecords() {}
  virtual void ParseRecords(const RECORD& fileRecord);
  virtual int ParseWords(char* buffer, int length, int offset, int* gpList, int gpLength);
  virtual void NormalizeBuffer(char* buffer, unsigned length);
  virtual void ParseFields(RECORD* record) {}
  virtual void ParseDate(const STRING& text, double* start, double* end) {}
  virtual void ParseDate(const char* text, double* start, double* end) {}
  virtual void ParseDateRange(const STRING& text, double* start, double* end) {}
  virtual void ParseDateRange(const char* text, double* start, double* end) {}
  virtual void ParseRange(const STRING& text, double* start, double* end) {}
  virtual void ParseRange(const char* text, double* start, double* end) {}
  virtual double ParseNumeric(const char* text);
  virtual int ParseGPoly(const char* text, double* points) { return 0; }
  virtual double ParseComputed(const STRING& fieldName, const char* text) { return 0.0; }
  virtual REGISTRY* GetRecordLocator(const RECORD& record, const STRING& ignored, const REGISTRY* templateRegistry);
  virtual void AfterIndexing() {}
  virtual void BeforeSearching(SEARCHQUERY* query) {}
  virtual IRSET* AfterSearching(IRSET* results) { return results; }
  virtual void BeforePresentList(const STRING& recordSyntax) {}
  virtual void AfterPresentList(const STRING& recordSyntax) {}
  virtual void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, int highlight,
                       STRING* out);
  virtual void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out);
  virtual void Present(const RESULT& result, const STRING& elementSet, STRING* out);
  virtual int IsFieldAccepted(const STRING& fieldName) { return 1; }
  virtual ~DOCTYPE() = default;

 protected:
  IDBOBJ* const Db;
};
