#include "doctypes/Html.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "idb/Messages.h"

namespace {
// The elements indexed as fields, in table order.
constexpr const char* kFieldTags[] = {"html", "module", "keywords", "filename", "task", "title", "content"};
}  // namespace

int HTML::IsFieldTag(const char* tagText) {
  if (*tagText == '/') ++tagText;
  for (const char* tag : kFieldTags) {
    const size_t n = std::strlen(tag);
    if (StrNCaseCmp(tagText, tag, n) == 0 && std::strlen(tagText) >= n &&
        !std::isalnum(static_cast<unsigned char>(tagText[n])))
      return static_cast<int>(n);
  }
  return 0;  // no element has its attributes indexed
}

void HTML::ParseFields(RECORD* record) {
  if (!record) return;
  STRING fullName;
  record->GetFullFileName(&fullName);
  const std::string unable = "Unable to parse HTML file \"" + fullName.Str() + "\"\n";
  std::vector<char> buffer;
  if (!ReadRecord(*record, &buffer)) {
    derozav::Message(stdout, unable);
    return;
  }
  char* start = buffer.data();
  char** tags = ParseTagList(start, static_cast<unsigned>(buffer.size() - 1));
  if (!tags) {
    derozav::Message(stdout, unable);
    return;
  }
  FIELDTABLE table;
  for (char** e = tags; *e; ++e) {
    if (**e == '/' || !IsFieldTag(*e)) continue;
    char** end = FindEndTag(e, *e);
    if (!end) {
      derozav::Message(stdout, "HTML Warning: \"" + fullName.Str() + "\" offset " + std::to_string(*e - start) +
                                   ": No end tag for <" + *e + "> found, skipping field.\n");
      continue;
    }
    const char* from = *e + std::strlen(*e) + 1;
    const char* to = *end - 2;
    while (from <= to && std::isspace(static_cast<unsigned char>(*from))) ++from;
    while (to >= from && std::isspace(static_cast<unsigned char>(*to))) --to;
    if (from > to) continue;
    std::string name(*e);
    name = name.substr(0, name.find_first_of(" \t\r\n\f\v"));
    AddField(&table, name.c_str(), static_cast<int32_t>(from - start), static_cast<int32_t>(to - start));
  }
  record->SetFieldTable(table);
  delete[] tags;
}

void HTML::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  SGMLNORM::Present(result, elementSet == "B" ? STRING("title") : elementSet, out);
  if (out->GetLength() == 0) result.GetFileName(out);
}
