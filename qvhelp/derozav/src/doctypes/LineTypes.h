// Plain text without markup. SIMPLE: a file is one record, shown briefly by its first lines
// (the LINES option, at least 1). FIRSTLINE: a file whose first line is the field "Headline".
// ONELINE: every line is a record. PARA: every paragraph (text up to a blank line) is a record.
#pragma once

#include "idb/DocType.h"

class SIMPLE : public DOCTYPE {
 public:
  explicit SIMPLE(IDBOBJ* db);
  // The bracket around a result set shown in the HTML record syntax: "<pre>" before it and
  // "</pre>" after it, on standard output. The engine's list hooks reach them.
  void BeginPresentation(const STRING& recordSyntax);
  void EndPresentation(const STRING& recordSyntax);
  void BeforePresentList(const STRING& recordSyntax) override { BeginPresentation(recordSyntax); }
  void AfterPresentList(const STRING& recordSyntax) override { EndPresentation(recordSyntax); }
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
  int GetLineCount() const { return Lines; }

 private:
  int Lines;
};

class FIRSTLINE : public DOCTYPE {
 public:
  explicit FIRSTLINE(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseFields(RECORD* record) override;
};

class ONELINE : public DOCTYPE {
 public:
  explicit ONELINE(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
};

class PARA : public DOCTYPE {
 public:
  explicit PARA(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
};
