/*
 * Turns the date text of metadata records into a begin and an end number, or into the reserved
 * values for no date, unknown and open end. The public functions try plain numbers and keywords
 * first where they accept them, then upper-case the text and look for elements with Content, which
 * does plain string searches and no real markup parsing. TaggedDate and IsoDate share BeginAndEnd;
 * KeywordDate and KeywordDateRange share the helpers that cut a date into pieces and join it
 * again. Problems are reported on standard error and leave DATE_ERROR in the affected value. No
 * state is kept between calls.
 */
#include "doctypes/MetaDates.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "idb/Messages.h"
#include "idb/Paths.h"
#include "idb/SearchDate.h"
#include "idb/String.h"

namespace metadates {

// Type appears only in messages, so the first two sets parse alike; the third differs in its begin
// and end tags.
const DateTags kCipcTags = {"CIPC", "CALDATE", "StartDate", "EndDate"};
const DateTags kCippTags = {"CIPP", "CALDATE", "StartDate", "EndDate"};
const DateTags kFgdcTags = {"FGDC", "CALDATE", "BEGDATE", "ENDDATE"};

namespace {

void Say(const std::string& text) { derozav::Message(stderr, text + "\n"); }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsNumber(const std::string& s) { return STRING(s).IsNumber(); }
// atof stops at the first byte that cannot continue a number, so "1998 ca." gives 1998. The
// leading-number case of TaggedDate relies on this.
double Value(const std::string& s) { return std::atof(s.c_str()); }
bool Is(const std::string& s, const char* word) { return STRING(s).CaseEquals(word); }
// The runs of nines are the open end written as a year, a month and a day.
bool IsOpenEnd(const std::string& s) {
  return Is(s, "present") || s == "9999" || s == "999999" || s == "99999999";
}

// Only years and months are widened; a full day passes unchanged. As a range, 199802 begins at
// 19980201 here and ends at 19980228 through DayEnd.
double DayStart(double v) {
  SEARCH_DATE d(v);
  if (d.IsYearPrecision() || d.IsMonthPrecision()) d.PromoteToDayStart();
  return d.GetValue();
}
double DayEnd(double v) {
  SEARCH_DATE d(v);
  if (d.IsYearPrecision() || d.IsMonthPrecision()) d.PromoteToDayEnd();
  return d.GetValue();
}

// The content between <name> and the first </name after it in an upper-cased text.
enum class Found { kNone, kUnclosed, kContent };
// upper must already be upper-cased; only name is converted here. The opening tag must match
// exactly, without attributes, while the closing one is sought without its ">". out is written
// only for kContent.
Found Content(const std::string& upper, const std::string& name, std::string* out) {
  const std::string open = "<" + Upper(name) + ">", close = "</" + Upper(name);
  const size_t at = upper.find(open);
  if (at == std::string::npos) return Found::kNone;
  const size_t from = at + open.size();
  const size_t to = upper.find(close, from);
  if (to == std::string::npos) return Found::kUnclosed;
  *out = upper.substr(from, to - from);
  return Found::kContent;
}

std::string Missing(const DateTags& t, const char* name) {
  return std::string("[") + t.Type + "::ParseDate] <" + name + "> found, missing </" + name + ">";
}
std::string NotParsed(const DateTags& t, const char* name, const std::string& value) {
  return std::string("[") + t.Type + "::ParseDate] Didn't parse <" + name + ">, value=" + value;
}

void Number(double v, bool range, double* begin, double* end) {
  *begin = range ? DayStart(v) : v;
  *end = range ? DayEnd(v) : v;
}

// The begin and end elements of text; iso reads other contents as ISO 8601 dates, silently.
void BeginAndEnd(const std::string& text, const std::string& whole, const DateTags& t, bool range, bool iso,
                 double* begin, double* end) {
  std::string v;
  // The begin is sought in text, which may be just the calendar element's content, but the end in
  // whole. Without a begin element both values are errors and the end is not looked at; an
  // unclosed begin still lets the end be read.
  switch (Content(text, t.Begin, &v)) {
    case Found::kNone:
      *begin = *end = DATE_ERROR;
      return;
    case Found::kUnclosed:
      Say(Missing(t, t.Begin));
      *begin = DATE_ERROR;
      break;
    case Found::kContent:
      // An open end makes no sense as a beginning, so it gives DATE_ERROR here, whereas "present"
      // as the end gives DATE_PRESENT. The keywords are tested before iso, so they never reach the
      // ISO reading.
      if (IsOpenEnd(v))
        *begin = DATE_ERROR;
      else if (Is(v, "unknown"))
        *begin = DATE_UNKNOWN;
      else if (iso)
        *begin = IsoDateToCompact(STRING(v));
      else if (IsNumber(v))
        *begin = range ? DayStart(Value(v)) : Value(v);
      else {
        Say(NotParsed(t, t.Begin, v));
        *begin = DATE_ERROR;
      }
  }
  switch (Content(whole, t.End, &v)) {
    case Found::kNone:
      *end = DATE_ERROR;
      return;
    case Found::kUnclosed:
      Say(Missing(t, t.End));
      *end = DATE_ERROR;
      return;
    case Found::kContent:
      if (Is(v, "present"))
        *end = DATE_PRESENT;
      else if (Is(v, "unknown"))
        *end = DATE_UNKNOWN;
      else if (iso)
        *end = IsoDateToCompact(STRING(v));
      else if (IsNumber(v))
        *end = range ? DayEnd(Value(v)) : Value(v);
      else {
        Say(NotParsed(t, t.End, v));
        *end = DATE_ERROR;
      }
  }
}

// The text after the first ">" up to "</KEYWORD", trimmed.
std::string Keyword(const std::string& upper) {
  const size_t gt = upper.find('>');
  std::string k = gt == std::string::npos ? "" : upper.substr(gt + 1);
  const size_t close = k.find("</KEYWORD");
  if (close != std::string::npos) k.erase(close);
  STRING s(k);
  s.TrimLeading();
  s.TrimTrailing();
  return s.Str();
}

// The pieces of a date (year, month, day) from its first 255 characters.
std::vector<std::string> DatePieces(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text.substr(0, 255)) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '-') {
      if (!piece.empty() && pieces.size() < 3) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty() && pieces.size() < 3) pieces.push_back(piece);
  return pieces;
}

