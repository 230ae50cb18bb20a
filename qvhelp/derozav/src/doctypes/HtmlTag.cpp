#include "doctypes/HtmlTag.h"

#include <cctype>
#include <cstring>
#include <string>

#include "doctypes/Common.h"
#include "idb/Messages.h"

namespace {
constexpr size_t kTagLimit = 4096;

bool IsNameByte(const HTMLTAG::HeadStyle& style, unsigned char c) {
  return style.WordCharacters ? IsTermChar(c) : std::isalnum(c) != 0;
}

// The tag text is "<", the name (case aside), then a byte that cannot continue a name.
bool Matches(const HTMLTAG::HeadStyle& style, const std::string& tag, const char* name) {
  const size_t n = std::strlen(name);
  if (tag.size() < n + 1 || tag[0] != '<' || StrNCaseCmp(tag.c_str() + 1, name, n) != 0) return false;
  return tag.size() == n + 1 || !IsNameByte(style, static_cast<unsigned char>(tag[n + 1]));
}
}  // namespace

void HTMLTAG::ScanHead(IDBOBJ* db, RECORD* record, const HeadStyle& style) {
  STRING full;
  record->GetFullFileName(&full);
  FILE* file = std::fopen(full.GetBuffer(), "rb");
  if (!file) {
    derozav::Message(stdout, std::string(style.OpenFailure) + "\n\t");
    derozav::ErrorText(full.Str());
    return;
  }
  FIELDTABLE table;
  long count = 0, tagStart = 0, titleStart = -1;
  bool inHead = false;
  std::string tag;
  for (;;) {
    // One tag, from its "<" to its ">" or its first 4096 bytes; the end of the file ends the scan.
    int c;
    while ((c = std::getc(file)) != EOF && c != '<') ++count;
    if (c == EOF) break;
    tagStart = count++;
    tag.assign(1, '<');
    bool complete = false;
    while (tag.size() < kTagLimit && (c = std::getc(file)) != EOF) {
      ++count;
      if (c == '>') {
        tag += '>';
        complete = true;
        break;
      }
      tag += static_cast<char>(style.UpperCase && c != '<' ? std::toupper(c) : c);
    }
    if (!complete && tag.size() < kTagLimit) break;
    if (!inHead) {
      inHead = Matches(style, tag, "HEAD");
      continue;
    }
    if (Matches(style, tag, "/HEAD")) break;
    if (Matches(style, tag, "TITLE")) {
      titleStart = tagStart + 7;
    } else if (Matches(style, tag, "/TITLE")) {
      if (titleStart >= 0 && tagStart - 1 > titleStart)
        doctypes::AddField(db, &table, "TITLE", "TEXT", static_cast<int32_t>(titleStart),
                           static_cast<int32_t>(tagStart - 1));
    } else if (Matches(style, tag, "META") && tag.size() > 6) {
      const size_t name = tag.find("NAME=\"", 6);
      const size_t content = tag.find("CONTENT=\"", 6);
      if (name == std::string::npos || content == std::string::npos) continue;
      const size_t open = content + 9;
      const size_t close = tag.find('"', open);
      if (close == std::string::npos) continue;
      size_t run = name + 6;
      while (run < tag.size() && IsNameByte(style, static_cast<unsigned char>(tag[run]))) ++run;
      if (run == name + 6) continue;
      const std::string field = tag.substr(name + 6, run - name - 6);
      doctypes::AddField(db, &table, field.c_str(), "TEXT", static_cast<int32_t>(tagStart + static_cast<long>(open)),
                         static_cast<int32_t>(tagStart + static_cast<long>(close) - 1));
    }
  }
  record->SetFieldTable(table);
  std::fclose(file);
}

void HTMLTAG::ParseFields(RECORD* record) {
  if (!record) return;
  ScanHead(Db, record, {"HTMLTAG::ParseFields(): Failed to open file", false, false});
}

void HTMLTAG::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  *out = "";
  if (elementSet == "F") {
    result.GetRecordData(out);
  } else if (!doctypes::ListValue(Db, result, "TITLE", out)) {
    *out = "(title not found)";
  }
}
