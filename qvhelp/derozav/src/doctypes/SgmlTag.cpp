#include "doctypes/SgmlTag.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "doctypes/Common.h"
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
  STRING name;
  record.GetFullFileName(&name);
  const std::string full = name.Str();
  FILE* file = std::fopen(full.c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, kPrefix + "Failed to open file\n\t");
    derozav::ErrorText(full);
    return false;
  }
  long start = record.GetRecordStart();
  long length;
  if (record.GetRecordEnd() == 0) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
      derozav::Message(stdout, kPrefix + "Seek failed - " + full + "\n");
      std::fclose(file);
      return false;
    }
    start = 0;
    length = std::ftell(file);
    if (length == 0) {
      derozav::Message(stdout, kPrefix + "Skipping  zero-length record -" + full + "...\n");
      std::fclose(file);
      return false;
    }
  } else {
    length = record.GetRecordEnd() - start + 1;
  }
  if (length <= 0 || std::fseek(file, start, SEEK_SET) != 0) {
    derozav::Message(stdout, kPrefix + "Seek failed - " + full + "\n");
    std::fclose(file);
    return false;
  }
  try {
    buffer->assign(static_cast<size_t>(length) + 1, 0);
  } catch (const std::bad_alloc&) {
    derozav::Message(stdout, kPrefix + "Failed to allocate " + std::to_string(length + 1) + " bytes - " + full + "\n");
    std::fclose(file);
    return false;
  }
  const size_t got = std::fread(buffer->data(), 1, static_cast<size_t>(length), file);
  if (got == 0) {
    derozav::Message(stdout, kPrefix + "Failed to fread\n\t");
    derozav::ErrorText(full);
    std::fclose(file);
    return false;
  }
  std::fclose(file);
  if (got < static_cast<size_t>(length)) {
    derozav::Message(stdout, kPrefix + "Failed to fread " + std::to_string(length) + " bytes.  Actually read " +
                                 std::to_string(got) + " bytes - " + full + "\n");
    return false;
  }
  return true;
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
