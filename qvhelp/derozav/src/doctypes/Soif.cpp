#include "doctypes/Soif.h"

#include <cstdio>
#include <cstring>

#include "doctypes/Common.h"
#include "doctypes/TextReads.h"
#include "idb/Messages.h"

namespace {
const char* const kPrefix = "SOIF::ParseRecords(): ";
}  // namespace

void SOIF::ParseRecords(const RECORD& fileRecord) {
  STRING name;
  fileRecord.GetFullFileName(&name);
  std::vector<char> bytes;
  if (!doctypes::ReadWholeFile(kPrefix, name, &bytes)) return;
  // The record ends on the file's last byte: an end one past it could not be read back whole.
  doctypes::AddRecord(Db, fileRecord, 0, static_cast<int32_t>(bytes.size()) - 2);
}

void SOIF::ParseFields(RECORD* record) {
  std::vector<char> bytes;
  if (!doctypes::ReadRecordBytes(kPrefix, *record, &bytes)) return;
  STRING file;
  record->GetFullFileName(&file);
  const auto size = static_cast<long>(bytes.size()) - 1;
  const char* text = bytes.data();
  auto fail = [&](const char* why) { derozav::Message(stdout, std::string(kPrefix) + why + file.Str() + "\n"); };
  FIELDTABLE table;
  // The buffer's text ends at its first NUL byte: the record is complete there.
  for (long at = 0; at < size && text[at] != '\0';) {
    std::string name;
    long start, end;
    if (std::strncmp(text + at, "@FILE { ", 8) == 0) {
      const char* lf = static_cast<const char*>(std::memchr(text + at, '\n', static_cast<size_t>(size - at)));
      if (!lf) return fail("Badly started record - ");
      name = "url";
      start = at + 8;
      end = lf - text;
    } else {
      // The head is short: scan a bounded copy rather than the rest of the record.
      char head[200] = {}, attribute[128] = {};
      std::memcpy(head, text + at, static_cast<size_t>(std::min<long>(size - at, sizeof head - 1)));
      unsigned n = 0;
      char tab = 0;
      const char* firstTab = static_cast<const char*>(std::memchr(text + at, '\t', static_cast<size_t>(size - at)));
      if (std::sscanf(head, "%127[^{:\n \t]{%u}:%c", attribute, &n, &tab) != 3 || tab != '\t' || !firstTab ||
          (firstTab - text) + static_cast<long>(n) >= size) {
        if (size - at == 2 && std::strncmp(text + at, "}\n", 2) == 0) break;
        return fail("Badly ended record - ");
      }
      name = attribute;
      start = firstTab - text + 1;
      end = start + static_cast<long>(n);
    }
    doctypes::AddField(Db, &table, name.c_str(), "TEXT", static_cast<int32_t>(start), static_cast<int32_t>(end));
    if (text[end] != '\n') return fail("Badly formatted record (missing nl) - ");
    at = end + 1;
  }
  record->SetFieldTable(table);
}

void SOIF::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  *out = "";
  if (elementSet == "F")
    result.GetRecordData(out);
  else if (Db->GetFieldDefinitionCount() > 0)
    Db->GetFieldText(result, STRING("title"), out);
}
