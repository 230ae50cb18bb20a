#include "doctypes/SgmlTag.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "doctypes/Common.h"
#include "doctypes/TextReads.h"
#include "idb/Messages.h"

namespace {
const std::string kPrefix = "SGMLTAG::ParseRecords(): ";
}  // namespace

char** SGMLTAG::sgml_parse_tags(char* buffer, int length, int* wantedCount) {
  size_t capacity = 128, count = 0;
  char** list = new (std::nothrow) char*[capacity];
  if (!list) {
    derozav::Message(stdout, "SGMLTAG::sgml_parse_tags(): Out of memory\n");
    return nullptr;
  }
  *wantedCount = 0;
  bool open = false;
  list[0] = nullptr;
  for (int j = 0; j < length; ++j) {
    if (buffer[j] == '<') {
      open = true;
      list[count] = buffer + j + 1;  // a "<" inside an open tag restarts the entry
    } else if (buffer[j] == '>' && open) {
      buffer[j] = 0;
      if (IsFieldAccepted(STRING(list[count]))) ++*wantedCount;
      ++count;
      open = false;
    }
    if (count == capacity - 1) {
      char** grown = new (std::nothrow) char*[capacity + 128];
      if (!grown) {
        delete[] list;
        return nullptr;
      }
      std::memcpy(grown, list, count * sizeof(char*));
      delete[] list;
      list = grown;
      capacity += 128;
    }
  }
  list[count] = nullptr;  // a tag still open at the end is dropped
  return list;
}

char** SGMLTAG::FindEndTag(char** entry, const char* tagText) {
  if (!entry || !*entry || **entry == '/') return nullptr;
  for (char** e = entry; *e; ++e)
    if (**e == '/' && StrCaseCmp(*e + 1, tagText) == 0) return e;
  return nullptr;
}

bool SGMLTAG::ReadRecord(const RECORD& record, std::vector<char>* buffer) {
  return doctypes::ReadRecordBytes(kPrefix, record, buffer);
}

char** SGMLTAG::ReadTags(const RECORD& record, std::vector<char>* buffer, int* wantedCount) {
  if (!ReadRecord(record, buffer)) return nullptr;
  char** tags = sgml_parse_tags(buffer->data(), static_cast<int>(buffer->size() - 1), wantedCount);
  if (!tags) {
    STRING name;
    record.GetFullFileName(&name);
    derozav::Message(stdout, "Unable to parse SGML file " + name.Str() + "\n");
  }
  return tags;
}

void SGMLTAG::ParseFields(RECORD* record) {
  if (!record) return;
  std::vector<char> buffer;
  int wanted = 0;
  char** tags = ReadTags(*record, &buffer, &wanted);
  if (!tags) return;
  const char* start = buffer.data();
  FIELDTABLE table;
  for (char** e = tags; *e; ++e) {
    char** end = FindEndTag(e, *e);
    if (!end) continue;
    // From the byte after the start tag's ">" to the byte before the end tag's "<".
    const auto from = static_cast<int32_t>(*e + std::strlen(*e) + 1 - start);
    const auto to = static_cast<int32_t>(*end - 2 - start);
    doctypes::AddField(Db, &table, *e, "TEXT", from, to);
  }
  record->SetFieldTable(table);
  delete[] tags;
}
