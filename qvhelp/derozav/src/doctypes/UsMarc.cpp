/*
 * Cuts a file of MARC records into index records, names their fields, finds their words and shows
 * them. ParseRecords hops from leader to leader and queues only offsets. For each record
 * ParseFields must run before FindWords: it leaves the raw bytes and the directory in Loaded, Base
 * and Directory, and FindWords reads them beside the caller's normalised buffer and then drops
 * them. That state holds one record, so the two steps of different records must not be interleaved
 * on one object.
 */
#include "doctypes/UsMarc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "doctypes/Common.h"
#include "doctypes/MarcLib.h"
#include "doctypes/TextReads.h"
#include "idb/Messages.h"

namespace {
const char* const kPrefix = "USMARC::ParseRecords(): ";

// Tag and indicators are patterns for PatternMatches. A code of "*" gives the name to the whole
// field; any other code is compared by its first character with that of each subfield.
struct Rule {
  const char* tag;
  const char* indicators;
  const char* code;
  const char* name;
};

// Every rule is tried, with no stop at the first match, so one field can get several names: tag
// 655 with indicators "09" becomes both "subject" and "Bokmenntaform", and tag 500 both "Ordaleit"
// and "note".
const Rule kRules[] = {
    {"11*", "**", "*", "Ordaleit"}, {"3**", "**", "*", "Ordaleit"}, {"5**", "**", "*", "Ordaleit"},
    {"6**", "**", "*", "Ordaleit"}, {"71*", "**", "*", "Ordaleit"}, {"8**", "**", "*", "Ordaleit"},
    {"24*", "**", "a", "title"},    {"24*", "**", "b", "title"},    {"24*", "**", "h", "title"},
    {"24*", "**", "i", "title"},    {"24*", "**", "j", "title"},    {"24*", "**", "k", "title"},
    {"4**", "**", "a", "title"},    {"4**", "**", "b", "title"},    {"4**", "**", "l", "title"},
    {"505", "**", "t", "title"},    {"74*", "**", "a", "title"},    {"700", "*1", "a", "Adfong"},
    {"700", "*1", "b", "Adfong"},   {"700", "*1", "h", "Adfong"},   {"700", "*1", "y", "Adfong"},
    {"100", "*0", "a", "author"},   {"100", "*0", "b", "author"},   {"100", "*0", "h", "author"},
    {"700", "*0", "a", "author"},   {"700", "*0", "b", "author"},   {"700", "*0", "h", "author"},
    {"655", "00", "*", "subject"},  {"655", "09", "*", "subject"},  {"659", "00", "*", "subject"},
    {"655", "09", "*", "Bokmenntaform"}, {"001", "**", "*", "Control-number-local"}, {"010", "**", "*", "lccn"},
    {"020", "**", "*", "isbn"},     {"022", "**", "*", "issn"},     {"082", "**", "*", "dewey"},
    {"260", "**", "*", "publisher"}, {"500", "**", "*", "note"},    {"535", "**", "*", "Identifier-authority/format"},
    {"593", "**", "*", "Author-name"}, {"972", "**", "*", "Classification-local"}};

// Numbers in a record are digits of fixed width with no end mark, so atoi on the record itself
// would run on into the next number. At most 7 digits fit, as the last byte of the copy must stay
// NUL.
int Number(const char* p, int n) {
  char digits[8] = {};
  std::memcpy(digits, p, static_cast<size_t>(n));
  return std::atoi(digits);
}
}  // namespace

