/*
 * Splits a file of tagged lines into records, finds the tags inside a record and builds the short
 * "B" presentation. ParseRecords walks the file byte by byte and registers byte ranges;
 * ParseFields hands parse_tags to the shared tagged-field parser together with the tag naming.
 * UnifiedName is virtual, so FILMLINE's one override sets the names both for the fields made and
 * for those Value asks for; the two must agree or a presented field is not found. Both scans
 * recognise a tag line by IsTagStart.
 */
#include "doctypes/Medline.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "doctypes/TextReads.h"
#include "idb/Messages.h"

using doctypes::TagList;

namespace {
// The cast matters: the ctype functions are undefined for negative values, which bytes above 0x7F
// become where char is signed.
bool Letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool LetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
}  // namespace

// c needs five readable bytes. A blank third column demands a blank fourth, so "TI  -" and "AB1 -"
// pass while "TI X-" fails.
bool MEDLINE::IsTagStart(const char* c) {
  return Letter(c[0]) && LetterOrDigit(c[1]) && (LetterOrDigit(c[2]) || c[2] == ' ') &&
         (LetterOrDigit(c[3]) || c[3] == ' ') && (c[2] != ' ' || c[3] == ' ') && (c[4] == '-' || c[4] == ' ');
}

const char* MEDLINE::UnifiedName(const char* tag) {
  derozav::Message(stdout, "Medline:UnifiedName called\n");
  return tag;
}

// Record ends are inclusive. For "TI  - A\n\nTI  - B\n" the empty line at offset 8 is a separator;
// the sixth byte of the next line, at 14, confirms a tag, so 0-7 is added and the next record
// starts at 8. The end of the input then adds 8-16.
void MEDLINE::ParseRecords(const RECORD& fileRecord) {
  STRING name;
  fileRecord.GetFullFileName(&name);
  FILE* file = std::fopen(name.Str().c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, "Could not access " + name.Str() + "\n");
    return;
  }
  int32_t start = fileRecord.GetRecordStart();
  const int32_t last = fileRecord.GetRecordEnd();
  std::fseek(file, start, SEEK_SET);
  // 1 first line of a record, 0 ordinary line, 2 after a separator line, 3 a record starts.
  int state = 1, j = 0;
  int32_t b = 0, lineStart = start, offset = start;
  char line[6] = {};
  // A record end of 0 means reading to the end of the file. c is an int so that a 0xFF byte is not
  // taken for EOF.
  for (int c; (last == 0 || offset <= last) && (c = std::fgetc(file)) != EOF; ++offset) {
    if (c == '\n') {
      // The first line of a record is exempt from the separator test, and so is the line right
      // after a separator.
      if (state != 0)
        state = 0;
      else if (j < 5 || !(std::isspace(static_cast<unsigned char>(line[0])) || Letter(line[0])))
        state = 2;
      // b is where the next record would start: the separator line itself, which therefore belongs
      // to the record after it.
      b = state == 2 ? lineStart : offset + 1;
      lineStart = offset + 1;
      j = 0;
    } else {
      if (j < 6) line[j] = static_cast<char>(c);
      // A separator counts only if the line directly after it is a tag line; otherwise that line's
      // newline resets the state to 0.
      if (state == 2 && j == 5 && IsTagStart(line)) state = 3;
      ++j;
    }
    if (state == 3) {
      state = 1;
      const int32_t end = b ? b - 1 : 0;
      if (start < end) {
        doctypes::AddRecord(Db, fileRecord, start, end);
        start = b;
      }
    }
  }
  std::fclose(file);
  if (start < offset - 1) doctypes::AddRecord(Db, fileRecord, start, offset - 1);
}

// Writes into text: the blank or hyphen after each tag becomes its terminator. "TI  - A" is cut at
// its third byte, leaving "TI".
bool MEDLINE::parse_tags(char* text, int length, TagList* tags) {
  int i = 0;
  // Steps over the separator, blank or a record number, that ParseRecords leaves at the front of a
  // record.
  while (i < length && (std::isspace(static_cast<unsigned char>(text[i])) || std::isdigit(static_cast<unsigned char>(text[i]))))
    ++i;
  // One byte a step: the byte that decides a line is a continuation is that line's last look
  // at its start, so the line after an empty one is read as a continuation too.
  enum { kLineStart, kInTag, kRest } state = kLineStart;
  // The bound keeps the five bytes IsTagStart reads inside length.
  for (; i <= length - 5; ++i) {
    if (state == kLineStart) {
      if (IsTagStart(text + i)) {
        // The tag is pushed before its terminator is written, so it reads as a string only once
        // the scan has moved past it.
        if (!doctypes::PushTag(tags, text + i)) return false;
        state = kInTag;
      } else {
        state = kRest;
      }
    } else if (state == kInTag) {
      if (text[i] == ' ' || text[i] == '-') {
        text[i] = 0;
        state = kRest;
      }
    } else if (text[i] == '\n') {
      state = kLineStart;
    }
  }
  return true;
}

