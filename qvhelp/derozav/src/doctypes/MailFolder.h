// Mail and news files, one record per message. MAILFOLDER cuts at mailbox "From " lines or at
// news "Article n of group" lines that follow a blank line; the digests cut at their separator
// lines (MAILDIGEST 30 "-", LISTDIGEST 40 "=", IRLIST 9 "*" or a "From " line). Known header
// lines become fields, the body "Message-body"; the brief record is "sender: subject".
#pragma once

#include <functional>

#include "doctypes/Tagged.h"
#include "idb/DocType.h"

class MAILFOLDER : public DOCTYPE {
 public:
  explicit MAILFOLDER(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
  void ParseFields(RECORD* record) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;

  static bool IsFromLine(const char* line);
  static bool IsArticleLine(const char* line);
  static bool IsHeaderField(const char* tag);
  static char* ExtractDisplayName(char* text);
  static bool parse_tags(char* text, int length, doctypes::TagList* tags);

 protected:
  // Calls line(text, length) for each line of the file in pieces of at most 510 bytes; false
  // (after the message) when the file cannot be opened.
  static bool ReadLines(const RECORD& fileRecord, const std::function<void(const char*, int)>& line);
  // The digests' cut: a line longer than `run` characters `mark` and beginning with them ends a
  // message.
  void ParseDigestRecords(const RECORD& fileRecord, char mark, int run);
};

// A mail digest: messages separated by lines of 30 hyphens.
class MAILDIGEST : public MAILFOLDER {
 public:
  explicit MAILDIGEST(IDBOBJ* db) : MAILFOLDER(db) {}
  void ParseRecords(const RECORD& fileRecord) override { ParseDigestRecords(fileRecord, '-', 30); }
};

// A list digest: messages separated by lines of 40 equals signs.
class LISTDIGEST : public MAILFOLDER {
 public:
  explicit LISTDIGEST(IDBOBJ* db) : MAILFOLDER(db) {}
  void ParseRecords(const RECORD& fileRecord) override { ParseDigestRecords(fileRecord, '=', 40); }
};

class IRLIST : public MAILFOLDER {
 public:
  explicit IRLIST(IDBOBJ* db) : MAILFOLDER(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
};
