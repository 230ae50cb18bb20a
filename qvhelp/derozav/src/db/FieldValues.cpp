// Reading the texts and typed values of a field inside a found record, and presenting results.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "db/Idb.h"
#include "idb/Messages.h"
#include "idb/Paths.h"
#include "index/TypedFields.h"

// Turns a record's key into positions counted over the whole database, the same count the field
// files use. With a file starting at 1000 and a record at 20 to 79 inside it, the span is 1020 to
// 1079, both ends included. When the key is not found the outputs are left unset, so callers must
// test the result first.
bool IDB::FindSpan(const RESULT& result, uint32_t* start, uint32_t* end, uint32_t* fileStart, STRING* document) {
  STRING key;
  result.GetKey(&key);
  MDTRECORD entry;
  if (!Mdt->GetEntryByKey(key, &entry)) return false;
  *fileStart = entry.GetGlobalFileStart();
  *start = *fileStart + entry.GetLocalRecordStart();
  *end = *fileStart + entry.GetLocalRecordEnd();
  entry.GetFullFileName(document);
  return true;
}

// Returns the field's occurrences as a flat list of start and end positions, read from disk once
// and then kept in FieldPairs. The pointer leads into that map, which ResetDatabase clears, so it
// must not be kept across a reset. A file that cannot be opened gives null and is not remembered,
// so the next call tries again.
const std::vector<uint32_t>* IDB::FieldOccurrences(const STRING& fileName) {
  const auto known = FieldPairs.find(fileName.Str());
  if (known != FieldPairs.end()) return &known->second;
  FILE* file = std::fopen(fileName.GetBuffer(), "rb");
  if (!file) return nullptr;
  // A pair takes 8 bytes, so a file of 20 bytes makes room for 2 pairs, or 4 numbers. The max
  // turns a negative size into an empty list rather than a huge one.
  std::vector<uint32_t> pairs(static_cast<size_t>(std::max(GetFileSize(file), 0L) / 8 * 2));
  // Shrinks the list to what was really read and drops a start left without its end, so later code
  // can step through it by twos.
  pairs.resize(GpFread(pairs.data(), 4, pairs.size(), file) / 2 * 2);
  std::fclose(file);
  return &FieldPairs.emplace(fileName.Str(), std::move(pairs)).first->second;
}

// Collects the text of the field's occurrences inside the record, in order of position. Returns 1
// when some were found and read, and 0 with an empty list otherwise.
int IDB::GetFieldTexts(const RESULT& result, const STRING& field, STRINGLIST* out) {
  out->Clear();
  STRING upper(field), fileName;
  upper.UpperCase();
  GetFieldFileName(upper, &fileName);
  // A field's occurrences are read once: a result list presents many records.
  const std::vector<uint32_t>* pairs = FieldOccurrences(fileName);
  if (!pairs) return 0;
  uint32_t spanStart, spanEnd, fileStart;
  STRING document;
  const long n = static_cast<long>(pairs->size() / 2);
  if (!FindSpan(result, &spanStart, &spanEnd, &fileStart, &document) || n <= 0) return 0;
  const auto at = [&](long k) { return pairs->data() + k * 2; };
  // An occurrence counts as inside when it lies wholly within the record, both ends included.
  const auto inside = [&](const uint32_t* pair) { return pair[0] >= spanStart && pair[1] <= spanEnd; };
  // Occurrences are sorted by position: find one inside the record, then walk both ways.
  long low = 0, high = n - 1, found = -1;
  // With occurrences 10-19, 30-39, 50-59 and 70-79 and a record at 25 to 65, the first middle is
  // index 1, which is inside. The walk then stays at 1 on the left, since 10-19 is outside, and
  // goes to 2 on the right.
  while (low <= high) {
    const long mid = (low + high) / 2;
    if (inside(at(mid))) {
      found = mid;
      break;
    }
    if (spanStart < at(mid)[0])
      high = mid - 1;
    else
      low = mid + 1;
  }
  if (found < 0) return 0;
  long first = found, last = found;
  while (first > 0 && inside(at(first - 1))) --first;
  while (last + 1 < n && inside(at(last + 1))) ++last;
  FILE* doc = FileCache.Open(document, "rb");
  if (!doc) {
    derozav::ErrorText(document.Str());
    out->Clear();
    return 0;
  }
  for (long k = first; k <= last; ++k) {
    const uint32_t from = at(k)[0], to = at(k)[1];
    // The end position belongs to the text, hence the + 1: an occurrence at 30 to 39 is 10 bytes
    // long.
    std::string bytes(to - from + 1, '\0');
    // Field positions count over the whole database, so the file's own start is taken off to get
    // an offset within the document.
    std::fseek(doc, static_cast<long>(from - fileStart), SEEK_SET);
    // A document shorter than the index expects gives a shorter text instead of one padded with
    // zero bytes.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), doc));
    out->AddEntry(bytes.c_str());
  }
  // The handle came from FileCache and goes back through it, not through a direct fclose.
  FileCache.Close(doc);
  return 1;
}

