// Directory Interchange Format entries: field lines ("Name: value") and groups ("Group: name",
// nested fields or free text, "End_Group"), parsed by a small grammar into fields. Bounding
// coordinates and coverage groups get fixed names (NORTHBC ..., BOUNDING, RNGDATES), fields are
// typed from the FIELDTYPE file, and an entry is presented in five element sets.
#pragma once

#include <string>
#include <vector>

#include "doctypes/ColonDoc.h"

class DIF : public COLONDOC {
 public:
  enum Token { END_OF_TEXT, FIELD_NAME, GROUP_START, TEXT_LINE, FIELD_VALUE, GROUP_NAME, END_GROUP, BAD_TOKEN };

  explicit DIF(IDBOBJ* db) : COLONDOC(db) {}
  void LoadFieldTypes() override;
  void ParseFields(RECORD* record) override;
  using COLONDOC::ParseDate;
  using COLONDOC::ParseDateRange;
  void ParseDate(const char* text, double* start, double* end) override;
  void ParseDateRange(const char* text, double* start, double* end) override;
  double ParseNumeric(const char* text) override;
  using COLONDOC::Present;
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;

  // Parses text as one entry into table (what ParseFields does with a record's bytes).
  void ParseText(const std::string& text, FIELDTABLE* table);

 private:
  // The lexer over Text from Pos.
  int NextToken();
  void SkipWhite();
  void SkipBlanks();
  void ReadWord();
  void ReadLine();
  bool AtLineEnd(size_t at) const;
  void Advance() { Kind = NextToken(); }
  void Error(const char* message);

  // The grammar.
  void start();
  void atom();
  void atomtail();
  void field();
  void group();
  void groupbody();
  void textML();
  void AddField(const std::string& name, int32_t from, int32_t to);

  std::vector<char> Text;
  size_t Pos = 0;
  std::string TokenText;
  std::string GroupName;
  int State = 0;
  int Kind = END_OF_TEXT;
  int EntryCounter = 1;
  FIELDTABLE* Table = nullptr;
};
