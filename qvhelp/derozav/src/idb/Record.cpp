/*
 * Fills, copies and stores records to index, fetches the bytes a found record covers, and gathers
 * found records in a table. A RECORD names its bytes by folder, file name and two offsets; its
 * setters bring path and type into one form, and Write and Read carry it through a text stream in
 * one fixed order. A RESULT uses the same kind of offsets to read its text from the file.
 * RESULTTABLE numbers its entries from 1 and updates its score range with each entry it stores.
 */
#include "idb/Record.h"

#include <algorithm>

#include "idb/Messages.h"
#include "idb/Paths.h"

RECORD& RECORD::operator=(const RECORD& other) {
  if (this == &other) return *this;
  Key = other.Key;
  Path = other.Path;
  FileName = other.FileName;
  RecordStart = other.RecordStart;
  RecordEnd = other.RecordEnd;
  DocumentType = other.DocumentType;
  // Read stores the type just as the stream has it, so a copy brings it to upper case here.
  DocumentType.UpperCase();
  Fields = other.Fields;
  return *this;
}

void RECORD::SetPath(const STRING& path) {
  Path = path;
  // GetFullFileName joins path and name with nothing between them, so the path has to end in a
  // slash.
  AddTrailingSlash(&Path);
  MakeAbsolutePath(&Path);
}

void RECORD::SetFileName(const STRING& name) {
  FileName = name;
  RemovePath(&FileName);
}

void RECORD::GetFullFileName(STRING* out) const {
  *out = Path;
  out->Cat(FileName);
}

void RECORD::SetDocumentType(const STRING& type) {
  DocumentType = type;
  DocumentType.UpperCase();
}

// Read takes the values back in exactly this order, one to a line and the field table last; a
// change here needs the same change there.
void RECORD::Write(FILE* stream) const {
  Key.Print(stream);
  std::fputs("\n", stream);
  Path.Print(stream);
  std::fputs("\n", stream);
  FileName.Print(stream);
  std::fputs("\n", stream);
  std::fprintf(stream, "%d\n%d\n", RecordStart, RecordEnd);
  DocumentType.Print(stream);
  std::fputs("\n", stream);
  Fields.Write(stream);
}

void RECORD::Read(FILE* stream) {
  STRING line;
  Key.FGet(stream, 16);
  Path.FGet(stream, 255);
  FileName.FGet(stream, 1024);
  line.FGet(stream, 16);
  RecordStart = line.GetInt();
  line.FGet(stream, 16);
  RecordEnd = line.GetInt();
  DocumentType.FGet(stream, 64);
  Fields.Read(stream);
}

void RESULT::GetFullFileName(STRING* out) const {
  *out = Path;
  out->Cat(FileName);
}

void RESULT::GetRecordData(STRING* out) const {
  *out = "";
  STRING name;
  GetFullFileName(&name);
  FILE* file = std::fopen(name.GetBuffer(), "rb");
  if (!file) {
    derozav::ErrorText(name.Str());
    std::fflush(stdout);
    return;
  }
  if (RecordEnd >= RecordStart && std::fseek(file, RecordStart, SEEK_SET) == 0) {
    // No more than the file holds past the start: a range from a damaged index may run far
    // beyond the file's end, and its length may not fit in 32 bits.
    const int64_t wanted = int64_t{RecordEnd} - RecordStart + 1;
    // The end offset is inclusive: start 10 and end 19 want 10 bytes, but a file of 15 bytes has 5
    // left, so 5 are read. A start past the file's end leaves 0 and the text stays empty.
    const int64_t left = std::max<int64_t>(0, int64_t{GetFileSize(file)} - RecordStart);
    std::string bytes(static_cast<size_t>(std::min(wanted, left)), '\0');
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    bytes.resize(got);
    *out = bytes.c_str();  // the text ends at a NUL byte
  }
  std::fclose(file);
}

void RESULTTABLE::UpdateScoreRange(double score) {
  if (score > MaxScore) MaxScore = score;
  // The negated test also holds when the minimum is not a number, so the next score replaces it.
  if (!(score >= MinScore)) MinScore = score;
}

void RESULTTABLE::AddEntry(const RESULT& result) {
  UpdateScoreRange(result.GetScore());
  // The count grows in steps of 100: with 100 entries stored, the next one raises it to 200.
  if (GetTotalEntries() == Capacity) Capacity += 100;
  Entries.push_back(result);
}

void RESULTTABLE::SetEntry(int i, const RESULT& result) {
  // Positions outside 1 to the entry count are ignored, and the score range stays as it was.
  if (i < 1 || i > GetTotalEntries()) return;
  UpdateScoreRange(result.GetScore());
  Entries[static_cast<size_t>(i - 1)] = result;
}

void RESULTTABLE::GetEntry(int i, RESULT* out) const {
  if (i >= 1 && i <= GetTotalEntries()) *out = Entries[static_cast<size_t>(i - 1)];
}
