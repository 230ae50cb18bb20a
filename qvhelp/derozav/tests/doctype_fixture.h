// A database stand-in for document-type tests (it records field definitions and hands out
// options) and a helper that parses one record's fields and collects the messages traced.
#pragma once

#include <string>
#include <vector>

#include "fixture.h"
#include "idb/DocType.h"
#include "idb/Messages.h"

class FieldDb : public IDBOBJ {
 public:
  void AddFieldDefinition(const FIELDDEF& def) override {
    STRING name, type;
    def.GetFieldName(&name);
    def.GetFieldType(&type);
    Defined.push_back(name.Str());
    Types.push_back(name.Str() + "=" + type.Str());
  }
  void GetDocTypeOptions(STRINGLIST* out) const override { *out = Options; }
  int IsStopWord(const char*, int) override { return 0; }
  int ParseWords(const STRING&, char*, int, int, int*, int) override { return 0; }
  void AddParsedRecord(const RECORD& record) override {
    Records.emplace_back(record.GetRecordStart(), record.GetRecordEnd());
  }
  int GetFieldDefinitionCount() const override { return static_cast<int>(Defined.size()); }
  std::vector<std::string> Defined;
  std::vector<std::pair<int, int>> Records;  // start and end of each record queued
  std::vector<std::string> Types;  // "NAME=TYPE" per definition
  STRINGLIST Options;
};

using Fields = std::vector<std::string>;

struct Parsed {
  Fields fields;  // "NAME text" per occurrence
  Fields messages;
};

// Collects the traced lines with the test folder's path taken out, while it lives.
class Messages {
 public:
  explicit Messages(const std::string& folder) : Folder(folder) {
    Previous = derozav::SetTraceSink([this](const std::string&, const std::string& line) {
      std::string shown = line;
      const size_t at = shown.find(Folder);
      if (at != std::string::npos) shown.replace(at, Folder.size(), "");
      Lines.push_back(shown);
    });
  }
  ~Messages() { derozav::SetTraceSink(Previous); }
  Fields Lines;

 private:
  std::string Folder;
  derozav::TraceSink Previous;
};

// The file page.htm in dir holding text, as a record of docType.
inline RECORD PageRecord(const TempDir& dir, const std::string& text, const char* docType) {
  dir.Write("page.htm", text);
  RECORD record;
  record.SetPath(STRING(dir.Path().c_str()));
  record.SetFileName(STRING("page.htm"));
  record.SetDocumentType(STRING(docType));
  return record;
}

inline Parsed Parse(DOCTYPE& type, const std::string& text, bool wholeFile = false, const char* docType = "HTML") {
  TempDir dir;
  RECORD record = PageRecord(dir, text, docType);
  record.SetRecordStart(0);
  record.SetRecordEnd(wholeFile ? 0 : static_cast<int>(text.size()) - 1);
  Parsed out;
  {
    Messages messages(dir.Path());
    type.ParseFields(&record);
    out.messages = messages.Lines;
  }
  for (int i = 1; i <= record.Table().GetTotalEntries(); ++i) {
    const FIELD& f = record.Table().Entry(i);
    for (LISTNODE* n = f.Coords().GetHead(); n; n = n->Next) {
      const COORD& c = static_cast<COORDNODE*>(n)->Value;
      const int length = c.FieldEnd - c.FieldStart + 1;
      out.fields.push_back(f.Name().Str() + " " +
                           (length > 0 ? text.substr(static_cast<size_t>(c.FieldStart), static_cast<size_t>(length)) : ""));
    }
  }
  return out;
}

using Spans = std::vector<std::pair<int, int>>;

struct Split {
  Spans records;
  Fields messages;
};

// Cuts a file holding text into records with the type; db collects them.
inline Split SplitFile(DOCTYPE& type, FieldDb& db, const std::string& text, const char* docType = "HTML") {
  TempDir dir;
  const RECORD record = PageRecord(dir, text, docType);
  db.Records.clear();
  Split out;
  {
    Messages messages(dir.Path());
    type.ParseRecords(record);
    out.messages = messages.Lines;
  }
  out.records = db.Records;
  return out;
}
