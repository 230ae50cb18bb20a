#include "doctypes/Bibliography.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "doctypes/Common.h"
#include "doctypes/TextReads.h"
#include "idb/Messages.h"

using doctypes::TagList;

namespace {
const char* const kBibtexPrefix = "BIBTEX::ParseRecords(): ";
}  // namespace

void REFERBIB::ParseRecords(const RECORD& fileRecord) {
  STRING name;
  fileRecord.GetFullFileName(&name);
  FILE* file = std::fopen(name.Str().c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, "Could not access " + name.Str() + "\n");
    return;
  }
  int32_t start = fileRecord.GetRecordStart(), offset = start;
  std::fseek(file, start, SEEK_SET);
  // 2 at a line start after text, 0 inside a line, 1 after a blank line until the next "%".
  int state = 2;
  for (int c; (c = std::fgetc(file)) != EOF; ++offset) {
    if (c == '\n' && state == 0) {
      state = 2;
    } else if (c == '\n' && state == 2) {
      state = 1;
      const int32_t b = offset + 1;
      if (start < b - 1) {
        doctypes::AddRecord(Db, fileRecord, start, b - 1);
        start = b;
      }
    } else if ((c == '%' && state == 1) || state == 2) {
      state = 0;
    }
  }
  std::fclose(file);
  if (start < offset - 1) doctypes::AddRecord(Db, fileRecord, start, offset - 1);
}

const char* REFERBIB::UnifiedName(const char* tag) {
  static const char* const kLetters[26] = {
      "author", "book",    "city",   "date",        "editor", nullptr,  "gov_order_nr", "comment", "publisher",
      "journal", "keywords", nullptr, nullptr,      "number", "comment", "pages",       "corp_author", "report",
      "series", "title",   nullptr,  "volume",      nullptr,  "abstract", nullptr,      nullptr};
  if (tag[0] != '%' || !tag[1] || tag[2]) return tag;
  return tag[1] >= 'A' && tag[1] <= 'Z' ? kLetters[tag[1] - 'A'] : nullptr;
}

bool REFERBIB::parse_tags(char* text, int length, TagList* tags) {
  // One byte a step: a line end that ends a tag or stands at a line's start leaves the next
  // line a continuation.
  enum { kLineStart, kInTag, kRest } state = kLineStart;
  char* candidate = nullptr;
  for (int i = 0; i <= length - 5; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\v') continue;
    if (state == kLineStart) {
      if (c == '%' && std::isalpha(static_cast<unsigned char>(text[i + 1])) &&
          std::isspace(static_cast<unsigned char>(text[i + 2]))) {
        candidate = text + i;
        state = kInTag;
      } else {
        state = kRest;
      }
    } else if (state == kInTag) {
      if (std::isspace(static_cast<unsigned char>(c))) {
        text[i] = 0;
        if (!doctypes::PushTag(tags, candidate)) return false;
        state = kRest;
      }
    } else if (c == '\n') {
      state = kLineStart;
    }
  }
  return true;
}

void REFERBIB::ParseFields(RECORD* record) {
  // Only values of two bytes or more become fields.
  doctypes::ParseTaggedFields(Db, record, parse_tags, false, 2, 0, [this](const char* tag) {
    const char* name = UnifiedName(tag);
    return name ? name : "Misc";
  });
}

void REFERBIB::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  if (elementSet != "B") {
    DOCTYPE::Present(result, elementSet, out);
    return;
  }
  auto value = [&](const char* tag) {
    STRING v("");
    if (const char* name = UnifiedName(tag)) DOCTYPE::Present(result, STRING(name), &v);
    return v;
  };
  STRING title = value("%T");
  if (title.GetLength() == 0) title = value("%B");
  STRING author = value("%A");
  if (author.GetLength() == 0) author = value("%E");
  *out = title;
  if (author.GetLength()) {
    if (out->GetLength()) out->Cat(", ");
    out->Cat(author);
  }
}

void BIBTEX::ParseRecords(const RECORD& fileRecord) {
  STRING name;
  fileRecord.GetFullFileName(&name);
  std::vector<char> bytes;
  if (!doctypes::ReadWholeFile(kBibtexPrefix, name, &bytes)) return;
  const auto size = static_cast<int32_t>(bytes.size() - 1);
  int32_t last = 0;
  for (int32_t p = 1; p <= size; ++p)
    if (bytes[static_cast<size_t>(p)] == '}') last = p;
  int32_t start = 0;
  for (int32_t p = 0; p <= size; ++p) {
    if (bytes[static_cast<size_t>(p)] != '}') continue;
    if (p == last) p = size - 1;  // the last entry runs to the end of the file
    doctypes::AddRecord(Db, fileRecord, start, p);
    start = p + 1;
  }
}

void BIBTEX::ParseFields(RECORD* record) {
  std::vector<char> bytes;
  if (!doctypes::ReadRecordBytes(kBibtexPrefix, *record, &bytes)) return;
  const auto n = static_cast<int32_t>(bytes.size() - 1);
  const char* text = bytes.data();
  int32_t from = 0, to = 0;
  bool quoted = false;
  for (int32_t i = 0; i < n; ++i) {
    if (!quoted && std::strncmp(text + i, "title", 5) == 0) {
      int32_t open = i + 5;
      while (open < n - 1 && text[open] != '"') ++open;
      if (open >= n - 1) {
        derozav::Message(stdout, "Cannot find quote mark after title.\n");
        return;
      }
      int32_t close = open + 1;
      while (close < n && text[close] != '"') ++close;
      if (close >= n) {
        derozav::Message(stdout, "couldn't find ending quote.\n");
        return;
      }
      from = open;
      to = close;
      break;
    }
    if (text[i] == '"') quoted = !quoted;
  }
  FIELDTABLE table;
  doctypes::AddField(Db, &table, "title", "TEXT", from, to);
  record->SetFieldTable(table);
}

void BIBTEX::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  *out = "";
  if (elementSet == "F")
    result.GetRecordData(out);
  else if (Db->GetFieldDefinitionCount() > 0)
    Db->GetFieldText(result, STRING("title"), out);
}