int IDB::GetFieldText(const RESULT& result, const STRING& field, STRING* out) {
  STRINGLIST texts;
  const int found = GetFieldTexts(result, field, &texts);
  if (found) texts.Join("|", out);
  return found;
}

namespace {
// Up to 15 significant digits with no trailing zeros: 12.5 gives "12.5", and a date held as
// 20240131 gives "20240131".
std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// The values a typed field file holds for the occurrences starting in start..end, read from its
// table sorted by position.
template <typename Table, typename Show>
bool TypedValues(const STRING& file, uint32_t start, uint32_t end, Show show, std::string* out) {
  Table table;
  table.SetFileName(file);
  // The search below needs the entries in rising position, which is why the last table is loaded.
  table.LoadTable(0, -1, Table::kTables - 1);
  const auto& entries = table.Entries();
  // Positions are compared as unsigned numbers, like start and end, so one above 2147483647 still
  // sorts after the smaller ones.
  auto it = std::lower_bound(entries.begin(), entries.end(), start,
                             [](const auto& e, uint32_t gp) { return static_cast<uint32_t>(e.Gp) < gp; });
  bool found = false;
  // With entries at 100, 140 and 210 and a record at 120 to 200, lower_bound lands on 140, and the
  // loop stops at 210.
  for (; it != entries.end() && static_cast<uint32_t>(it->Gp) <= end; ++it) {
    if (found) *out += "|";
    *out += show(*it);
    found = true;
  }
  return found;
}
}  // namespace

// Gives all values of the field in the record joined by "|", numbers and dates coming from the
// typed table rather than from the document's text. Returns 0 with an empty string when there are
// none.
int IDB::GetTypedFieldValues(const RESULT& result, const STRING& field, const STRING& type, STRING* out) {
  *out = "";
  STRING upper(type), name(field), file, document;
  upper.UpperCase();
  name.UpperCase();
  const bool number = upper == "NUM" || upper == "COMPUTED";
  // A type that is neither a number nor a date has no typed table to read, so its text is taken
  // from the document.
  if (!number && upper != "DATE" && upper != "DATE-RANGE") return GetFieldText(result, name, out);
  uint32_t start, end, fileStart;
  if (!FindSpan(result, &start, &end, &fileStart, &document)) return 0;
  GetFieldFileName(name, &file);
  std::string text;
  bool found;
  if (number) {
    found = TypedValues<NUMERICTABLE>(file, start, end, [](const FIELDVALUE& v) { return Number(v.Value); }, &text);
  } else {
    // Both date types are stored as intervals: a range shows start and end with a blank between
    // them, a plain date the start alone.
    const bool range = upper == "DATE-RANGE";
    found = TypedValues<INTERVALTABLE>(file, start, end, [range](const COORDRECORD& v) {
      return range ? Number(v.Start) + " " + Number(v.End) : Number(v.Start);
    }, &text);
  }
  if (found) *out = STRING(text);
  return found ? 1 : 0;
}

