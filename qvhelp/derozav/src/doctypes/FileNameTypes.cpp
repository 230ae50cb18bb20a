#include "doctypes/FileNameTypes.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "doctypes/TextReads.h"
#include "idb/Messages.h"

namespace {
// Writes text to path through a temporary file beside it and a rename, so that a run stopped
// half-way leaves either the old side file or the whole new one.
bool WriteWhole(const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}
}  // namespace

void FILENAME::ParseRecords(const RECORD& fileRecord) {
  STRING full;
  fileRecord.GetFullFileName(&full);
  const std::string side = full.Str() + ".fn";
  if (!WriteWhole(side, full.Str())) {
    derozav::Message(stdout, "Cannot write file " + side + ", bailing out.\n");
    return;
  }
  RECORD record(fileRecord);
  STRING name;
  fileRecord.GetFileName(&name);
  name.Cat(".fn");
  record.SetFileName(name);
  record.SetFieldTable(FIELDTABLE());
  Db->AddParsedRecord(record);
}

void FILENAME::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  *out = "";
  if (elementSet == "B") {
    result.GetRecordData(out);
    return;
  }
  STRING name;
  result.GetFullFileName(&name);
  if (const int at = name.SearchReverse(".fn")) name.EraseAfter(at - 1);
  std::vector<char> bytes;
  if (!doctypes::ReadWholeFile("FILENAME::Present(): ", name, &bytes,
                               {"FILENAME::Present(): Seek failed (I) - ", "FILENAME::Present(): Seek failed (II) - "}))
    return;
  *out = bytes.data();
}

void FTP::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  STRING text;
  result.GetRecordData(&text);
  *out = "";
  const int lf = text.Search('\n');
  if (!lf) {
    derozav::Message(stdout, "FTP::Present() -- Can't find first Newline in file to present.\n");
    return;
  }
  if (elementSet == "F")
    text.EraseBefore(lf + 1);
  else if (elementSet == "B")
    text.EraseAfter(lf);
  *out = text;
}

void GOPHER::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  *out = "Confused...";
  if (elementSet == "F") {
    result.GetRecordData(out);
    return;
  }
  STRING path, name;
  result.GetPath(&path);
  result.GetFileName(&name);
  STRING companion(path);
  companion.Cat(".cap/");
  companion.Cat(name);
  FILE* file = std::fopen(companion.Str().c_str(), "rb");
  if (!file) {
    *out = name;
    return;
  }
  *out = "Badly formed .cap file?";
  for (STRING line; line.FGet(file, 1024);)
    if (StrNCaseCmp(line.GetBuffer(), "Name=", 5) == 0 && line.GetLength() >= 5) *out = STRING(line.GetBuffer() + 5);
  std::fclose(file);
}
