#include "doctypes/EmacsInfo.h"

#include <cstring>

#include "doctypes/Common.h"
#include "doctypes/TextReads.h"

namespace {
const char* const kPrefix = "EMACSINFO::ParseRecords(): ";
}  // namespace

void EMACSINFO::ParseRecords(const RECORD& fileRecord) {
  STRING name;
  fileRecord.GetFullFileName(&name);
  std::vector<char> bytes;
  if (!doctypes::ReadWholeFile(kPrefix, name, &bytes)) return;
  const char* text = bytes.data();
  const auto size = static_cast<int32_t>(bytes.size() - 1);
  int32_t start = 0;
  for (const char* p = std::strstr(text + 1, "File:"); p; p = std::strstr(p + 1, "File:")) {
    const auto at = static_cast<int32_t>(p - text);
    doctypes::AddRecord(Db, fileRecord, start, at - 1);
    start = at;
  }
  doctypes::AddRecord(Db, fileRecord, start, size - 1);
}

void EMACSINFO::ParseFields(RECORD* record) {
  std::vector<char> bytes;
  if (!doctypes::ReadRecordBytes(kPrefix, *record, &bytes)) return;
  const char* text = bytes.data();
  FIELDTABLE table;
  for (const auto& [header, field] : {std::pair{"File:", "file"}, std::pair{"Node:", "node"}}) {
    const char* at = std::strstr(text, header);
    if (!at) continue;
    const char* from = at + 5;
    // The field ends on the next comma, or on the record's last byte when none follows.
    const char* comma = std::strchr(from, ',');
    const auto to = static_cast<int32_t>(comma ? comma - text : from + std::strlen(from) - text - 1);
    doctypes::AddField(Db, &table, field, "TEXT", static_cast<int32_t>(from - text), to);
  }
  record->SetFieldTable(table);
}

void EMACSINFO::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  STRING text;
  result.GetRecordData(&text);
  *out = "";
  const int lf = text.Search('\n');
  if (!lf) return;
  if (elementSet == "B") text.EraseAfter(lf);
  *out = text;
}
