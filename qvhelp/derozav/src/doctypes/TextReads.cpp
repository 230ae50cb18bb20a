/*
 * Loads text from disk for the document types and queues the records cut from it. Both reads
 * measure first, take a buffer one byte larger than the text, fill it and close the file on every
 * way out. Success means that the full measured length was read; on a failure the caller gets a
 * message and false. AddRecord stores offsets in the same inclusive form that ReadRecordBytes
 * later takes from the record.
 */
#include "doctypes/TextReads.h"

#include <cstdio>
#include <new>

#include "idb/IdbObj.h"
#include "idb/Messages.h"

namespace doctypes {

namespace {
// A text given by the caller replaces the prefix as well; just the file name and a line end are
// added to it.
void SeekFailed(const std::string& prefix, const std::string& text, const std::string& name) {
  derozav::Message(stdout, (text.empty() ? prefix + "Seek failed - " : text) + name + "\n");
}

// The buffer starts out all zero and the reads fill at most size bytes, so the closing NUL needs
// no step of its own. Running out of memory becomes a false return, and the caller still has its
// file to close.
bool Allocate(const std::string& prefix, long size, const std::string& name, std::vector<char>* bytes) {
  try {
    bytes->assign(static_cast<size_t>(size) + 1, 0);
    return true;
  } catch (const std::bad_alloc&) {
    derozav::Message(stdout, prefix + "Failed to allocate " + std::to_string(size + 1) + " bytes - " + name + "\n");
    return false;
  }
}
}  // namespace

bool ReadWholeFile(const std::string& prefix, const STRING& fullName, std::vector<char>* bytes, const SeekTexts& seek) {
  bytes->clear();
  const std::string name = fullName.Str();
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, "Could not access '" + name + "'\n");
    return false;
  }
  if (std::fseek(file, 0, SEEK_END) != 0) {
    SeekFailed(prefix, seek.toEnd, name);
    std::fclose(file);
    return false;
  }
  const long size = std::ftell(file);
  // This also stops the -1 that ftell returns on failure, before it reaches the unsigned casts
  // below.
  if (size <= 0) {
    derozav::Message(stdout, prefix + "Skipping  zero-length record -" + name + "...\n");
    std::fclose(file);
    return false;
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    SeekFailed(prefix, seek.toStart, name);
    std::fclose(file);
    return false;
  }
  if (!Allocate(prefix, size, name, bytes)) {
    std::fclose(file);
    return false;
  }
  const size_t got = std::fread(bytes->data(), 1, static_cast<size_t>(size), file);
  std::fclose(file);
  if (got == 0) {
    derozav::Message(stdout, prefix + "Failed to fread\n");
    bytes->clear();
    return false;
  }
  // A partial read is refused whole and the bytes are dropped, unlike in ReadTaggedRecord, which
  // keeps what it got.
  if (got < static_cast<size_t>(size)) {
    derozav::Message(stdout, prefix + "Failed to fread " + std::to_string(size) + " bytes.  Actually read " +
                                 std::to_string(got) + " bytes - " + name + "\n");
    bytes->clear();
    return false;
  }
  return true;
}

bool ReadRecordBytes(const std::string& prefix, const RECORD& record, std::vector<char>* bytes, bool showLength) {
  bytes->clear();
  STRING fullName;
  record.GetFullFileName(&fullName);
  const std::string name = fullName.Str();
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, prefix + "Failed to open file\n\t");
    derozav::ErrorText(name);
    return false;
  }
  long start = record.GetRecordStart();
  long length;
  if (record.GetRecordEnd() == 0) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
      SeekFailed(prefix, "", name);
      std::fclose(file);
      return false;
    }
    start = 0;
    length = std::ftell(file);
    if (length <= 0) {
      derozav::Message(stdout, prefix + "Skipping  zero-length record -" + name + "...\n");
      std::fclose(file);
      return false;
    }
  } else {
    // Both offsets are inclusive: 100 to 149 is 50 bytes, held in a buffer of 51.
    length = record.GetRecordEnd() - start + 1;
  }
  // An end that lies before the start gives a length of 0 or less. It is tested first, so that it
  // never reaches the allocation, and is reported as a failed seek.
  if (length <= 0 || std::fseek(file, start, SEEK_SET) != 0) {
    SeekFailed(prefix, "", name);
    std::fclose(file);
    return false;
  }
  if (!Allocate(prefix, length, name, bytes)) {
    std::fclose(file);
    return false;
  }
  const size_t got = std::fread(bytes->data(), 1, static_cast<size_t>(length), file);
  if (got == 0) {
    derozav::Message(stdout, prefix + "Failed to fread\n\t");
    if (showLength) derozav::Message(stdout, "RecLength is: " + std::to_string(length) + "\n");
    derozav::ErrorText(name);
    std::fclose(file);
    bytes->clear();
    return false;
  }
  std::fclose(file);
  if (got < static_cast<size_t>(length)) {
    derozav::Message(stdout, prefix + "Failed to fread " + std::to_string(length) + " bytes.  Actually read " +
                                 std::to_string(got) + " bytes - " + name + "\n");
    bytes->clear();
    return false;
  }
  return true;
}

// The key is not carried over. The one text variable serves each property in turn, so every get
// must be followed by its set before the next get.
void AddRecord(IDBOBJ* db, const RECORD& fileRecord, int32_t start, int32_t end) {
  RECORD record;
  STRING text;
  fileRecord.GetPath(&text);
  record.SetPath(text);
  fileRecord.GetFileName(&text);
  record.SetFileName(text);
  fileRecord.GetDocumentType(&text);
  record.SetDocumentType(text);
  record.SetRecordStart(start);
  record.SetRecordEnd(end);
  db->AddParsedRecord(record);
}

}  // namespace doctypes