void IDB::GetResultByKey(const STRING& key, RESULT* out) {
  MDTRECORD entry;
  Mdt->GetEntryByKey(key, &entry);
  entry.ToResult(out);
}

// A result list can mix document types, so the hooks around it go to the database's default type,
// while Present uses each record's own.
void IDB::BeginPresent(const STRING& recordSyntax) {
  STRING name;
  GetDefaultDocType(&name);
  GetDocType(name)->BeforePresentList(recordSyntax);
}

void IDB::EndPresent(const STRING& recordSyntax) {
  STRING name;
  GetDefaultDocType(&name);
  GetDocType(name)->AfterPresentList(recordSyntax);
}

void IDB::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, int highlight,
                  STRING* out) {
  // Document types receive the element set name in upper case, whatever case the client sent;
  // record syntax and highlight are passed on as they came.
  STRING upper(elementSet), type;
  upper.UpperCase();
  result.GetDocumentType(&type);
  GetDocType(type)->Present(result, upper, recordSyntax, highlight, out);
}

namespace {
// Loads, from table `which` of a sorted typed field file, the entries whose position lies in
// [start, end]; false when there is none.
template <typename Table>
bool LoadInside(Table* table, const STRING& file, uint32_t start, uint32_t end, int which) {
  table->SetFileName(file);
  int first = -1, last = -1;
  if (table->FindGp(static_cast<int32_t>(start), 4, &first) != 2) return false;
  // A span that falls between two neighbouring entries brings first out above last. With entries
  // at 100 and 300 and a span of 150 to 250, first is index 1 and last is index 0, so nothing is
  // loaded.
  if (table->FindGp(static_cast<int32_t>(end), 2, &last) != 2 || first > last) return false;
  return table->LoadTable(first, last, which) > 0;
}

// Unlike Number, this writes six decimals: 12.5 becomes "12.500000".
std::string Fixed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}
}  // namespace

// Shared first step of the typed getters: finds the record's span and the field's file, with the
// field name in upper case. On failure the outputs must not be used.
bool IDB::TypedFieldFile(const RESULT& result, const STRING& field, STRING* file, uint32_t* start, uint32_t* end) {
  uint32_t fileStart = 0;
  STRING document, upper(field);
  upper.UpperCase();
  if (!FindSpan(result, start, end, &fileStart, &document)) return false;
  GetFieldFileName(upper, file);
  return true;
}

int IDB::GetNumericFieldValue(const RESULT& result, const STRING& field, double* out) {
  STRING file;
  uint32_t start = 0, end = 0;
  NUMERICTABLE table;
  // The order of the two tests matters, since TypedFieldFile fills in the file and span that
  // LoadInside needs. Table 1 is the position-sorted one for numbers; the date getters use table
  // 2.
  if (!TypedFieldFile(result, field, &file, &start, &end) || !LoadInside(&table, file, start, end, 1)) return 0;
  *out = table.GetValue(0);
  return 1;
}

// Takes the start of the first interval inside the record; GetDateRangeFieldValue reads the same
// entry but keeps both ends. The output is untouched when 0 is returned.
int IDB::GetDateFieldValue(const RESULT& result, const STRING& field, SEARCH_DATE* out) {
  STRING file;
  uint32_t start = 0, end = 0;
  INTERVALTABLE table;
  if (!TypedFieldFile(result, field, &file, &start, &end) || !LoadInside(&table, file, start, end, 2)) return 0;
  *out = SEARCH_DATE(table.GetStart(0));
  return 1;
}

int IDB::GetDateRangeFieldValue(const RESULT& result, const STRING& field, DATESPAN* out) {
  STRING file;
  uint32_t start = 0, end = 0;
  INTERVALTABLE table;
  if (!TypedFieldFile(result, field, &file, &start, &end) || !LoadInside(&table, file, start, end, 2)) return 0;
  *out = DATESPAN(SEARCH_DATE(table.GetStart(0)), SEARCH_DATE(table.GetEnd(0)));
  return 1;
}

