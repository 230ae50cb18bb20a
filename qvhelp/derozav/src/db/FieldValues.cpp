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

int IDB::GetFieldTexts(const RESULT& result, const STRING& field, STRINGLIST* out) {
  out->Clear();
  STRING upper(field), fileName;
  upper.UpperCase();
  GetFieldFileName(upper, &fileName);
  // Both files stay open in the database's file cache: a result list presents many records.
  FILE* file = FileCache.Open(fileName, "rb");
  if (!file) return 0;
  uint32_t spanStart, spanEnd, fileStart;
  STRING document;
  const long n = GetFileSize(file) / 8;
  if (!FindSpan(result, &spanStart, &spanEnd, &fileStart, &document) || n <= 0) {
    FileCache.Close(file);
    return 0;
  }
  const auto read = [&](long k, uint32_t* pair) {
    std::fseek(file, k * 8, SEEK_SET);
    return GpFread(pair, 4, 2, file) == 2;
  };
  const auto inside = [&](const uint32_t* pair) { return pair[0] >= spanStart && pair[1] <= spanEnd; };
  // Occurrences are sorted by position: find one inside the record, then walk both ways.
  long low = 0, high = n - 1, found = -1;
  uint32_t pair[2];
  while (low <= high) {
    const long mid = (low + high) / 2;
    if (!read(mid, pair)) break;
    if (inside(pair)) {
      found = mid;
      break;
    }
    if (spanStart < pair[0])
      high = mid - 1;
    else
      low = mid + 1;
  }
  if (found < 0) {
    FileCache.Close(file);
    return 0;
  }
  std::vector<std::pair<uint32_t, uint32_t>> occurrences;
  for (long k = found; k >= 0 && read(k, pair) && inside(pair); --k) occurrences.insert(occurrences.begin(), {pair[0], pair[1]});
  for (long k = found + 1; k < n && read(k, pair) && inside(pair); ++k) occurrences.emplace_back(pair[0], pair[1]);
  FileCache.Close(file);
  FILE* doc = FileCache.Open(document, "rb");
  if (!doc) {
    derozav::ErrorText(document.Str());
    out->Clear();
    return 0;
  }
  for (const auto& [from, to] : occurrences) {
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
