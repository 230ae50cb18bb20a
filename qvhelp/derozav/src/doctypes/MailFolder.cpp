/*
 * Cuts mail and news files into records by streaming them through ReadLines, whose callbacks add
 * up piece lengths to get byte offsets; a record's end is the offset of its last byte. Field
 * parsing then walks one message's header with parse_tags, which stops at the blank line and marks
 * the body with an empty tag that ParseFields renames. IsFromLine and IsArticleLine serve both
 * stages: they find where a message begins, and they let parse_tags step over that line before it
 * looks for tags.
 */
#include "doctypes/MailFolder.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doctypes/TextReads.h"
#include "idb/Messages.h"

using doctypes::TagList;

namespace {
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool StartsWithDigit(const std::string& w) { return !w.empty() && std::isdigit(static_cast<unsigned char>(w[0])); }
// atoi stops at the first non-digit, so the hour word "12:" is tested as 12; a word without a
// leading digit fails instead of counting as 0.
bool InRange(const std::string& w, int low, int high) {
  if (!StartsWithDigit(w)) return false;
  const int v = std::atoi(w.c_str());
  return v >= low && v <= high;
}
bool OneOf(const std::string& w, const char* const* names, int count) {
  for (int i = 0; i < count; ++i)
    if (w.compare(0, 3, names[i]) == 0) return true;
  return false;
}
}  // namespace

// Splits the line into at most ten words, w[0] being the sender, then tests weekday, month, day,
// hour, minute, second and year. The adjustments by count bring the seconds to w[6] and the year
// to w[7].
bool MAILFOLDER::IsFromLine(const char* line) {
  if (std::strncmp(line, "From ", 5) != 0) return false;
  std::string w[10];
  int count = 0;
  for (const char* p = line + 5; count < 10;) {
    while (*p && *p != '\n' && IsSpace(*p)) ++p;
    if (!*p || *p == '\n') break;
    const char* from = p;
    // The hour and the minute end after their colon, so 12:34:56 is three words.
    if (count == 4 || count == 5) {
      while (*p && !IsSpace(*p) && *p != ':') ++p;
      if (*p == ':') ++p;
    } else {
      while (*p && !IsSpace(*p)) ++p;
    }
    w[count++].assign(from, static_cast<size_t>(p - from));
  }
  if (count < 7) return false;
  // Neither seconds nor zone: "user Mon Jan 5 12:34 1995" gives seven words with the year in w[6].
  if (count == 7) {
    if (!StartsWithDigit(w[6])) return false;
    w[7] = w[6];
    w[6] = "00";
  } else if (count == 8 && !StartsWithDigit(w[6])) {
    // A zone without seconds, as in "12:34 EST 1995": the year is already in w[7].
    w[6] = "00";
  } else if (count > 8 && !StartsWithDigit(w[7])) {
    // Seconds and a zone, as in "12:34:56 EST 1995", push the year to w[8]; a zone of two words
    // pushes it to w[9].
    w[7] = w[8];
    if (count > 9 && !StartsWithDigit(w[7])) w[7] = w[9];
  }
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return w[1].size() >= 3 && OneOf(w[1], kDays, 7) && w[2].size() >= 3 && OneOf(w[2], kMonths, 12) &&
         InRange(w[3], 1, 31) && InRange(w[4], 0, 23) && InRange(w[5], 0, 59) && InRange(w[6], 0, 60) &&
         InRange(w[7], 1969, 2199);
}

bool MAILFOLDER::IsArticleLine(const char* line) {
  if (std::strncmp(line, "Article ", 8) != 0) return false;
  const char* p = line + 8;
  while (*p && IsSpace(*p)) ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p)) || std::atoi(p) < 1) return false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (!IsSpace(*p)) return false;
  while (*p && IsSpace(*p)) ++p;
  if (std::strncmp(p, "of", 2) != 0 || !IsSpace(p[2])) return false;
  p += 2;
  while (*p && IsSpace(*p)) ++p;
  return *p != 0;
}

