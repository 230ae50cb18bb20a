/*
 * Parses directory entries into fields with a lexer and a recursive-descent grammar, and turns
 * their dates, coordinates and records into search values and display text. ParseText loads the
 * buffer and runs start(), whose routines work one token ahead: Advance() puts the next token in
 * Kind and TokenText, and Pos stands just behind it. The lexer's State decides how the next bytes
 * are read, so tokens must be taken strictly in order. Fields and groups end in AddField, which
 * settles name and type and writes to the table lent for that one parse.
 */
#include "doctypes/Dif.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "doctypes/Common.h"
#include "doctypes/MetaDates.h"
#include "idb/Messages.h"
#include "idb/SearchDate.h"

using metadates::DATE_ERROR;
using metadates::DATE_PRESENT;
using metadates::DATE_UNKNOWN;

namespace {
// Groups whose body is free text, read line by line instead of as fields. The comparison is exact,
// including case.
const char* const kTextGroups[] = {"Quality",     "Access_Constraints", "Use_Constraints", "Description",
                                   "Reference",   "Summary",            "Address",         "Data_Center_Text",
                                   "Project_Text", "Source_Text",       "Sensor_Text"};

bool IsTextGroup(const std::string& name) {
  for (const char* g : kTextGroups)
    if (name == g) return true;
  return false;
}

void AdviseText(const char* first) {
  derozav::Message(stdout, std::string(first) + "\n");
  derozav::Message(stdout, "Make sure you use the correct doctype option:\n");
  derozav::Message(stdout, "\n");
  derozav::Message(stdout, "    -o fieldtype=<filename>\n");
}

bool IsNumberText(const std::string& s) { return STRING(s).IsNumber(); }

// Turns "1994-05-01" into "19940501", which can then be read as a number. On a whole coverage
// group the tags survive, since they are written with underscores.
std::string WithoutHyphens(const char* text) {
  std::string s;
  for (const char* p = text; *p; ++p)
    if (*p != '-') s += *p;
  return s;
}

// The text after the first key up to its line end; false when key does not occur.
bool ValueAfter(const std::string& text, const char* key, std::string* out) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  const size_t from = at + std::strlen(key);
  size_t to = text.find('\n', from);
  if (to == std::string::npos) to = text.size();
  // The test against from keeps an empty value from stepping back into the key.
  if (to > from && text[to - 1] == '\r') --to;
  *out = text.substr(from, to - from);
  return true;
}
}  // namespace

void DIF::LoadFieldTypes() {
  const STRING name = doctypes::Option(Db, "FIELDTYPE");
  if (name.GetLength() == 0) {
    AdviseText("No fieldtype file specified.  Assuming all fields are text.");
    return;
  }
  STRING text;
  if (!text.ReadFile(name)) {
    AdviseText("Specified fieldtype file not found.  Assuming all fields are text.");
    return;
  }
  // AddFieldTypeLines splits at "\n" only and is told not to clean, so a "\r" would otherwise
  // become part of the type.
  text.Replace("\r\n", "\n");
  doctypes::AddFieldTypeLines(Db, text, false);
}

// Looks one byte ahead after "\r", which ParseText's second closing NUL allows for. A lone "\r" is
// no line end.
bool DIF::AtLineEnd(size_t at) const { return Text[at] == '\n' || (Text[at] == '\r' && Text[at + 1] == '\n'); }

void DIF::SkipWhite() {
  while (Text[Pos] == ' ' || Text[Pos] == '\t' || Text[Pos] == '\r' || Text[Pos] == '\n') ++Pos;
}

void DIF::SkipBlanks() {
  while (Text[Pos] == ' ' || Text[Pos] == '\t') ++Pos;
}

void DIF::ReadWord() {
  // Appends to TokenText, which NextToken has emptied; the closing NUL stops the loop at the end
  // of the text.
  for (char c; (c = Text[Pos]) && c != ' ' && c != '\t' && c != '\r' && c != '\n'; ++Pos) TokenText += c;
}

void DIF::ReadLine() {
  SkipBlanks();
  // Stops on the line end without consuming it, so Pos minus 1 is the last byte of the value.
  while (Text[Pos] && !AtLineEnd(Pos)) {
    if (Text[Pos] == '&' && AtLineEnd(Pos + 1)) {  // "&" at a line end joins the next line
      // Steps over "&" and the line end, three bytes for "\r\n" and two for "\n", without adding
      // them to the token.
      Pos += Text[Pos + 1] == '\r' ? 3 : 2;
      continue;
    }
    TokenText += Text[Pos++];
  }
}

