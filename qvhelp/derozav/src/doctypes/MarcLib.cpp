/*
 * Reads binary MARC records, parses them into linked fields and subfields, and formats them as
 * wrapped text. marc_read fetches a record, getmarc checks its leader and hands the directory
 * entries to setfield, and the find, text and format functions work on the result. Parsed
 * structures point into the record text, so that text must outlive them; the structures themselves
 * come from one memcntl pool that freemarc releases as a whole. MARC_DISPLAY ties this together,
 * parsing on construction and formatting by a table of rows.
 */
#include "doctypes/MarcLib.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "idb/Messages.h"

namespace {
// The decimal number in exactly n characters.
int Number(const char* p, int n) {
  // n may be at most 7, or no closing zero is left for atoi.
  char digits[8] = {};
  std::memcpy(digits, p, static_cast<size_t>(n));
  return std::atoi(digits);
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

void Report(const std::string& text) { derozav::Message(stderr, text); }
}  // namespace

// Allocates size bytes, zeroed when bit 0 of flags is set, and puts their block at the front of
// the pool. The pool owns the data, so release it through memcntl_free. On failure the result is
// null and the pool unchanged.
void* memcntl(MEMCNTL* pool, int32_t size, int flags, int32_t tag) {
  auto* block = static_cast<MEMCNTL_BLOCK*>(std::malloc(sizeof(MEMCNTL_BLOCK)));
  if (!block) {
    Report("memcntl: Not enough memory for new control structure");
    return nullptr;
  }
  void* data = (flags & 1) ? std::calloc(1, static_cast<size_t>(size)) : std::malloc(static_cast<size_t>(size));
  if (!data) {
    std::free(block);
    Report("memcntl: Not enough memory for new data");
    return nullptr;
  }
  *block = {*pool, data, size, tag};
  *pool = block;
  return data;
}

int memcntl_free(MEMCNTL* pool, void* data, int all) {
  if (!*pool || (!data && !all)) return 0;
  // link is the address of the pointer that leads to the current block, so the first block is
  // unlinked in the same way as a later one.
  for (MEMCNTL_BLOCK** link = pool; *link;) {
    MEMCNTL_BLOCK* block = *link;
    if (all || block->data == data) {
      *link = block->next;
      std::free(block->data);
      std::free(block);
      if (!all) break;
    } else {
      link = &block->next;
    }
  }
  return 0;
}

// With copy set, the text is duplicated into the pool with a zero byte after it; otherwise the
// record points into the caller's text. A bad leader, a bad entry or a failed allocation releases
// the whole pool and gives null.
MARC_REC* getmarc(char* text, int32_t length, int copy) {
  MEMCNTL pool = nullptr;
  char* work = text;
  if (copy) {
    work = static_cast<char*>(memcntl(&pool, length + 1, 1, 0));
    if (!work) {
      Report("couldn't allocate record\n");
      return nullptr;
    }
    std::memcpy(work, text, static_cast<size_t>(length));
  }
  auto* record = static_cast<MARC_REC*>(memcntl(&pool, sizeof(MARC_REC), 1, 0));
  if (!record) {
    memcntl_free(&pool, nullptr, 1);
    Report("couldn't allocate marc processing structure\n");
    return nullptr;
  }
  // From here the pool's head lives in the record, because setfield adds blocks through it; later
  // errors must therefore use freemarc, not the local pool.
  record->pool = pool;
  record->length = length;
  record->text = record->leader = work;
  // A record shorter than its leader and directory claim is refused rather than read past.
  const int base = length >= 24 ? Number(work + 12, 5) : -1;
  // base is the number at leader byte 12, where the field data starts; it can lie neither inside
  // the 24-byte leader nor beyond the text given.
  if (base < 24 || base > length) {
    Report("Bad MARC record: shorter than its leader claims\n");
    freemarc(record);
    return nullptr;
  }
  record->base = work + base;
  // Directory entries take 12 bytes. With base 61 they start at 24, 36 and 48; one at 60 would end
  // at 72, past base, so the loop stops.
  for (const char* entry = work + 24; entry + 12 <= work + base && IsDigit(*entry); entry += 12) {
    if (!setfield(record, entry)) {
      freemarc(record);
      Report("could not setfield in getmarc\n");
      return nullptr;
    }
  }
  return record;
}

void freemarc(MARC_REC* record) {
  if (!record) return;
  // memcntl_free keeps updating the head pointer, so a head inside the record would be written
  // after the record was freed.
  MEMCNTL pool = record->pool;  // the record itself is one of the pool's blocks
  memcntl_free(&pool, nullptr, 1);
}

// An entry holds a tag of 3 characters, a length of 4 and a start of 5 counted from record->base:
// "245001500020" means 15 bytes at base + 20. On null the field may already be linked without its
// full subfields, so the caller must discard the record.
MARC_FIELD* setfield(MARC_REC* record, const char* entry) {
  const int length = Number(entry + 3, 4), start = Number(entry + 7, 5);
  char* data = record->base + start;
  char* end = data + length;
  if (length < 0 || start < 0 || end > record->text + record->length) {
    Report("Bad MARC record: a field lies outside the record\n");
    return nullptr;
  }
  auto* field = static_cast<MARC_FIELD*>(memcntl(&record->pool, sizeof(MARC_FIELD), 1, 0));
  if (!field) {
    Report("couldn't allocate marc field structure\n");
    return nullptr;
  }
  if (record->last)
    record->last->next = field;
  else
    record->first = field;
  record->last = field;
  ++record->fieldCount;
  std::memcpy(field->tag, entry, 3);
  field->length = length;
  field->data = data;
  field->end = end;
  field->indicator1 = length > 0 ? data[0] : ' ';
  field->indicator2 = length > 1 ? data[1] : ' ';
  // Without a delimiter after the two indicators, as in a control field such as 001, the subfield
  // list stays empty.
  if (length <= 2 || data[2] != kMarcSubfield) return field;
  for (char* p = data + 2; p < end && *p != kMarcFieldEnd && *p != kMarcRecordEnd; ++p) {
    if (*p != kMarcSubfield) continue;
    auto* sub = static_cast<MARC_SUBFIELD*>(memcntl(&record->pool, sizeof(MARC_SUBFIELD), 1, 0));
    if (!sub) {
      Report("couldn't allocate marc subfield structure\n");
      return nullptr;
    }
    // A delimiter in the field's last byte gives code 0 and empty data, so nothing past the field
    // is read.
    sub->code = p + 1 < end ? p[1] : 0;
    sub->data = p + 1 < end ? p + 2 : end;
    if (field->last)
      field->last->next = sub;
    else
      field->first = sub;
    field->last = sub;
    if (field->subfieldCount < 21) field->codes[field->subfieldCount++] = sub->code;
  }
  return field;
}

// Returns 0 for a match, -1 otherwise. An x stands for any character, so "6xx" matches 650; a
// pattern under three characters, such as the empty tag of some format rows, matches nothing.
int marc_tag_match(const char* pattern, const char* tag) {
  if (!pattern || std::strlen(pattern) < 3) return -1;
  for (int i = 0; i < 3; ++i)
    if (pattern[i] != 'x' && pattern[i] != 'X' && !(IsDigit(pattern[i]) && pattern[i] == tag[i])) return -1;
  return 0;
}

// Searches from `from` inclusive, or from the record's first field when it is null. To go on after
// a match, pass a null record with field->next: given the record too, a null next at the end of
// the list would start the search over.
MARC_FIELD* marc_find_field(MARC_REC* record, MARC_FIELD* from, std::string* text, const char* pattern) {
  if (text) text->clear();
  if (!record && !from) return nullptr;
  for (MARC_FIELD* f = from ? from : record->first; f; f = f->next) {
    if (marc_tag_match(pattern, f->tag) != 0) continue;
    if (text) marc_field_text(text, f->data, f->end);
    return f;
  }
  return nullptr;
}

// end may be null if a zero or a field or record end is sure to follow. The result is one more
// than the characters copied.
int marc_field_text(std::string* out, const char* from, const char* end) {
  out->clear();
  for (const char* p = from; (!end || p < end) && *p && *p != kMarcFieldEnd && *p != kMarcRecordEnd; ++p) *out += *p;
  return static_cast<int>(out->size()) + 1;
}

// A nonzero filter drops bytes with the high bit set, so text outside ASCII disappears.
int marc_subfield_text(std::string* out, const char* from, int filter, const char* end) {
  out->clear();
  for (const char* p = from;
       (!end || p < end) && *p && *p != kMarcFieldEnd && *p != kMarcRecordEnd && *p != kMarcSubfield; ++p) {
    if (filter && (static_cast<unsigned char>(*p) & 0x80)) continue;
    *out += *p;
  }
  return static_cast<int>(out->size()) + 1;
}

char marc_show_delimiters(char c) {
  if (c == kMarcSubfield) return '$';
  if (c == kMarcFieldEnd) return '+';
  if (c == kMarcRecordEnd) return '|';
  return std::iscntrl(static_cast<unsigned char>(c)) ? '?' : c;
}

void marc_show_delimiters(std::string* text) {
  for (char& c : *text) c = marc_show_delimiters(c);
}

MARC_SUBFIELD* marc_find_subfield(MARC_FIELD* field, std::string* out, char code) {
  if (!std::memchr(field->codes, code, static_cast<size_t>(field->subfieldCount))) return nullptr;
  for (MARC_SUBFIELD* s = field->first; s; s = s->next) {
    if (s->code != code) continue;
    if (out) marc_subfield_text(out, s->data, 0, field->end);
    return s;
  }
  return nullptr;
}

// Returns null when row.codes admits none of the field's subfields; line then holds just label and
// padding and must not be printed. Empty codes admit any subfield.
std::string* marc_format_field(const MARC_FIELD* field, const MARC_FORMAT& row, bool repeated, std::string* line) {
  line->clear();
  if (!repeated || row.repeatLabel) *line += row.label;
  while (static_cast<int>(line->size()) < row.indent) *line += ' ';
  *line += row.prefix;  // after the label, and again before every subfield taken
  bool taken = false;
  std::string text;
  for (const MARC_SUBFIELD* s = field->first; s; s = s->next) {
    if (*row.codes && !std::strchr(row.codes, s->code)) continue;
    marc_subfield_text(&text, s->data, 1, field->end);
    *line += row.prefix;
    *line += text;
    *line += row.separator;
    taken = true;
  }
  if (!taken) return nullptr;
  line->resize(line->size() - std::strlen(row.separator));
  if (*row.suffix) {
    auto punct = [](char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; };
    // Avoids doubled punctuation: with the suffix ".\n", text ending in "study." loses its own
    // period first. Closing brackets stay, so "(1995)" becomes "(1995)." instead.
    if (!line->empty() && punct(line->back()) && punct(row.suffix[0]) && line->back() != ')' && line->back() != ']')
      line->pop_back();
    while (!line->empty() && line->back() == ' ') line->pop_back();
    *line += row.suffix;
  }
  return line;
}

// Continuation lines are indented three columns past indent. With width 10 and indent 0, "aaa bbb
// ccc ddd" becomes "aaa bbb" and "   ccc ddd". width must be at least 1, as width - 1 turns into
// an unsigned limit.
void marc_wrap(const std::string& line, int width, int indent, std::string* out) {
  out->clear();
  if (static_cast<int>(line.size()) <= width) {
    *out = line;
    return;
  }
  // A piece ends at the last blank within limit; a piece without a blank is cut at the limit.
  auto piece = [&](size_t from, size_t limit, size_t* next) {
    const size_t blank = line.rfind(' ', from + limit);
    if (blank != std::string::npos && blank >= from) {
      *next = blank + 1;
      return line.substr(from, blank - from);
    }
    *next = from + limit;
    return line.substr(from, limit);
  };
  size_t at = 0;
  *out += piece(0, static_cast<size_t>(width - 1), &at);
  *out += '\n';
  const std::string blanks(static_cast<size_t>(indent + 3), ' ');
  // At least one column of room keeps the loop advancing when the indent uses up the width.
  const auto room = static_cast<size_t>(std::max(1, width - (indent + 3)));
  while (line.size() - at > room) {
    *out += blanks;
    *out += piece(at, room, &at);
    *out += '\n';
  }
  *out += blanks;
  *out += line.substr(at);
}

void marc_wrap(const std::string& line, int width, int indent, FILE* stream) {
  std::string text;
  marc_wrap(line, width, indent, &text);
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Pads the parts into columns so that plain string comparison sorts call numbers: 76 becomes 00076
// and comes before 00100. "QA76.9 .C6" gives letters QA, number 76, decimal 9 and cutter C6.
// Without letters or a number the result is null and out is untouched.
std::string* marc_callno_key(const char* text, std::string* out) {
  const char* p = text;
  std::string letters, number, decimal, cutter;
  while (letters.size() < 3 && std::isalpha(static_cast<unsigned char>(*p)))
    letters += static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
  if (letters.empty()) return nullptr;
  while (*p == ' ') ++p;
  while (number.size() < 6 && IsDigit(*p)) number += *p++;
  if (number.empty()) return nullptr;
  if (*p) {
    while (*p == ' ') ++p;
    if (*p == '.' && IsDigit(p[1])) {
      ++p;
      while (decimal.size() < 6 && IsDigit(*p)) decimal += *p++;
    } else if (*p) {
      ++p;  // the cutter's period
    }
    while (*p == ' ') ++p;
    if (*p == '.' && IsTermChar(static_cast<unsigned char>(p[1]))) ++p;
    while (cutter.size() < 9 && *p && IsTermChar(static_cast<unsigned char>(*p)))
      cutter += static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
  }
  char key[64];
  std::snprintf(key, sizeof key, "%-3s%05d%c%-5s %-10s", letters.c_str(), std::atoi(number.c_str()),
                decimal.empty() ? ' ' : '.', decimal.c_str(), cutter.c_str());
  *out = key;
  return out;
}

// Looks for the next record after marc_read met a bad length. On success buffer holds five new
// digits, the file position is just after them and the result is their offset; -1 means the file
// ended or the first digit found did not begin five.
long marc_rescan(int fd, char* buffer) {
  // Six back from the five bytes just read is the last byte of the record before. Reading it
  // leaves the position on the first of the five, so they are scanned again.
  const off_t back = lseek(fd, -6, SEEK_CUR);
  char c;
  if (back >= 0 && ::read(fd, &c, 1) == 1 && c == kMarcRecordEnd) Report("Rescanning - previous record OK\n");
  long skipped = 0;
  for (;;) {
    if (::read(fd, &c, 1) != 1) {
      Report("End of file in rescan - quitting\n");
      return -1;
    }
    if (IsDigit(c)) break;
    Report(std::string(1, c));
    ++skipped;
  }
  Report(std::to_string(skipped) + " bytes skipped at file position " + std::to_string(back + 1) + "\n");
  Report(std::string("new record length = ") + c);
  buffer[0] = c;
  for (int i = 1; i < 5; ++i) {
    if (::read(fd, &c, 1) != 1) {
      Report("End of file in rescan - quitting\n");
      return -1;
    }
    Report(std::string(1, c));
    if (!IsDigit(c)) {
      Report("Non-digit in suspected record length\n");
      return -1;
    }
    buffer[i] = c;
  }
  Report("\n\n");
  return static_cast<long>(lseek(fd, 0, SEEK_CUR)) - 5;
}

int marc_read(int fd, char* buffer, int size) {
  if (size < 5 || ::read(fd, buffer, 5) != 5) return 0;
  for (int i = 0; i < 5; ++i) {
    if (IsDigit(buffer[i])) continue;
    if (marc_rescan(fd, buffer) < 0) {
      Report("Bad record - unable to rescan\n");
      return 0;
    }
    // marc_rescan has refilled the buffer with five digits, so the remaining bytes need no test.
    break;
  }
  const int length = Number(buffer, 5);
  // A length equal to size is refused too, because buffer[length] takes the closing zero.
  if (length >= size) {
    char text[96];
    std::snprintf(text, sizeof text, "input buffer too small: buffer %d : record %d\n", size, length);
    Report(text);
    return 0;
  }
  if (length <= 5) return 0;
  const ssize_t got = ::read(fd, buffer + 5, static_cast<size_t>(length - 5));
  if (got <= 0) return 0;
  buffer[length] = 0;
  return length;
}

// The index is an array of four-byte numbers, the count first and the offset of record n at byte 4
// * n, so n = 3 reads bytes 12 to 15. n = 0 seeks to the start of the data.
long SeekMARC(int dataFd, int indexFd, int n) {
  // The count is read from the index each call: a count kept from the first index would refuse
  // records of a larger index, or read past the end of a smaller one.
  int32_t count = 0;
  if (pread(indexFd, &count, 4, 0) != 4) return -1;  // little-endian, as the index is written here
  if (n > count || n < 0) {
    Report("Bad marc record number in SeekMARC\n");
    return -1;
  }
  int32_t offset = 0;
  if (n > 0 && pread(indexFd, &offset, 4, static_cast<off_t>(4) * n) != 4) return -1;
  return static_cast<long>(lseek(dataFd, offset, SEEK_SET));
}

namespace {
// Rows print in this order, and the null label ends the loop in Formatted.
const MARC_FORMAT kDefault[] = {
    {"Author:", "1xx", "", "", " ", ".\n", 0, 0, 15},
    {"Title:", "245", "", "", " ", ".\n", 0, 0, 15},
    {"Publisher:", "260", "", "", " ", ".\n", 0, 0, 15},
    {"Pages:", "300", "", "", " ", ".\n", 0, 0, 15},
    {"Series:", "4xx", "", "", " ", "\n", 0, 0, 15},
    {"Notes:", "5xx", "", "", " ", "\n", 0, 0, 15},
    {"Subjects:", "6xx", "", "", " -- ", ".\n", 0, 0, 15},
    {"Other authors:", "7xx", "", "", " ", ".\n", 0, 0, 15},
    {"Call Numbers:", "950", "", "", " ", "\n", 0, 0, 15},
    {nullptr, "", "", "", "", "", 0, 0, 0}};
// Rows are copied from kDefault by index, so reordering that table changes this format and
// kFormat4.
const MARC_FORMAT kFormat1[] = {kDefault[0], kDefault[1], {nullptr, "", "", "", "", "", 0, 0, 0}};
const MARC_FORMAT kFormat2[] = {{"Record ID: ", "", "", "", " ", "\n", 0, 0, 0},
                                {"", "xxx", "", "", "", "\n", 1, 0, 0},
                                {nullptr, "", "", "", "", "", 0, 0, 0}};
const MARC_FORMAT kFormat3[] = {{" ", "", "", "", " ", " ", 0, 0, 0},
                                {" ", "245", "", "", " ", ".\n", 0, 0, 15},
                                {nullptr, "", "", "", "", "", 0, 0, 0}};
const MARC_FORMAT kFormat4[] = {kDefault[1], {nullptr, "", "", "", "", "", 0, 0, 0}};
const MARC_FORMAT kFormat5[] = {{"", "245", "00a", "<H1>", "", "</H1>\n", 0, 0, 0},
                                {nullptr, "", "", "", "", "", 0, 0, 0}};
}  // namespace

MARC_DISPLAY::MARC_DISPLAY(const STRING& text)
    : Text(text.GetBuffer(), text.GetBuffer() + text.GetLength()), Length(text.GetLength()) {
  Text.push_back(0);
  // No copy is needed as Text owns the bytes; Record points into them, so Text must not be resized
  // while Record lives.
  Record = getmarc(Text.data(), Length, 0);
  if (!Record) derozav::Message(stderr, "Error parsing MARC record\n");
}

MARC_DISPLAY::~MARC_DISPLAY() { freemarc(Record); }

std::string MARC_DISPLAY::Formatted() const {
  std::string out;
  if (!Record) return out;
  static const MARC_FORMAT* const kFormats[] = {kDefault, kFormat1, kFormat2, kFormat3, kFormat4, kFormat5};
  const MARC_FORMAT* rows = Format_ >= 1 && Format_ <= 5 ? kFormats[Format_] : kDefault;
  std::string text, line, wrapped;
  for (const MARC_FORMAT* row = rows; row->label; ++row) {
    MARC_FIELD* field = marc_find_field(Record, nullptr, &text, row->tag);
    // A row with an empty tag matches no field and prints a fixed line, in format 2 "Record ID:
    // 1".
    if (!field && !*row->tag) {
      marc_wrap(std::string(row->label) + row->prefix + "1" + row->suffix, Width, row->indent, &wrapped);
      out += wrapped;
    }
    // repeated is set after the first match, so later fields get blanks in place of the label
    // unless the row repeats it.
    for (bool repeated = false; field; field = marc_find_field(nullptr, field->next, &text, row->tag), repeated = true) {
      if (row->wholeField) {
        marc_show_delimiters(&text);
        line = std::string(*row->label ? row->label : field->tag) + " " + row->prefix + text + row->suffix;
      } else if (!marc_format_field(field, *row, repeated, &line)) {
        continue;
      }
      marc_wrap(line, Width, row->indent, &wrapped);
      out += wrapped;
    }
  }
  return out;
}

void MARC_DISPLAY::Format(STRING* out) const { out->Cat(STRING(Formatted())); }

void MARC_DISPLAY::Format(FILE* stream) const {
  const std::string text = Formatted();
  std::fwrite(text.data(), 1, text.size(), stream);
}
