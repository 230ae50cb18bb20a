// The two file reads of the plain-text document types: a whole file, and one record's bytes.
// Both report their failures with the caller's prefix ("PARA::ParseRecords(): " ...) and hand
// back the bytes with a NUL after them.
#pragma once

#include <string>
#include <vector>

#include "idb/IdbObj.h"
#include "idb/Record.h"
#include "idb/String.h"

namespace doctypes {

// What the whole-file read writes when a seek fails; empty texts give "<prefix>Seek failed - ".
struct SeekTexts {
  std::string toEnd;
  std::string toStart;
};

// The whole file into bytes (size() - 1 bytes of text, then NUL). False after writing why.
bool ReadWholeFile(const std::string& prefix, const STRING& fullName, std::vector<char>* bytes,
                   const SeekTexts& seek = {});

// The record's bytes, start through end (the whole file when its end is 0), then NUL. False after
// writing why; showLength writes "RecLength is: <n>" when nothing could be read.
bool ReadRecordBytes(const std::string& prefix, const RECORD& record, std::vector<char>* bytes,
                     bool showLength = false);

// A record of the file record's path, name and type with the given offsets, queued to be indexed.
void AddRecord(IDBOBJ* db, const RECORD& fileRecord, int32_t start, int32_t end);

}  // namespace doctypes