// State 0 expects a field, group or group end; 1 a group's name; 2 the first item of a group; 3 a
// field's value; 4 further lines of a text group.
int DIF::NextToken() {
  TokenText.clear();
  // After a field name line ends must not be skipped: the value of "Name:" alone on its line is
  // empty, and skipping would take the next line for it.
  if (State != 3) SkipWhite();
  if (!Text[Pos]) return END_OF_TEXT;
  switch (State) {
    case 1:
      ReadWord();
      // Kept apart because the next call empties TokenText, yet state 2 still has to know which
      // group it is in.
      GroupName = TokenText;
      State = 2;
      return GROUP_NAME;
    case 3:
      ReadLine();
      State = 0;
      return FIELD_VALUE;
    case 4:
      ReadLine();
      // In a text group the word ends the group wherever it stands in the line, while a group of
      // fields needs it as a word of its own.
      if (TokenText.find("End_Group") != std::string::npos) {
        State = 0;
        return END_GROUP;
      }
      return TEXT_LINE;
    case 2:
      if (IsTextGroup(GroupName)) {
        ReadLine();
        const bool ends = TokenText.find("End_Group") != std::string::npos;
        State = ends ? 0 : 4;
        return ends ? END_GROUP : TEXT_LINE;
      }
      [[fallthrough]];
    default:
      ReadWord();
      // Must come before the colon test, which "Group:" would also pass as a field name.
      if (TokenText == "Group:") {
        State = 1;
        return GROUP_START;
      }
      if (TokenText.find(':') != std::string::npos) {
        State = 3;
        return FIELD_NAME;
      }
      if (TokenText == "End_Group") {
        State = 0;
        return END_GROUP;
      }
      return BAD_TOKEN;  // the state stays (0, or 2 inside a group)
  }
}

// Only reports. The parser does not throw, and fields already added stay in the table.
void DIF::Error(const char* message) { derozav::Message(stdout, std::string("***** ") + message + " ***** \n"); }

void DIF::start() {
  Advance();
  // An entry without any token is accepted silently.
  if (Kind == END_OF_TEXT) return;
  if (Kind == FIELD_NAME || Kind == GROUP_START) {
    atom();
    if (Kind != END_OF_TEXT) atomtail();
    return;
  }
  Error("Error: expected <fieldtype>,<grouptype>,or <eof>");
}

void DIF::atom() {
  if (Kind == FIELD_NAME)
    field();
  else if (Kind == GROUP_START)
    group();
  else
    Error("Error: expected <fieldtype>,<grouptype>");
}

void DIF::atomtail() {
  // One item after another (the grammar's right recursion as a loop).
  while (Kind == FIELD_NAME || Kind == GROUP_START) atom();
  // A group end is no error here, because groupbody() uses this loop too and group() then checks
  // for the end itself.
  if (Kind != END_OF_TEXT && Kind != END_GROUP) Error("Error: expected <fieldtype>,<grouptype>,or <eof>");
}

void DIF::field() {
  // Copied first, since Advance() overwrites TokenText with the value.
  const std::string name = TokenText;
  Advance();
  if (Kind != FIELD_VALUE) {
    Error("Error: Expected field value");
    return;
  }
  // An empty value adds no field, but parsing goes on with the next token.
  if (!TokenText.empty()) {
    const auto end = static_cast<int32_t>(Pos) - 1;
    // In "Entry_ID: ABC" at the start of the text, Pos is 13 after the value, so the field covers
    // bytes 10 to 12, both included.
    const auto from = static_cast<int32_t>(Pos - TokenText.size());
    if (name.find("Entry_ID:") != std::string::npos) {
      // "(%d) %10s %s": the name right-aligned in ten columns, a longer one whole.
      const std::string padded = std::string(name.size() < 10 ? 10 - name.size() : 0, ' ') + name;
      // ParseText does not reset the counter, so the numbers run on over the entries parsed by one
      // object.
      derozav::Message(stdout, "(" + std::to_string(EntryCounter++) + ") " + padded + " " + TokenText + "\n");
    }
    AddField(name.substr(0, name.size() - 1), from, end);
  }
  // Has to follow AddField's arguments, as reading the next token moves Pos.
  Advance();
}

void DIF::group() {
  Advance();
  if (Kind != GROUP_NAME) {
    Error("Error: Expect a group name");
    return;
  }
  const std::string name = TokenText;
  // Pos is just behind the name, so the field begins one byte further on, past a "\n".
  const auto from = static_cast<int32_t>(Pos) + 1;
  Advance();
  groupbody();
  // "End_Group" alone on its line: the group ends two bytes before the word. A group left open
  // still gets its field, over all that was read of it.
  const bool closed = Kind == END_GROUP;
  if (!closed) Error("Error: Did not find end of group");
  // For "Group: Address\nRome\nEnd_Group" from is 15 and Pos ends at 29; 29 - 11 = 18 is the last
  // letter of "Rome", as 11 covers the nine letters, the line end and one byte to make the end
  // inclusive.
  AddField(name, from, static_cast<int32_t>(Pos) - (closed ? 11 : 1));
  Advance();
}