void USMARC::ParseRecords(const RECORD& fileRecord) {
  STRING fullName;
  fileRecord.GetFullFileName(&fullName);
  const std::string name = fullName.Str();
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, "Could not access '" + name + "'\n");
    return;
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    derozav::Message(stdout, std::string(kPrefix) + "Seek failed - " + name + "\n");
    std::fclose(file);
    return;
  }
  long start = 0;
  // The five digits give the length of the whole record, themselves included, hence the seek by
  // length - 5. With "00120" at offset 0 the record is 0 to 119 and the next leader is read at
  // 120. Fewer than five bytes left end the loop without a message.
  for (char leader[6] = {}; std::fread(leader, 1, 5, file) == 5;) {
    const long length = std::atoi(leader);
    // Text that is not a number also reads as 0. Without a length the next leader cannot be found,
    // so the rest of the file is given up; records queued before this stay queued.
    if (length <= 0) {
      derozav::Message(stdout, "Something went awry trying to read MARC record Length in " + name + " \n");
      break;
    }
    if (std::fseek(file, length - 5, SEEK_CUR) != 0) {
      derozav::Message(stdout, "Something went awry trying to read MARC record" + name + " \n");
      break;
    }
    doctypes::AddRecord(Db, fileRecord, static_cast<int32_t>(start), static_cast<int32_t>(start + length - 1));
    start += length;
  }
  std::fclose(file);
}

bool USMARC::ReadDirectory(const std::vector<char>& bytes, int32_t* base, std::vector<Entry>* entries) {
  entries->clear();
  const auto size = static_cast<int32_t>(bytes.size()) - 1;  // the bytes end with a NUL
  if (size < 24) return false;
  *base = Number(bytes.data() + 12, 5);
  if (*base < 25 || *base > size) return false;
  // Entries of 12 bytes run from byte 24 up to the terminator just before base: base 61 gives (61
  // - 25) / 12 = 3 entries, and base 25 gives none.
  const unsigned count = static_cast<unsigned>(*base - 25) / 12;
  for (unsigned i = 0; i < count; ++i) {
    const char* d = bytes.data() + 24 + 12 * i;
    Entry e{std::string(d, 3), "", Number(d + 3, 4), Number(d + 7, 5)};
    // ParseFields indexes the bytes with these offsets unchecked, so a field that reaches outside
    // them fails the whole record. Entries before the bad one are already in the list by then, and
    // the caller has to clear it.
    if (e.length < 1 || e.start < 0 || *base + e.start + e.length > size) return false;
    const char* field = bytes.data() + *base + e.start;
    // A field whose third byte is no delimiter keeps empty indicators, which still match the "**"
    // of the naming rules but not "*1" or "00".
    if (e.length > 2 && field[2] == kMarcSubfield) e.indicators.assign(field, 2);
    entries->push_back(e);
  }
  return true;
}

bool USMARC::PatternMatches(const char* pattern, const std::string& value) {
  if (!*pattern) return true;
  if (value.empty()) return std::strspn(pattern, "*") == std::strlen(pattern);
  // The pattern decides how much is compared: "24*" accepts "245", and a pattern shorter than the
  // value accepts it by its beginning.
  for (size_t i = 0; pattern[i]; ++i)
    if (pattern[i] != '*' && (i >= value.size() || pattern[i] != value[i])) return false;
  return true;
}

int USMARC::FindWords(char* buffer, int length, int bufferOffset, int* positions, int maxPositions) {
  int n = 0;
  // The same offset is used in Loaded and in buffer, so buffer must begin at the record's start
  // and normalising must leave each byte in its place.
  for (const Entry& entry : Directory) {
    int32_t p = Base + entry.start;
    // Passing over the two indicators leaves p on the first delimiter, so the loop's first step
    // goes past that delimiter and its code to the data.
    if (static_cast<size_t>(p + 2) < Loaded.size() && Loaded[static_cast<size_t>(p + 2)] == kMarcSubfield) p += 2;
    const int32_t e = std::min<int32_t>({Base + entry.start + entry.length - 2, length,
                                         static_cast<int32_t>(Loaded.size()) - 1});
    while (p < e) {
      if (Loaded[static_cast<size_t>(p)] == kMarcSubfield) p += 2;
      while (p < e && !IsTermChar(static_cast<unsigned char>(buffer[p]))) ++p;
      if (p < e && !Db->IsStopWord(buffer + p, length - p)) {
        if (n == maxPositions) {
          derozav::Message(stdout, "GpListSize >= GpLength\n");
          return -1;
        }
        positions[n++] = bufferOffset + p;
      }
      while (p < e && IsTermChar(static_cast<unsigned char>(buffer[p]))) ++p;
    }
  }
  // Dropped so that another call without a new ParseFields finds no words instead of those of an
  // old record.
  Loaded.clear();
  Directory.clear();
  return n;
}

