// Reading the texts of a field inside a found record, and presenting results.
#include <string>
#include <vector>

#include "db/Idb.h"
#include "idb/Messages.h"
#include "idb/Paths.h"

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

const std::vector<uint32_t>* IDB::FieldOccurrences(const STRING& fileName) {
  const auto known = FieldPairs.find(fileName.Str());
  if (known != FieldPairs.end()) return &known->second;
  FILE* file = std::fopen(fileName.GetBuffer(), "rb");
  if (!file) return nullptr;
  std::vector<uint32_t> pairs(static_cast<size_t>(std::max(GetFileSize(file), 0L) / 8 * 2));
  pairs.resize(GpFread(pairs.data(), 4, pairs.size(), file) / 2 * 2);
  std::fclose(file);
  return &FieldPairs.emplace(fileName.Str(), std::move(pairs)).first->second;
}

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
  const auto inside = [&](const uint32_t* pair) { return pair[0] >= spanStart && pair[1] <= spanEnd; };
  // Occurrences are sorted by position: find one inside the record, then walk both ways.
  long low = 0, high = n - 1, found = -1;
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
    std::string bytes(to - from + 1, '\0');
    std::fseek(doc, static_cast<long>(from - fileStart), SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), doc));
    out->AddEntry(bytes.c_str());
  }
  FileCache.Close(doc);
  return 1;
}

int IDB::GetFieldText(const RESULT& result, const STRING& field, STRING* out) {
  STRINGLIST texts;
  const int found = GetFieldTexts(result, field, &texts);
  if (found) texts.Join("|", out);
  return found;
}

void IDB::GetResultByKey(const STRING& key, RESULT* out) {
  MDTRECORD entry;
  Mdt->GetEntryByKey(key, &entry);
  entry.ToResult(out);
}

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
  STRING upper(elementSet), type;
  upper.UpperCase();
  result.GetDocumentType(&type);
  GetDocType(type)->Present(result, upper, recordSyntax, highlight, out);
}
