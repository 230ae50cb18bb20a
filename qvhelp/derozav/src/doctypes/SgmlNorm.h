// Normalised SGML: every element whose end tag is found becomes a field named after its tag, and
// attributes become fields "TAG@" and "TAG@ATTR". No entity is decoded.
#pragma once

#include "idb/DocType.h"

class SGMLNORM : public DOCTYPE {
 public:
  explicit SGMLNORM(IDBOBJ* db) : DOCTYPE(db) {}
  void LoadFieldTypes() override {}
  void ParseRecords(const RECORD& fileRecord) override { DOCTYPE::ParseRecords(fileRecord); }
  void ParseFields(RECORD* record) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override {
    DOCTYPE::Present(result, elementSet, out);
  }
  ~SGMLNORM() override = default;
  // The name an element is indexed under, or null to skip it.
  virtual const char* UnifiedName(const char* tagName) { return tagName; }

  // The tags of a buffer in order (each ">" overwritten by NUL), null-terminated, or null when a
  // tag or declaration is still open at the end. The caller deletes it (delete[]).
  static char** ParseTagList(char* buffer, unsigned length);
  // The entry that closes the element of entry, or null.
  static char** FindEndTag(char** entry, const char* tagText);
  void ParseAttributes(FIELDTABLE* table, const char* recordStart, char* tagText);

 protected:
  // The record's bytes followed by a NUL; false when the file cannot be read.
  static bool ReadRecord(const RECORD& record, std::vector<char>* buffer, bool* seekFailed = nullptr);
  void AddField(FIELDTABLE* table, const char* name, int32_t start, int32_t end);
};
