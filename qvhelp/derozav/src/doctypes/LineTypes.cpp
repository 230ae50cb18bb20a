#include "doctypes/LineTypes.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "doctypes/Common.h"
#include "doctypes/TextReads.h"
#include "idb/Messages.h"

SIMPLE::SIMPLE(IDBOBJ* db) : DOCTYPE(db) {
  const int lines = doctypes::Option(db, "LINES").GetInt();
  Lines = lines < 1 ? 1 : lines;
}

void SIMPLE::BeginPresentation(const STRING& recordSyntax) {
  if (recordSyntax == "HTML") derozav::Message(stdout, "<pre>\n");
}

void SIMPLE::EndPresentation(const STRING& recordSyntax) {
  if (recordSyntax == "HTML") derozav::Message(stdout, "</pre>\n");
}

void SIMPLE::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  if (elementSet != "B") {
    DOCTYPE::Present(result, elementSet, out);
    return;
  }
  STRING text;
  result.GetRecordData(&text);
  const char* p = text.GetBuffer();
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  STRING brief("");
  for (int line = 0; line < Lines && *p; ++line) {
    if (line) brief.Cat('\n');  // the lines of a longer brief record stay lines
    const char* from = p;
    while (*p && *p != '\n') ++p;
    brief.Cat(from, static_cast<int>(p - from));
    if (*p) ++p;
  }
  *out = brief;
}

void FIRSTLINE::ParseFields(RECORD* record) {
  STRING name;
  record->GetFullFileName(&name);
  FILE* file = std::fopen(name.Str().c_str(), "rb");
  if (!file) return;
  int n = 0;
  for (int c; (c = std::fgetc(file)) != EOF && c != '\r' && c != '\n';) ++n;
  std::fclose(file);
  if (n == 0) return;
  FIELDTABLE table;
  doctypes::AddField(Db, &table, "Headline", "TEXT", 0, n);
  record->SetFieldTable(table);
}

void ONELINE::ParseRecords(const RECORD& fileRecord) {
  STRING name;
  fileRecord.GetFullFileName(&name);
  FILE* file = std::fopen(name.Str().c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, "Could not access '" + name.Str() + "'\n");
    return;
  }
  int32_t offset = 0, start = 0;
  for (int c; (c = std::fgetc(file)) != EOF; ++offset) {
    if (c != '\n') continue;
    doctypes::AddRecord(Db, fileRecord, start, offset);
    start = offset + 1;
  }
  if (start < offset) doctypes::AddRecord(Db, fileRecord, start, offset - 1);
  std::fclose(file);
}

void PARA::ParseRecords(const RECORD& fileRecord) {
  STRING name;
  fileRecord.GetFullFileName(&name);
  std::vector<char> bytes;
  if (!doctypes::ReadWholeFile("PARA::ParseRecords(): ", name, &bytes)) return;
  const auto size = static_cast<uint32_t>(bytes.size() - 1);
  const char* text = bytes.data();
  uint32_t paragraph = 0;
  for (uint32_t i = 0; i + 1 < size;) {
    // Compared unsigned: a file that opens with two line feeds gives them a record of their own.
    if (text[i] == '\n' && text[i + 1] == '\n' && i - 1 > paragraph) {
      uint32_t j = i;
      while (j < size && text[j] == '\n') ++j;
      doctypes::AddRecord(Db, fileRecord, static_cast<int32_t>(paragraph), static_cast<int32_t>(j - 1));
      paragraph = j;
      i = j + 1;
    } else {
      ++i;
    }
  }
  if (paragraph != size) doctypes::AddRecord(Db, fileRecord, static_cast<int32_t>(paragraph), static_cast<int32_t>(size - 1));
}