// Nested groups recurse from here through atomtail() and atom() to group(). An end token straight
// away is an empty group and no error.
void DIF::groupbody() {
  if (Kind == FIELD_NAME || Kind == GROUP_START)
    atomtail();
  else if (Kind == TEXT_LINE)
    textML();
  else if (Kind != END_GROUP)
    Error("Error: expected <fieldtype>,<grouptype>,or <text value>");
}

void DIF::textML() {
  int lines = 0;
  // The lines are only counted; group() records the text as one span. With two lines and no group
  // end the message below is written three times.
  for (; Kind == TEXT_LINE; ++lines) Advance();
  // The grammar recurses once per text line, and every level checks for the end once more.
  if (Kind != END_GROUP)
    for (int i = 0; i <= lines; ++i) Error("Error: expected text or end_group");
}

void DIF::AddField(const std::string& name, int32_t from, int32_t to) {
  std::string n;
  for (char c : name)
    if (c != ':' && c != ' ') n += c;
  static const char* const kRenames[][2] = {
      {"Northernmost_Latitude", "NORTHBC"}, {"Southernmost_Latitude", "SOUTHBC"}, {"Easternmost_Longitude", "EASTBC"},
      {"Westernmost_Longitude", "WESTBC"},  {"Spatial_Coverage", "bounding"},     {"Temporal_Coverage", "rngdates"}};
  for (const auto& [from_, to_] : kRenames)
    if (StrCaseCmp(n.c_str(), from_) == 0) n = to_;
  // The type is looked up after renaming, so the field-type file has to list NORTHBC, not
  // Northernmost_Latitude. A name without a type becomes "text".
  STRING upper(n.c_str()), type;
  upper.UpperCase();
  Db->FieldTypes().GetValue(upper.GetBuffer(), &type);
  if (type.GetLength() == 0) type = "text";
  doctypes::AddField(Db, Table, upper.GetBuffer(), type.GetBuffer(), from, to);
}

void DIF::ParseText(const std::string& text, FIELDTABLE* table) {
  // The lexer takes the first NUL for the end, so bytes behind a NUL inside the text are not
  // parsed.
  Text.assign(text.begin(), text.end());
  Text.push_back(0);
  Text.push_back(0);  // room to look one byte past the end for a line end
  Pos = 0;
  State = 0;
  Kind = END_OF_TEXT;
  Table = table;
  start();
  // The table belongs to the caller and is borrowed only while start() runs.
  Table = nullptr;
}

void DIF::ParseFields(RECORD* record) {
  std::vector<char> bytes;
  // On failure the record keeps the field table it had.
  if (!doctypes::ReadTaggedRecord(*record, &bytes)) return;
  FIELDTABLE table;
  // The buffer's last byte is left out, as ParseText appends its own terminators.
  ParseText(std::string(bytes.data(), bytes.size() - 1), &table);
  Text.clear();
  record->SetFieldTable(table);
}

// A single date is a range of no length, so start and end get the same value.
void DIF::ParseDate(const char* text, double* start, double* end) {
  const std::string s = WithoutHyphens(text);
  double value;
  if (StrCaseCmp(s.c_str(), "present") == 0)
    value = DATE_PRESENT;
  else if (StrCaseCmp(s.c_str(), "unknown") == 0)
    value = DATE_UNKNOWN;
  else if (IsNumberText(s))
    value = STRING(s).GetFloat();
  else
    value = DATE_ERROR;
  *start = *end = value;
}

void DIF::ParseDateRange(const char* text, double* start, double* end) {
  std::string u = WithoutHyphens(text);
  // Upper case lets "Start_Date: " match the key below, and "present" the words compared later.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string v;
  // Without a start the whole range is an error, whereas a missing stop further down means the
  // coverage still runs.
  if (!ValueAfter(u, "START_DATE: ", &v)) {
    derozav::Message(stderr, "[DIF::ParseDateRange] Didn't parse START_DATE, value=" + u + "\n");
    *start = *end = DATE_ERROR;
    return;
  }
  // Present and the all-nines forms stand for an open end, so they are refused as a start.
  if (v == "PRESENT" || v == "9999" || v == "999999" || v == "99999999") {
    *start = DATE_ERROR;
  } else if (v == "UNKNOWN") {
    *start = DATE_UNKNOWN;
  } else if (IsNumberText(v)) {
    SEARCH_DATE date(STRING(v).GetFloat());
    // Only year and month precision are promoted, a full day staying as it is. The stop uses the
    // day-end counterpart, so the range spans the whole periods named.
    if (date.IsYearPrecision() || date.IsMonthPrecision()) date.PromoteToDayStart();
    *start = date.GetValue();
  } else {
    derozav::Message(stderr, "[DIF::ParseDateRange] Didn't parse START_DATE, value=" + v + "\n");
    *start = DATE_ERROR;
  }
  std::string w;
  if (!ValueAfter(u, "STOP_DATE: ", &w)) {
    *end = DATE_PRESENT;
  } else if (w == "PRESENT") {
    *end = DATE_PRESENT;
  } else if (w == "UNKNOWN") {
    *end = DATE_UNKNOWN;
  } else if (IsNumberText(w)) {
    SEARCH_DATE date(STRING(w).GetFloat());
    if (date.IsYearPrecision() || date.IsMonthPrecision()) date.PromoteToDayEnd();
    *end = date.GetValue();
  } else {
    *end = DATE_ERROR;
  }
}