void USMARC::ParseFields(RECORD* record) {
  // The bytes and directory stay for this record's FindWords, which needs the delimiters that
  // normalising blanked out of its buffer.
  Loaded.clear();
  Directory.clear();
  std::vector<char>& bytes = Loaded;
  if (!doctypes::ReadRecordBytes(kPrefix, *record, &bytes, true)) {
    Loaded.clear();
    return;
  }
  int32_t& base = Base;
  std::vector<Entry>& entries = Directory;
  if (!ReadDirectory(bytes, &base, &entries)) {
    // The directory may be filled up to the bad entry. Emptied, it makes FindWords return 0, so
    // the skipped record gets neither fields nor words.
    entries.clear();
    STRING name;
    record->GetFullFileName(&name);
    derozav::Message(stdout, std::string(kPrefix) + "Skipping a record shorter than its directory claims at " +
                                 std::to_string(record->GetRecordStart()) + " - " + name.Str() + "\n");
    return;
  }
  FIELDTABLE table;
  for (const Entry& entry : entries) {
    const int32_t first = base + entry.start, last = first + entry.length - 1;
    doctypes::AddField(Db, &table, entry.tag.c_str(), "TEXT", first, last);
    for (const Rule& rule : kRules) {
      if (!PatternMatches(rule.tag, entry.tag) || !PatternMatches(rule.indicators, entry.indicators)) continue;
      if (std::strcmp(rule.code, "*") == 0) {
        doctypes::AddField(Db, &table, rule.name, "TEXT", first, last);
        continue;
      }
      // With a field at 61 to 70, indicators at 61, a delimiter at 63 and code "a" at 64, the data
      // starts at p + 2 = 65 and the scan stops on the terminator at 70, giving 65 to 70. A
      // repeated subfield adds one more range each time.
      for (int32_t p = first; p <= last; ++p) {
        if (bytes[static_cast<size_t>(p)] != kMarcSubfield || p + 1 > last) continue;
        int32_t end = p + 2;
        while (end <= last && bytes[static_cast<size_t>(end)] != kMarcSubfield &&
               bytes[static_cast<size_t>(end)] != kMarcFieldEnd)
          ++end;
        // The subfield's data through the delimiter or terminator that ends it.
        if (bytes[static_cast<size_t>(p + 1)] == rule.code[0])
          doctypes::AddField(Db, &table, rule.name, "TEXT", p + 2, std::min(end, last));
        // The loop's own step then lands on the byte that ended this subfield, which may be the
        // next delimiter.
        p = end - 1;
      }
    }
  }
  record->SetFieldTable(table);
}

void USMARC::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  STRING text;
  result.GetRecordData(&text);
  *out = "";
  // Tested before anything else, so the raw record is returned whatever the element set.
  if (recordSyntax == "USMARC") {
    *out = text;
    return;
  }
  MARC_DISPLAY display(text);
  if (elementSet == "B") {
    display.SetFormat(4);
    display.Format(out);
    return;
  }
  if (recordSyntax == "HTML") {
    *out = "<pre>\n";
    display.Format(out);
    out->Cat("</pre>");
  } else {
    display.Format(out);
  }
}

// "SUTRS" is neither of the syntaxes tested above, so this takes the plain text display without
// the HTML wrapping.
void USMARC::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  Present(result, elementSet, STRING("SUTRS"), out);
}
