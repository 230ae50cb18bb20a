// The dates of metadata records as the index stores them: YYYY, YYYYMM or YYYYMMDD, and three
// reserved values. A range stores its first and last day; a single date is stored as both.
#pragma once

namespace metadates {

inline constexpr double DATE_ERROR = -99999999.0;    // no usable date
inline constexpr double DATE_UNKNOWN = -99999998.0;  // the record says the date is unknown
inline constexpr double DATE_PRESENT = 100000001.0;  // an open end: "present" or "current"

// The tags a type writes its dates in, as they appear in its messages. Tags are found case aside.
struct DateTags {
  const char* Type;  // "CIPC", "CIPP", "FGDC"
  const char* Calendar;
  const char* Begin;
  const char* End;
};
extern const DateTags kCipcTags;
extern const DateTags kCippTags;
extern const DateTags kFgdcTags;

// A number, "present", "unknown", a leading number, or calendar, begin and end elements.
// As a range, years and months widen to their first and last day.
void TaggedDate(const char* text, const DateTags& tags, bool range, double* begin, double* end);
// Like TaggedDate, but a date text is read as an ISO 8601 date and there is no calendar element.
void IsoDate(const char* text, const DateTags& tags, double* begin, double* end);
// <KEYWORD> ("current", "not known") or <DATE> with an ISO 8601 date.
void KeywordDate(const char* text, double* begin, double* end);
// <BEGDATE> and <ENDDATE>, each holding a keyword or a date.
void KeywordDateRange(const char* text, double* begin, double* end);

}  // namespace metadates