void MEDLINE::ParseFields(RECORD* record) {
  // The value starts at the line's sixth byte, whatever the tag's length.
  doctypes::ParseTaggedFields(Db, record, parse_tags, false, 1, 5, [this](const char* tag) { return UnifiedName(tag); });
}

STRING MEDLINE::Value(const RESULT& result, const char* tag) {
  STRING value("");
  // The qualified call bypasses the overrides of Present, so asking for a single field cannot come
  // back here through the "B" branch.
  if (const char* name = UnifiedName(tag)) DOCTYPE::Present(result, STRING(name), &value);
  return value;
}

void MEDLINE::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  if (elementSet != "B") {
    DOCTYPE::Present(result, elementSet, out);
    return;
  }
  const STRING title = Value(result, "TI"), source = Value(result, "SO"), authors = Value(result, "AU");
  *out = title;
  if (source.GetLength()) {
    out->Cat(" (");
    out->Cat(source);
    out->Cat(") ");
  }
  out->Cat(authors);
}

// The match is exact and case-sensitive. DT and FD share one name; a tag outside the table gives
// null, which Value turns into an empty string.
const char* FILMLINE::UnifiedName(const char* tag) {
  static const char* const kTable[][2] = {
      {"AB", "abstract"},     {"AD", "address"},       {"AU", "author"},          {"AW", "awards"},
      {"CG", "camera"},       {"CL", "clue"},          {"CO", "country"},         {"CR", "critics"},
      {"CS", "charset"},      {"DA", "date_collected"}, {"DE", "description"},    {"DI", "director"},
      {"DK", "documentation"}, {"DT", "distribution"}, {"ED", "editor"},          {"FD", "distribution"},
      {"FP", "fee_purchase"}, {"FR", "fee_rent"},      {"GE", "genre"},           {"GM", "GEMA"},
      {"LA", "language"},     {"KW", "keywords"},      {"LN", "length"},          {"LT", "lit_author"},
      {"MD", "media1"},       {"MM", "media"},         {"MU", "music"},           {"PO", "parent"},
      {"PR", "producer"},     {"PS", "ps"},            {"PU", "publisher"},       {"RA", "ratings"},
      {"SA", "collections"},  {"SE", "series"},        {"SH", "title"},           {"SS", "series_title"},
      {"SI", "signature"},    {"SL", "alt_lang"},      {"SM", "children"},        {"SO", "see_also"},
      {"ST", "other_credits"}, {"SU", "subtitle"},     {"SY", "systematic"},      {"TD", "technical_data"},
      {"TE", "title_real"},   {"TI", "title_true"},    {"TU", "title1"},          {"VL", "volume"},
      {"VT", "sync"},         {"YR", "date"},          {"ZU", "URL"}};
  for (const auto& [from, to] : kTable)
    if (std::strcmp(tag, from) == 0) return to;
  return nullptr;
}

void FILMLINE::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  if (elementSet != "B") {
    DOCTYPE::Present(result, elementSet, out);
    return;
  }
  const STRING title = Value(result, "TI");
  STRING director = Value(result, "DI");
  // The first of director, author and editor that has text fills the director's place.
  if (director.GetLength() == 0) director = Value(result, "AU");
  if (director.GetLength() == 0) director = Value(result, "ED");
  const STRING country = Value(result, "CO"), year = Value(result, "YR");
  *out = title;
  // The country alone does not open the parentheses. With all parts the result is "T (D, F/1990)";
  // without a director it is "T (F/1990)".
  if (director.GetLength() == 0 && year.GetLength() == 0) return;
  out->Cat(" (");
  out->Cat(director);
  if (director.GetLength() && year.GetLength()) out->Cat(", ");
  if (country.GetLength()) {
    out->Cat(country);
    if (year.GetLength()) out->Cat("/");
  }
  out->Cat(year);
  out->Cat(")");
}