bool MAILFOLDER::IsHeaderField(const char* tag) {
  static const char* const kNames[] = {
      "Bcc",       "Cc",          "Comments",  "Content-Transfer-Encoding", "Content-Type", "Date",
      "Encrypted", "Expires",     "Followup-To", "From",                    "In-Reply-To",  "Keywords",
      "Message-ID", "Message-Id", "Newsgroup", "Newsgroups",                "Organisation", "Organization",
      "Originator", "Priority",   "References", "Reply-To",                 "Sender",       "Subject",
      "Summary",   "To",          "X-Sun-Charset", "X-To",                  "X-URL"};
  // parse_tags pushes an empty tag for the body, which must pass here to be stored as a field.
  if (!*tag) return true;
  for (const char* name : kNames)
    if (std::strcmp(tag, name) == 0) return true;
  return false;
}

// Edits text in place and returns the same pointer. Both "id (Some Name)" and "Some Name <id>"
// become "Some Name"; angle brackets are tried only if a parenthesis is missing.
char* MAILFOLDER::ExtractDisplayName(char* text) {
  char* open = std::strchr(text, '(');
  char* close = std::strchr(text, ')');
  if (open && close) {
    if (open < close) {
      *close = 0;
      std::memmove(text, open + 1, std::strlen(open + 1) + 1);
    }
  } else {
    char* lt = std::strchr(text, '<');
    char* gt = std::strchr(text, '>');
    if (lt && gt && lt < gt) std::memmove(lt, gt + 1, std::strlen(gt + 1) + 1);
  }
  char* p = text;
  while (*p && (IsSpace(*p) || *p == '"')) ++p;
  std::memmove(text, p, std::strlen(p) + 1);
  for (size_t n = std::strlen(text); n > 1 && (IsSpace(text[n - 1]) || text[n - 1] == '"'); --n) text[n - 1] = 0;
  return text;
}

bool MAILFOLDER::ReadLines(const RECORD& fileRecord, const std::function<void(const char*, int)>& line) {
  STRING name;
  fileRecord.GetFullFileName(&name);
  FILE* file = std::fopen(name.Str().c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, "Could not access '" + name.Str() + "'\n");
    return false;
  }
  // 510 bytes and the closing zero fill the buffer, so a longer line arrives in several pieces.
  // Their lengths still add up to the bytes read, which the callers' offsets rely on.
  char piece[511];
  int n = 0;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    piece[n++] = static_cast<char>(c);
    if (c == '\n' || n == 510) {
      piece[n] = 0;
      line(piece, n);
      n = 0;
    }
  }
  if (n) {
    piece[n] = 0;
    line(piece, n);
  }
  std::fclose(file);
  return true;
}

void MAILFOLDER::ParseRecords(const RECORD& fileRecord) {
  int mode = -1;  // 0 From lines, 1 Article lines, 2 either
  int32_t start = 0, offset = 0;
  bool blank = true;
  ReadLines(fileRecord, [&](const char* line, int n) {
    // The first line fixes the mode for the whole file, so an Article line in a file that opens
    // with a From line cuts nothing.
    if (mode < 0) mode = IsFromLine(line) ? 0 : IsArticleLine(line) ? 1 : 2;
    const bool separator = mode == 0 ? IsFromLine(line) : mode == 1 ? IsArticleLine(line)
                                                                     : IsFromLine(line) || IsArticleLine(line);
    if (blank && separator) {
      // offset is still the start of this line: a separator at byte 100 closes record 0 to 99, and
      // the next starts at 100. On the file's first line end is 0 and nothing is added.
      const int32_t end = offset ? offset - 1 : 0;
      if (start < end) {
        doctypes::AddRecord(Db, fileRecord, start, end);
        start = offset;
      }
    }
    blank = line[0] == '\n' || line[0] == '\r';
    offset += n;
  });
  if (start < offset - 1) doctypes::AddRecord(Db, fileRecord, start, offset - 1);
}

