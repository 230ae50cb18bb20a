#include "doctypes/SgmlNorm.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "doctypes/Common.h"
#include "idb/Messages.h"

bool SGMLNORM::ReadRecord(const RECORD& record, std::vector<char>* buffer, bool* seekFailed) {
  STRING name;
  record.GetFullFileName(&name);
  FILE* file = std::fopen(name.GetBuffer(), "rb");
  if (!file) return false;
  long start = record.GetRecordStart();
  long length;
  if (record.GetRecordEnd() == 0) {
    std::fseek(file, 0, SEEK_END);
    length = std::ftell(file);
    start = 0;
  } else {
    length = record.GetRecordEnd() - start + 1;
  }
  if (length < 0 || std::fseek(file, start, SEEK_SET) != 0) {
    if (seekFailed) *seekFailed = true;
    std::fclose(file);
    return false;
  }
  buffer->assign(static_cast<size_t>(length) + 1, 0);
  const size_t got = std::fread(buffer->data(), 1, static_cast<size_t>(length), file);
  buffer->resize(got + 1);
  (*buffer)[got] = 0;
  std::fclose(file);
  return true;
}

char** SGMLNORM::ParseTagList(char* buffer, unsigned length) {
  enum { kOutside, kInTag, kInDeclaration } mode = kOutside;
  int depth = 0;
  size_t capacity = 128, count = 0;
  // Out of memory is a record that does not parse (the caller reports it), not an end of the run.
  char** list = new (std::nothrow) char*[capacity];
  if (!list) return nullptr;
  for (unsigned i = 0; i < length; ++i) {
    const char b = buffer[i];
    if (b == '<' && i + 1 < length && buffer[i + 1] == '!') {
      ++i;  // at the "!"
      if (i + 2 < length && buffer[i + 1] == '-' && buffer[i + 2] == '-') {
        // A comment: the scan steps three bytes at a time and stops at a ">" after two dashes.
        unsigned p = i;
        while (p < length) {
          if (buffer[p++] != '-') continue;
          if (p >= length || buffer[p++] != '-') continue;
          if (p >= length) break;
          if (buffer[p++] == '>') break;
        }
        i = p - 1;  // scanning resumes after the ">"
      } else {
        mode = kInDeclaration;
      }
      continue;
    }
    if (b == '<') {
      if (mode == kOutside) {
        ++i;
        while (i < length && buffer[i] == ' ') ++i;
        if (i >= length) {
          mode = kInTag;
          break;
        }
        list[count] = buffer + i;
        mode = kInTag;
      }
      continue;
    }
    if (b == '>') {
      if (mode == kInDeclaration && depth == 0) {
        mode = kOutside;
      } else if (mode == kInTag) {
        buffer[i] = 0;
        ++count;
        mode = kOutside;
        if (count >= capacity - 1) {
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
      continue;
    }
    if (mode == kInDeclaration && b == '[') ++depth;
    if (mode == kInDeclaration && b == ']' && depth > 0) --depth;
  }
  if (mode != kOutside) {
    delete[] list;
    return nullptr;
  }
  list[count] = nullptr;
  return list;
}

char** SGMLNORM::FindEndTag(char** entry, const char* tagText) {
  if (!entry || !*entry || **entry == '/') return nullptr;
  size_t l = 0;
  while (tagText[l] && tagText[l] != ' ') ++l;
  for (char** e = entry; *e; ++e)
    if (**e == '/' && StrNCaseCmp(*e + 1, tagText, l) == 0) return e;
  return nullptr;
}

void SGMLNORM::AddField(FIELDTABLE* table, const char* name, int32_t start, int32_t end) {
  // Elements and attributes found here are always text; typed fields come from field-type files.
  doctypes::AddField(Db, table, name, "TEXT", start, end);
}

void SGMLNORM::ParseAttributes(FIELDTABLE* table, const char* recordStart, char* tagText) {
  if (!tagText) return;
  char* p = tagText;
  while (*p == ' ') ++p;
  if (!std::isalpha(static_cast<unsigned char>(*p))) return;
  const char* element = p;
  const char* tagEnd = p + std::strlen(p);
  int mode = 0, saved = 0;
  char* nameStart = nullptr;
  char* valueStart = nullptr;
  const auto offset = [&](const char* q) { return static_cast<int32_t>(q - recordStart); };
  const auto add = [&](const std::string& name, const char* from, const char* to) {
    AddField(table, name.c_str(), offset(from), offset(to));
  };
  for (char* q = p; q < tagEnd;) {
    const char c = *q;
    if (c == '"') {
      if (mode == 3) {
        mode = saved;
      } else {
        saved = mode;
        mode = 3;
      }
      ++q;
      continue;
    }
    if (c == '\'') {
      if (mode == 4) {
        mode = saved;
      } else {
        saved = mode;
        mode = 4;
      }
      ++q;
      continue;
    }
    if (c == '=' && mode == 1) {
      *q++ = 0;
      while (q < tagEnd && *q == ' ') ++q;
      valueStart = q;
      mode = 2;
      continue;
    }
    if (c == ' ' && (mode == 0 || mode == 2 || mode == 1)) {
      if (mode == 0) {
        *q = 0;
        add(std::string(element) + "@", q + 1, tagEnd - 1);
      } else if (mode == 2) {
        *q = 0;
        if (nameStart) add(std::string(element) + "@" + nameStart, valueStart, q - 1);
      }
      mode = 1;
      ++q;
      while (q < tagEnd && *q == ' ') ++q;
      nameStart = valueStart = q;
      continue;
    }
    ++q;
  }
  if (nameStart && nameStart != valueStart && mode != 0)
    add(std::string(element) + "@" + nameStart, valueStart, tagEnd - 1);
}

namespace {
// The trimmed text between a start tag's NUL and its end tag's "<": first and last byte offsets
// in the record, or false when nothing but white space is left.
bool FieldText(const char* recordStart, char** entry, char** end, int32_t* first, int32_t* last) {
  const char* from = *entry + std::strlen(*entry) + 1;
  const char* to = *end - 2;
  while (from <= to && std::isspace(static_cast<unsigned char>(*from))) ++from;
  while (to >= from && std::isspace(static_cast<unsigned char>(*to))) --to;
  if (from > to) return false;
  *first = static_cast<int32_t>(from - recordStart);
  *last = static_cast<int32_t>(to - recordStart);
  return true;
}
}  // namespace

void SGMLNORM::ParseFields(RECORD* record) {
  if (!record) return;
  std::vector<char> buffer;
  if (!ReadRecord(*record, &buffer)) return;
  STRING docType, fullName;
  record->GetDocumentType(&docType);
  record->GetFullFileName(&fullName);
  char* start = buffer.data();
  char** tags = ParseTagList(start, static_cast<unsigned>(buffer.size() - 1));
  if (!tags) {
    derozav::Message(stdout, "Unable to parse `" + docType.Str() + "' tags in file " + fullName.Str() + "\n");
    return;
  }
  FIELDTABLE table;
  for (char** e = tags; *e; ++e) {
    if (**e == '/') continue;
    char** end = FindEndTag(e, *e);
    const bool hasAttributes = std::strchr(*e, '=') != nullptr;
    int32_t first, last;
    if (end && FieldText(start, e, end, &first, &last)) {
      char* cut = *e;
      while (*cut && !std::isspace(static_cast<unsigned char>(*cut))) ++cut;
      const char saved = *cut;
      *cut = 0;
      const char* name = UnifiedName(*e);
      if (!name) {
        *cut = saved;
        continue;
      }
      const std::string fieldName(name);
      *cut = saved;
      AddField(&table, fieldName.c_str(), first, last);
    }
    if (hasAttributes) {
      ParseAttributes(&table, start, *e);
    } else if (!end) {
      derozav::Message(stdout, docType.Str() + " Warning: \"" + fullName.Str() + "\" offset " +
                                   std::to_string(*e - start) + ": No end tag for <" + *e + "> found, skipping field.\n");
    }
  }
  record->SetFieldTable(table);
  delete[] tags;
}