// The <DATE> element's text after it, cut at "</DATE" and trimmed when asked.
std::string DateElement(const std::string& upper, bool trim) {
  // The search result is used unchecked, so the text must contain "<DATE>"; both callers test for
  // it first. 6 is the length of that tag.
  std::string d = upper.substr(upper.find("<DATE>") + 6);
  const size_t close = d.find("</DATE");
  if (close != std::string::npos) d.erase(close);
  if (trim) {
    STRING s(d);
    s.TrimLeading();
    s.TrimTrailing();
    d = s.Str();
  }
  return d;
}

// The joined pieces when they make a number of at most 11 characters.
bool Joined(const std::vector<std::string>& pieces, std::string* joined) {
  joined->clear();
  for (const auto& p : pieces) *joined += p;
  return joined->size() <= 11 && IsNumber(*joined);
}

const char* kIsoAdvice = "     ISO 8601 dates should look like 1998-01-29 or 1998-01 or 1998";

// The begin or end content reduced to a keyword or a joined date; false when the joined date is
// too long to be one.
bool Reduce(std::string* v) {
  if (v->find("<KEYWORD") != std::string::npos) *v = Keyword(*v);
  if (v->find("<DATE>") == std::string::npos) return true;
  std::string joined;
  // The answer of Joined is ignored: only the length is judged here, and KeywordDateRange tests
  // afterwards whether the text is a number.
  Joined(DatePieces(DateElement(*v, true)), &joined);
  *v = joined;
  return joined.size() <= 11;
}

}  // namespace

void TaggedDate(const char* text, const DateTags& t, bool range, double* begin, double* end) {
  const std::string s(text);
  // The plain forms come before any search for elements; each returns at once.
  if (IsNumber(s)) return Number(Value(s), range, begin, end);
  // As a range, "present" runs from an unknown beginning to the open end; as a single date both
  // values are the open end.
  if (Is(s, "present")) {
    *begin = range ? DATE_UNKNOWN : DATE_PRESENT;
    *end = DATE_PRESENT;
    return;
  }
  if (Is(s, "unknown")) {
    *begin = *end = DATE_UNKNOWN;
    return;
  }
  // Text that merely begins like a number is cut to that number, so "1998 ca." as a range covers
  // 19980101 to 19981231.
  if (!s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.' || s[0] == '+' || s[0] == '-'))
    return Number(Value(s), range, begin, end);
  const std::string upper = Upper(s);
  std::string work = upper, v;
  switch (Content(upper, t.Calendar, &v)) {
    case Found::kUnclosed:
      Say(Missing(t, t.Calendar));
      *begin = *end = DATE_ERROR;
      return;
    case Found::kContent:
      // An open end directly in the calendar element means an unknown beginning, unlike in a begin
      // element, where it is an error.
      if (IsOpenEnd(v)) {
        *begin = DATE_UNKNOWN;
        *end = DATE_PRESENT;
        return;
      }
      if (Is(v, "unknown")) {
        *begin = *end = DATE_UNKNOWN;
        return;
      }
      if (IsNumber(v)) return Number(Value(v), range, begin, end);
      // Other calendar content is expected to hold the begin element, so that search is narrowed
      // to it; without a calendar element the whole text is searched.
      work = v;
      break;
    case Found::kNone:
      break;
  }
  BeginAndEnd(work, upper, t, range, false, begin, end);
}

void IsoDate(const char* text, const DateTags& t, double* begin, double* end) {
  const std::string s(text);
  // A whole text of digits, ".", "-" and "+" is a number, "1998-01-29" too (its leading 1998);
  // only a date with a time of day reaches the ISO reading below.
  if (IsNumber(s)) return Number(Value(s), false, begin, end);
  // Here "present" sets both values to the open end, since this function has no range form.
  if (Is(s, "present") || Is(s, "unknown")) {
    *begin = *end = Is(s, "present") ? DATE_PRESENT : DATE_UNKNOWN;
    return;
  }
  // IsNumber has already taken purely numeric text, so what remains here starts with a digit but
  // holds other characters as well.
  if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) {
    *begin = *end = IsoDateToCompact(STRING(s));
    return;
  }
  const std::string upper = Upper(s);
  BeginAndEnd(upper, upper, t, false, true, begin, end);
}