double DIF::ParseNumeric(const char* text) {
  std::string s;
  for (const char* p = text; *p; ++p)
    if (*p != ' ') s += *p;
  // N and E drop out; S and W make the number negative.
  for (const char* letters : {"NSEW", "nsew"}) {
    for (int i = 0; i < 4; ++i) {
      const char c = letters[i];
      const size_t before = s.size();
      s.erase(std::remove(s.begin(), s.end(), c), s.end());
      // Index 1 is S and 3 is W: "45.5 S" loses its blank and letter and becomes "-45.5", while
      // "45.5 N" becomes "45.5".
      if ((i == 1 || i == 3) && s.size() != before) s.insert(s.begin(), '-');
    }
  }
  // Text that is still no number gives 0.0, which callers cannot tell from a real zero.
  return IsNumberText(s) ? STRING(s).GetFloat() : 0.0;
}

void DIF::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  *out = "";
  const std::string syntax = recordSyntax.Str();
  const std::string z = "1.2.840.10003.5.1000.34.";
  // Compares the complete syntax string, so "1" does not match "10".
  auto in = [&](std::initializer_list<const char*> numbers) {
    for (const char* n : numbers)
      if (syntax == z + n) return true;
    return false;
  };
  const bool x7 = in({"1", "3", "4", "10", "5", "7", "8"});
  const bool x6 = x7 && syntax != z + "5";
  const bool s = syntax == "1.2.840.10003.5.101";
  // Unlike ListValue, this keeps line ends inside the values and returns an empty text for a
  // missing field.
  auto joined = [&](const char* field, const char* separator) {
    STRINGLIST values;
    STRING text("");
    if (Db->GetFieldTexts(result, STRING(field), &values)) values.Join(separator, &text);
    return text;
  };
  STRING id, title;
  if (elementSet == "G") {
    doctypes::ListValue(Db, result, "Entry_ID", &id);
    doctypes::ListValue(Db, result, "Entry_Title", &title);
    if (x7) {
      out->Cat(id);
      out->Cat("<LI>");
    }
    out->Cat(title);
  } else if (elementSet == "B") {
    // The id is read only when there is a title, so an entry gives "A1:Sea Ice" or, without a
    // title, ":No Title".
    title = joined("Entry_Title", "");
    if (title.GetLength())
      id = joined("Entry_ID", "");
    else
      title = "No Title";
    out->Cat(id);
    out->Cat(":");
    out->Cat(title);
  } else if (elementSet == "I") {
    doctypes::ListValue(Db, result, "Entry_ID", &id);
    out->Cat(id);
    if (x6) {
      out->Cat("<LI>");
      out->Cat(id);
    }
  } else if (elementSet == "S") {
    static const char* const kSummary[][2] = {
        {"ENTRY_ID", "LOCAL_IDENTIFIER="}, {"ENTRY_TITLE", "TITLE="}, {"RELATED_URL", "LINKAGE="}};
    for (const auto& [field, label] : kSummary) {
      STRING value;
      // A field that does not occur leaves out its whole line, label included.
      if (!doctypes::TypedValue(Db, result, field, &value)) continue;
      out->Cat(label);
      out->Cat(value);
      out->Cat("\n");
    }
  } else {
    STRING record;
    // Any element set name not handled above gets the whole record.
    result.GetRecordData(&record);
    if (!s)
      out->Cat("<html><TITLE>GCMD Data Set Description</TITLE><BODY TEXT=\"#000000\" BGCOLOR=\"#FFFFFF\" "
               "LINK=\"#006666\" VLINK=\"#993300\" ALINK=\"#FF0000\">");
    if (x6) out->Cat("<pre>");
    out->Cat(record);
    if (x6) out->Cat("</pre>");
    if (!s) out->Cat("</pre></body></html>");
  }
}
