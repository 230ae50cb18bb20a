// Bibliographic records in the ISO 2709 exchange format with the MARC 21 conventions: a record's
// text parsed into linked fields and subfields, fields found by tag pattern ("245", "6xx"), and
// the record formatted as labelled, word-wrapped display text after one of six display formats.
// Also reading records from a file, positioning at a numbered record through an offset index and
// a sort key from a call number.
//
// Record layout: a 24-byte leader whose bytes 12-16 hold the base address of data; 12-byte
// directory entries from byte 24 (tag, 4-digit length, 5-digit start from the base); the fields.
// In a field the first two bytes are indicators, 0x1F begins a subfield (then its code), 0x1E
// ends the field and 0x1D the record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "idb/String.h"

inline constexpr char kMarcSubfield = 0x1F;
inline constexpr char kMarcFieldEnd = 0x1E;
inline constexpr char kMarcRecordEnd = 0x1D;

// The allocation pool: a list of blocks, newest first. Each parsed record has a pool of its own,
// released with it.
struct MEMCNTL_BLOCK {
  MEMCNTL_BLOCK* next;
  void* data;
  int32_t size;
  int32_t tag;
};
using MEMCNTL = MEMCNTL_BLOCK*;

// size bytes linked at the head of the pool (zero-filled when bit 0 of flags is set), or null.
void* memcntl(MEMCNTL* pool, int32_t size, int flags, int32_t tag);
// Releases every block (all set) or the one holding data. Returns 0.
int memcntl_free(MEMCNTL* pool, void* data, int all);

struct MARC_SUBFIELD {
  char* data;  // the first byte after the code
  MARC_SUBFIELD* next;
  char code;
};

struct MARC_FIELD {
  char* data;  // the field's first byte (indicators included)
  MARC_SUBFIELD* first;
  MARC_SUBFIELD* last;
  MARC_FIELD* next;
  char tag[4];
  char indicator1;
  char indicator2;
  int8_t subfieldCount;  // codes recorded below (the subfield list keeps every subfield)
  char codes[22];
  int32_t length;
  char* end;  // one past the field's last byte in the record
};

struct MARC_REC {
  int32_t length;
  char* text;
  char* base;
  char* leader;
  MARC_FIELD* first;
  MARC_FIELD* last;
  int32_t fieldCount;
  MEMCNTL pool;
};

// The record's structure, or null (with a message on standard error) when it does not parse or is
// shorter than its leader and directory claim. copy makes the record keep its own copy of text.
MARC_REC* getmarc(char* text, int32_t length, int copy);
void freemarc(MARC_REC* record);
MARC_FIELD* setfield(MARC_REC* record, const char* entry);
// 0 when the tag matches the pattern (each position a digit that must equal, or x / X), else -1.
int marc_tag_match(const char* pattern, const char* tag);
// The first field at or after from (the record's first when null) matching pattern; its text
// goes to text when given.
MARC_FIELD* marc_find_field(MARC_REC* record, MARC_FIELD* from, std::string* text, const char* pattern);
int marc_field_text(std::string* out, const char* from, const char* end = nullptr);
int marc_subfield_text(std::string* out, const char* from, int filter, const char* end = nullptr);
void marc_show_delimiters(std::string* text);
// One byte as marc_show_delimiters shows it.
char marc_show_delimiters(char c);
MARC_SUBFIELD* marc_find_subfield(MARC_FIELD* field, std::string* out, char code);

// One row of a display format.
struct MARC_FORMAT {
  const char* label;
  const char* tag;  // three characters of digits and x, or empty
  const char* codes;  // empty: every subfield
  const char* prefix;
  const char* separator;
  const char* suffix;
  int wholeField;
  int repeatLabel;
  int32_t indent;
};

// One display line for the field, built in line (which it answers), or null when none of its
// subfields is taken.
std::string* marc_format_field(const MARC_FIELD* field, const MARC_FORMAT& row, bool repeated, std::string* line);
// The line cut at blanks to width, continuation lines indented by indent + 3 blanks.
void marc_wrap(const std::string& line, int width, int indent, std::string* out);
void marc_wrap(const std::string& line, int width, int indent, FILE* stream);

// A sort key "LLLNNNNN.DDDDD CCCCCCCCCC" for a call number, built in out (which it answers), or
// null when it has no class letters or number.
std::string* marc_callno_key(const char* text, std::string* out);

// Reading records from a file: the next record into buffer (size bytes), its length or 0; a
// record that does not fit is refused.
int marc_read(int fd, char* buffer, int size);
// After a bad length: skips to the next digits, reads the length there into the buffer's first
// five bytes; the record start or -1.
long marc_rescan(int fd, char* buffer);
// Positions dataFd at record n (from 1; 0 the file start) through the offset index; the new
// position or -1.
long SeekMARC(int dataFd, int indexFd, int n);

// A record prepared for display in one of the formats 0-5.
class MARC_DISPLAY {
 public:
  explicit MARC_DISPLAY(const STRING& text);
  ~MARC_DISPLAY();
  MARC_DISPLAY(const MARC_DISPLAY&) = delete;
  MARC_DISPLAY& operator=(const MARC_DISPLAY&) = delete;
  void SetFormat(int format) { Format_ = format; }
  // Appends the formatted record (nothing when it did not parse).
  void Format(STRING* out) const;
  void Format(FILE* stream) const;

 private:
  std::string Formatted() const;
  MARC_REC* Record = nullptr;
  std::vector<char> Text;
  int32_t Length = 0;
  int Format_ = 0;
  int Width = 79;
};