void MAILFOLDER::ParseDigestRecords(const RECORD& fileRecord, char mark, int runLength) {
  const std::string run(static_cast<size_t>(runLength), mark);
  int32_t start = 0, offset = 0;
  ReadLines(fileRecord, [&](const char* line, int n) {
    // Counting the separator before the cut leaves it in the message it closes. n includes the
    // line end, so a line of just the run passes n > runLength.
    offset += n;
    if (n > runLength && std::strncmp(line, run.c_str(), run.size()) == 0 && start < offset - 1) {
      doctypes::AddRecord(Db, fileRecord, start, offset - 1);
      start = offset;
    }
  });
  if (start < offset - 1) doctypes::AddRecord(Db, fileRecord, start, offset - 1);
}

void IRLIST::ParseRecords(const RECORD& fileRecord) {
  int32_t start = 0, offset = 0;
  ReadLines(fileRecord, [&](const char* line, int n) {
    const bool stars = n >= 10 && std::strncmp(line, "*********", 9) == 0;
    if (stars) offset += n;  // the star line ends the message before it
    // A From line directly after a star line finds start equal to offset and adds no empty record.
    // Unlike in MAILFOLDER, no blank line need come before it.
    if ((stars || IsFromLine(line)) && start < offset - 1) {
      doctypes::AddRecord(Db, fileRecord, start, offset - 1);
      start = offset;
    }
    if (!stars) offset += n;  // a From line begins the next message
  });
  if (start < offset - 1) doctypes::AddRecord(Db, fileRecord, start, offset - 1);
}

// text must end in a zero byte, since the line tests read on until one or a line end. Returns
// false as soon as ColonTagByte or PushTag does.
bool MAILFOLDER::parse_tags(char* text, int length, TagList* tags) {
  int i = 0;
  while (i < length && IsSpace(text[i])) ++i;
  if (IsFromLine(text + i) || IsArticleLine(text + i)) {
    const char* lf = static_cast<const char*>(std::memchr(text + i, '\n', static_cast<size_t>(length - i)));
    if (!lf) return true;
    i = static_cast<int>(lf - text);
    while (i < length && text[i] == '\n') ++i;
  }
  doctypes::TagState state = doctypes::kLineStart;
  char* candidate = nullptr;
  for (; i < length; ++i) {
    const char c = text[i];
    if (state == doctypes::kLineStart) {
      candidate = text + i;
      if (c == '\n' || c == '\r') {  // the blank line: the body follows
        // The zero makes candidate an empty string, the tag that stands for the body. Returning at
        // once keeps colons in the body from being read as tags.
        text[i] = 0;
        return doctypes::PushTag(tags, candidate);
      }
      state = doctypes::kInTag;
    } else if (state == doctypes::kInTag) {
      if (!doctypes::ColonTagByte(text, i, candidate, false, tags, &state)) return false;
    } else if (c == '\n') {
      state = doctypes::kLineStart;
    }
  }
  return true;
}

void MAILFOLDER::ParseFields(RECORD* record) {
  doctypes::ParseTaggedFields(Db, record, parse_tags, false, 0, 0, [](const char* tag) -> const char* {
    if (!IsHeaderField(tag)) return nullptr;  // its tag still ends the value before it
    if (!*tag) return "Message-body";
    // Both spellings are stored under one field name, here and for the newsgroups.
    if (std::strcmp(tag, "Organization") == 0) return "Organisation";
    if (std::strcmp(tag, "Newsgroup") == 0) return "Newsgroups";
    return tag;
  });
}

void MAILFOLDER::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  if (elementSet != "B") {
    DOCTYPE::Present(result, elementSet, recordSyntax, out);
    return;
  }
  STRING subject, from;
  DOCTYPE::Present(result, STRING("Subject"), &subject);
  DOCTYPE::Present(result, STRING("From"), &from);
  std::string sender = from.Str().substr(0, 254);
  // ExtractDisplayName shortens the text inside the buffer while the string keeps its old size;
  // without this resize, stale bytes would show before the colon.
  sender.resize(std::strlen(ExtractDisplayName(sender.data())));
  *out = STRING(sender + ": " + subject.Str());
}