// Differs from GetTypedFieldValues in giving a single number or date, the first one loaded, with
// six decimals. Other types are given as all their texts joined by "|".
int IDB::GetTypedFieldText(const RESULT& result, const STRING& field, const STRING& type, STRING* out) {
  *out = "";
  if (type.CaseEquals("NUM")) {
    double value = 0;
    if (!GetNumericFieldValue(result, field, &value)) return 0;
    *out = STRING(Fixed(value));
    return 1;
  }
  if (type.CaseEquals("DATE")) {
    SEARCH_DATE date;
    if (!GetDateFieldValue(result, field, &date)) return 0;
    *out = STRING(Fixed(date.GetValue()));
    return 1;
  }
  if (type.CaseEquals("DATE-RANGE")) {
    DATESPAN span;
    if (!GetDateRangeFieldValue(result, field, &span)) return 0;
    *out = STRING(Fixed(span.GetStart().GetValue()) + " " + Fixed(span.GetEnd().GetValue()));
    return 1;
  }
  STRINGLIST texts;
  if (!GetFieldTexts(result, field, &texts)) return 0;
  texts.Join("|", out);
  return 1;
}

// Adds to the table the definition of each field that occurs in the record, in the order of the
// field definitions. The table is not cleared first, and an unknown key adds nothing.
void IDB::GetRecordFields(const STRING& key, FIELDDEFTABLE* out) {
  RESULT result;
  result.SetKey(key);
  uint32_t start = 0, end = 0, fileStart = 0;
  STRING document;
  if (!FindSpan(result, &start, &end, &fileStart, &document)) return;
  for (int i = 1; i <= FieldDefs->GetTotalEntries(); ++i) {
    FIELDDEF def;
    FieldDefs->GetEntry(i, &def);
    STRING name, type, file;
    def.GetFieldName(&name);
    def.GetFieldType(&type);
    GetFieldFileName(name, &file);
    // A field without its file is reported and passed over, so the remaining fields are still
    // listed.
    if (!FileExists(file)) {
      derozav::ErrorText(file.Str());
      continue;
    }
    bool present = false;
    // Typed fields are searched in their sorted position table, text fields in their pairs.
    if (type.CaseEquals("NUM") || type.CaseEquals("COMPUTED")) {
      NUMERICTABLE table;
      present = LoadInside(&table, file, start, end, 1);
    } else if (type.CaseEquals("DATE") || type.CaseEquals("DATE-RANGE")) {
      INTERVALTABLE table;
      present = LoadInside(&table, file, start, end, 2);
    } else if (const std::vector<uint32_t>* pairs = FieldOccurrences(file)) {
      // From the first occurrence that can lie inside, every one up to the record's end is
      // tried: a halving search that meets an occurrence running past the record's end goes on
      // to the right and would miss the ones inside before it.
      const auto it = std::lower_bound(pairs->begin(), pairs->end(), start);
      // The search runs over starts and ends alike and may stop on an end, so clearing the lowest
      // bit steps back to its pair. For 10, 19, 30, 39 and a record starting at 15 it stops at
      // index 1 and goes back to 0; that pair begins too early, and the loop moves on to 30-39.
      const size_t at = static_cast<size_t>(it - pairs->begin()) & ~static_cast<size_t>(1);
      for (size_t k = at; k + 1 < pairs->size() && (*pairs)[k] <= end && !present; k += 2)
        present = (*pairs)[k] >= start && (*pairs)[k + 1] <= end;
    }
    if (present) out->AddEntry(def);
  }
}

void IDB::WriteCentroid(FILE* out) { Index_->WriteCentroid(out); }

void IDB::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  Present(result, elementSet, recordSyntax, 0, out);
}

void IDB::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  Present(result, elementSet, STRING(""), 0, out);
}
