#include "doctypes/FileNameTypes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "doctypes/TextReads.h"
#include "idb/Messages.h"

void FILENAME::ParseRecords(const RECORD& fileRecord) {
  STRING full;
  fileRecord.GetFullFileName(&full);
  const std::string sideName = full.Str() + ".fn";
  FILE* file = std::fopen(sideName.c_str(), "wb");
  if (!file) {
    derozav::Message(stdout, "Cannot write file " + sideName + ", bailing out.\n");
    return;
  }
  std::fwrite(full.GetBuffer(), 1, static_cast<size_t>(full.GetLength()), file);
  std::fclose(file);
  // A record of its own for the side file: the words of the path name are what is indexed.
  RECORD side(fileRecord);
  STRING name;
  fileRecord.GetFileName(&name);
  name.Cat(".fn");
  side.SetFileName(name);
  doctypes::AddRecord(Db, side, fileRecord.GetRecordStart(), fileRecord.GetRecordEnd());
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