// Both values start as DATE_ERROR, so each path that finds nothing can simply return. A date is
// stored as written, not widened: "1998-01" gives 199801 twice.
void KeywordDate(const char* text, double* begin, double* end) {
  std::string upper = Upper(text);
  *begin = *end = DATE_ERROR;
  if (upper.find("<KEYWORD") != std::string::npos) {
    const std::string keyword = Keyword(upper);
    if (Is(keyword, "current")) {
      *begin = DATE_UNKNOWN;
      *end = DATE_PRESENT;
      return;
    }
    if (Is(keyword, "not known")) {
      *begin = *end = DATE_UNKNOWN;
      return;
    }
    Say("[ANZMETA::ParseDate] Unknown DATE-KEYWORD: " + keyword);
    // After an unknown keyword only the keyword's own text is searched for "<DATE>", so usually
    // the result stays DATE_ERROR.
    upper = keyword;
  }
  if (upper.find("<DATE>") == std::string::npos) return;
  const std::vector<std::string> pieces = DatePieces(DateElement(upper, false));
  const std::string year = pieces.empty() ? "" : pieces[0];
  // The length checks on year, month and day only report; the joined pieces alone decide whether
  // there is a result.
  if (year.size() != 4) {
    Say("[ANZMETA::ParseDate] Invalid Date: Year (" + year + ") must be 4 digits");
    if (year.size() > 4) Say(kIsoAdvice);
  }
  if (pieces.size() > 1 && pieces[1].size() != 2)
    Say("[ANZMETA::ParseDate] Invalid Date: Month (" + pieces[1] + ") must be 2 digits");
  if (pieces.size() > 2 && pieces[2].size() != 2)
    Say("[ANZMETA::ParseDate] Invalid Date: Day (" + pieces[2] + ") must be 2 digits");
  std::string joined;
  if (Joined(pieces, &joined)) {
    *begin = *end = Value(joined);
    return;
  }
  Say("[ANZMETA::ParseDate] Unknown ISO 8601 DATE: " + joined);
  Say(kIsoAdvice);
}

// "<BEGDATE><DATE>1998-02</DATE></BEGDATE>" is cut to its content, reduced to "199802" and widened
// to 19980201. Without BEGDATE both values stay DATE_ERROR and ENDDATE is not read.
void KeywordDateRange(const char* text, double* begin, double* end) {
  const std::string upper = Upper(text);
  *begin = *end = DATE_ERROR;
  std::string v;
  switch (Content(upper, "BEGDATE", &v)) {
    case Found::kNone:
      return;
    case Found::kUnclosed:
      Say("[ANZMETA::ParseDateRange] <BEGDATE> found, missing </BEGDATE>");
      break;
    case Found::kContent:
      // Reduce must run first, since it rewrites v into the keyword or joined date that the later
      // branches compare. When it fails, the message shows the overlong joined text.
      if (!Reduce(&v))
        Say("[ANZMETA::ParseDateRange] Did not parse <BEGDATE>, value=" + v);
      else if (Is(v, "current") || v == "9999" || v == "999999" || v == "99999999")
        *begin = DATE_ERROR;
      else if (Is(v, "not known"))
        *begin = DATE_UNKNOWN;
      else if (IsNumber(v))
        *begin = DayStart(Value(v));
      else
        Say("[ANZMETA::ParseDateRange] Did not parse <BEGDATE>, value=" + v);
  }
  switch (Content(upper, "ENDDATE", &v)) {
    case Found::kNone:
      return;
    case Found::kUnclosed:
      Say("[ANZMETA::ParseDateRange] <ENDDATE> found, missing </ENDDATE>");
      return;
    case Found::kContent:
      if (!Reduce(&v))
        Say("[ANZMETA::ParseDateRange] Did not parse <ENDDATE>, value=" + v);
      else if (Is(v, "current"))
        *end = DATE_PRESENT;
      else if (Is(v, "not known"))
        *end = DATE_UNKNOWN;
      else if (IsNumber(v))
        *end = DayEnd(Value(v));
      else
        Say("[ANZMETA::ParseDateRange] Did not parse <ENDDATE>, value=" + v);
  }
}

}  // namespace metadates
