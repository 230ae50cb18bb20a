// The utilities object (see Utils.h). The RTF conversions keep the converter's session
// shape: every session opened is ended on every path out, and a converter that rejects the
// document shows as false (or empty text), while a converter that is not installed at all
// raises an error that names the package to install.
#include "utilities/Utils.h"

#include <cmath>
#include <string>

#include "ado/format.h"
#include "com/collection.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "documents/rtf_converter.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/win_functions.h"
#include "win/timezone.h"
#include "utilities/FileManage.h"
#include "utilities/Pictures.h"
#include "procedures/text.h"

namespace benivo {

namespace {

constexpr const char* kSource = "Provider.Utils";
constexpr std::int32_t kBoolPropertyOn = 8;
constexpr std::int32_t kPasswordProperty = 13;

// The function-local static is built on first use, so a factory can be registered during program
// start-up whatever the order of initialisation. The returned reference lets the setter assign the
// same object that the getter tests and calls. An unset factory is an empty function and tests
// false.
Utils::Factory& ListItemFactory() {
  static Utils::Factory f;
  return f;
}
Utils::Factory& SoundexFactory() {
  static Utils::Factory f;
  return f;
}

// A converter session that is ended whatever happens.
class Session {
 public:
  // If opening throws, the object never comes into being and the destructor does not run, so no id
  // is ended that was never given out.
  Session() : id_(documents::RpsNewSession()) {}
  ~Session() { documents::RpsEndSession(id_); }
  // A copy would hold the same id, and the session would then be ended twice.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  std::int32_t id() const { return id_; }

 private:
  std::int32_t id_;
};

// Missing and Null both read as empty text, so an optional argument that was not given needs no
// test of its own in the callers.
std::string TextOf(const com::Variant& v) { return v.IsMissing() || v.IsNull() ? std::string() : v.ToString(); }

// Runs a conversion step; a missing converter becomes the module's error with its message.
template <class F>
auto Converting(F&& step) {
  // The step builds its Session inside this try, so unwinding has already ended the session when
  // the handler raises the new error. Exceptions of other types pass through unchanged.
  try {
    return step();
  } catch (const documents::MissingConverterError& e) {
    com::Raise(1717, kSource, e.what());
  }
}

void OpenWithOptions(const Session& s, const com::Variant& pdfPassword) {
  documents::RpsSetBoolProp(s.id(), kBoolPropertyOn, true);
  const std::string password = TextOf(pdfPassword);
  // A missing, Null or empty password leaves the property untouched instead of setting it to empty
  // text.
  if (!password.empty()) documents::RpsSetTextProp(s.id(), kPasswordProperty, password);
}

// The RTF text as the converter takes it: bytes in the Windows code page, counted in characters.
std::int32_t ConvertBuffer(const Session& s, const com::Variant& rtf, std::int32_t& length) {
  // The length must be taken after the conversion. An "é" is two bytes in UTF-8 but one in the
  // Windows code page, so the UTF-8 size would be too large a character count.
  const std::string bytes = com::Utf8ToCp1252(TextOf(rtf));
  // The returned handle belongs to this session and is 0 when the document is rejected. Callers
  // use the handle and the length while their Session object is still alive.
  return documents::RpsConvertBuffer(s.id(), bytes, static_cast<std::int32_t>(bytes.size()), length);
}

double DateOfParts(int y, int mo, int d, int h, int mi, int s) {
  com::DateParts p;
  p.year = y;
  p.month = mo;
  p.day = d;
  p.hour = h;
  p.minute = mi;
  p.second = s;
  double days = 0;
  // Parts that form no valid date stop here with error 5, so callers can use the result untested.
  if (!com::DateFromParts(p, days)) com::Raise(5, kSource, "Invalid procedure call or argument");
  return days;
}

double FromSystemTime(const win::SYSTEMTIME& t, bool withMilliseconds) {
  double days = DateOfParts(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  // In a negative date serial the fraction still counts forward through the day: -1.25 is 06:00 on
  // the day numbered -1. Milliseconds must therefore move the value away from zero, so 500 ms
  // takes -1.25 to about -1.2500058.
  if (withMilliseconds) days += (days < 0 ? -1 : 1) * t.wMilliseconds / 86400000.0;
  return days;
}

// The date's calendar fields to the nearest second, as the language's Year … Second give them.
win::SYSTEMTIME ToSystemTime(double days) {
  com::DateParts p = com::PartsFromDate(days);
  // From half a second on, the time is cut to its whole second, one second is added and the result
  // is split again. This lets the carry run through minutes, hours and days: 10:15:59.600 becomes
  // 10:16:00, where adding to the second field alone would give 60.
  if (p.millisecond >= 500) {
    double rounded = 0;
    com::DateParts whole = p;
    whole.millisecond = 0;
    com::DateFromParts(whole, rounded);
    p = com::PartsFromDate(rounded + (rounded < 0 ? -1.0 : 1.0) / 86400.0);
  }
  win::SYSTEMTIME t;
  t.wYear = static_cast<std::uint16_t>(p.year);
  t.wMonth = static_cast<std::uint16_t>(p.month);
  t.wDay = static_cast<std::uint16_t>(p.day);
  t.wHour = static_cast<std::uint16_t>(p.hour);
  t.wMinute = static_cast<std::uint16_t>(p.minute);
  t.wSecond = static_cast<std::uint16_t>(p.second);
  return t;
}

// Two serials for the same moment can differ in their last binary digits after arithmetic, so they
// are compared as rounded seconds. Noon, 0.5, gives 43200.
long long WholeSeconds(double days) { return std::llround(days * 86400.0); }

}  // namespace

namespace timeconv {

double UTCTime() {
  win::SYSTEMTIME t;
  win::GetSystemTime(t);
  return FromSystemTime(t, true);
}

double LocalTime() {
  win::SYSTEMTIME t;
  win::GetLocalTime(t);
  return FromSystemTime(t, true);
}

// The result falls on a whole second, because the input is rounded by ToSystemTime and the
// milliseconds are left out on the way back. LocalToUTC relies on this when it checks its
// candidates.
double UTCtoLocal(double utc) {
  win::TIME_ZONE_INFORMATION zone;
  win::GetTimeZoneInformation(zone);
  win::SYSTEMTIME local;
  if (!win::SystemTimeToTzSpecificLocalTime(&zone, ToSystemTime(utc), local))
    com::Raise(5, kSource, "Invalid procedure call or argument");
  return FromSystemTime(local, false);
}

double LocalToUTC(double local) {
  win::TIME_ZONE_INFORMATION zone;
  win::GetTimeZoneInformation(zone);
  // Bias is the number of minutes to add to local time to reach UTC. With a Bias of -60, 12:00
  // local gives 11:00.
  const double base = local + zone.Bias / 1440.0;
  // Month 0 means that the zone has no daylight saving change, so the fixed bias is the whole
  // answer.
  if (zone.StandardDate.wMonth == 0) return base;
  const double shift = zone.DaylightBias / 1440.0;
  // Each candidate is tested by converting it back. With Bias and DaylightBias both -60, a July
  // 12:00 tries 10:00 UTC first, which returns 12:00 and is taken. In January 10:00 returns 11:00,
  // so the next candidate, 11:00 UTC, is taken.
  const long long wanted = WholeSeconds(local);
  // Daylight reading first: in the repeated hour the earlier instant wins.
  for (double candidate : {base + shift, base, base - shift})
    if (WholeSeconds(UTCtoLocal(candidate)) == wanted) return candidate;
  // A local time inside the hour skipped in spring matches no candidate and ends here. In the same
  // zone, 02:30 on that day tries 00:30, 01:30 and 02:30 UTC, which read back as 01:30, 03:30 and
  // 04:30.
  com::Raise(5, kSource, "Invalid procedure call or argument");
}

}  // namespace timeconv

void Utils::SetListItemManageFactory(Factory f) { ListItemFactory() = std::move(f); }
void Utils::SetSoundexFactory(Factory f) { SoundexFactory() = std::move(f); }

com::ComPtr<com::IDispatch> Utils::ListItemManage() {
  if (!listItemManage_) {
    // Without its library the manager fails as its creation would: 429.
    if (!ListItemFactory()) com::Raise(429);
    // The manager is kept after its first creation, so later reads give the same object even if
    // another factory has been set since.
    listItemManage_ = ListItemFactory()();
  }
  return listItemManage_;
}

com::ComPtr<com::IDispatch> Utils::File() {
  if (!fileManage_) fileManage_ = com::MakeObject<FileManage>();
  return fileManage_;
}

com::ComPtr<com::IDispatch> Utils::Pictures() { return com::MakeObject<benivo::Pictures>(); }

// Unlike ListItemManage, this asks the factory for an object on each call and keeps none.
com::ComPtr<com::IDispatch> Utils::Soundex() {
  if (!SoundexFactory()) com::Raise(429);
  return SoundexFactory()();
}

com::Variant Utils::ConvertRtfFileToPdfFile(const com::Variant& inFile, com::Variant& outFile,
                                            const com::Variant& pdfPassword) {
  return com::Variant(Converting([&] {
    Session s;
    OpenWithOptions(s, pdfPassword);
    return documents::RpsConvertFile(s.id(), TextOf(inFile), TextOf(outFile)) != 0;
  }));
}

com::Variant Utils::ConvertRtfBufferToPdfFile(const com::Variant& rtf, const com::Variant& outFile,
                                              const com::Variant& pdfPassword) {
  return com::Variant(Converting([&] {
    Session s;
    OpenWithOptions(s, pdfPassword);
    std::int32_t length = 0;
    const std::int32_t handle = ConvertBuffer(s, rtf, length);
    // A handle of 0 short-circuits to false, so no output is written for a rejected document.
    return handle != 0 && documents::RpsWriteToFile(s.id(), TextOf(outFile), handle, length) != 0;
  }));
}

com::Variant Utils::ConvertRtfBufferToPdfBuffer(const com::Variant& rtf) {
  return com::Variant(Converting([&] {
    Session s;
    std::int32_t length = 0;
    const std::int32_t handle = ConvertBuffer(s, rtf, length);
    if (handle == 0) return std::string();
    // One character per byte of the PDF, then the buffer's one extra character.
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    documents::RpsHandleToStr(buffer, length, handle);
    // The PDF's bytes travel as text, one Windows code page character for each byte, and a caller
    // must convert back to that code page to regain them.
    return com::Cp1252ToUtf8(buffer);
  }));
}

com::Variant Utils::GetGUID() { return com::Variant(modWinFunctions::CreateGuidString()); }

com::Variant Utils::DateToAtomDate(const com::Variant& inDate) {
  const double when = inDate.IsMissing() ? clock::Now() : inDate.ToDate().days;
  return com::Variant(ado::Format(com::Variant::FromDate(when), "yyyy-mm-ddThh:mm:ss.000Z"));
}

// The result is text, not a date value. "2024-05-06T07:08:09.000Z" becomes "2024-05-06 07:08:09":
// the T turns into a blank and everything from the last "." is cut. An empty separator leaves the
// end as it is.
com::Variant Utils::AtomDateToDate(const com::Variant& inDate, com::Variant& millisecondSep) {
  std::string text = inDate.ToString();
  for (char& c : text)
    if (c == 'T') c = ' ';
  const std::string sep = millisecondSep.IsMissing() ? std::string(".") : millisecondSep.ToString();
  // Only a separator after the first character counts; the text is cut at its last one.
  if (!sep.empty()) {
    const auto first = text.find(sep);
    if (first != std::string::npos && first >= 1) text.erase(text.rfind(sep));
  }
  return com::Variant(text);
}

com::Date Utils::UTCTime() { return com::Date{timeconv::UTCTime()}; }
com::Date Utils::LocalTime() { return com::Date{timeconv::LocalTime()}; }

com::Variant Utils::UTCtoLocal(const com::Variant& tDate) {
  return com::Variant::FromDate(timeconv::UTCtoLocal(tDate.ToDate().days));
}

com::Variant Utils::LocalToUTC(const com::Variant& tDate) {
  return com::Variant::FromDate(timeconv::LocalToUTC(tDate.ToDate().days));
}

com::Variant Utils::FormatSocialDateTime(const com::Variant& tDate) {
  const double when = tDate.ToDate().days;
  // Truncation goes toward zero, which keeps the day of a negative serial: -1.25 gives -1, while
  // rounding down would give -2, the day before.
  const std::string date = TrimBlanks(com::FormatDate(com::Date{std::trunc(when)}));
  std::string full = com::FormatDate(com::Date{when});
  // The date is cut out of the full text to leave the time, so "5/6/2024 7:08:09 AM" ends as
  // "5/6/2024 @7:08:09 AM". The test for an empty date stops an endless loop, since empty text is
  // found at position 0 and erasing it removes nothing.
  for (auto at = full.find(date); !date.empty() && at != std::string::npos; at = full.find(date))
    full.erase(at, date.size());
  return com::Variant(date + " @" + TrimBlanks(full));
}

com::Variant Utils::GetBasicCollection() { return com::Variant(com::MakeObject<com::Collection>()); }

com::Variant Utils::FormatDate(const com::Variant& inputDate, const com::Variant& inputFormat) {
  // An argument passed by reference is followed to its value first, so the text test below looks
  // at the content.
  const com::Variant& v = inputDate.Deref();
  // Text that reads as a date is formatted as that date.
  const com::Variant value = v.IsString() && com::IsDate(v) ? com::Variant(v.ToDate()) : v;
  return com::Variant(ado::Format(value, TextOf(inputFormat)));
}

com::Variant Utils::GetPdfConverter() {
  return com::Call(RequireApplication(), "CreateObject", "CDIntfEx.Document.5.0");
}

const com::DispatchTable& Utils::Table() const {
  // Built once, on the first call, and shared by all Utils objects. The strings are the names
  // late-bound callers use, so renaming one breaks them, while a C++ method can be renamed freely.
  static const auto table = com::DispatchTable::Build<Utils>("Utils")
      .Get("ListItemManage", &Utils::ListItemManage)
      .Get("File", &Utils::File)
      .Method("Pictures", &Utils::Pictures)
      .Method("Soundex", &Utils::Soundex)
      .Method("ConvertRtfFileToPdfFile", &Utils::ConvertRtfFileToPdfFile)
      .Method("ConvertRtfBufferToPdfFile", &Utils::ConvertRtfBufferToPdfFile)
      .Method("ConvertRtfBufferToPdfBuffer", &Utils::ConvertRtfBufferToPdfBuffer)
      .Method("GetGUID", &Utils::GetGUID)
      .Method("DateToAtomDate", &Utils::DateToAtomDate)
      .Method("AtomDateToDate", &Utils::AtomDateToDate)
      .Method("UTCTime", &Utils::UTCTime)
      .Method("LocalTime", &Utils::LocalTime)
      .Method("UTCtoLocal", &Utils::UTCtoLocal)
      .Method("LocalToUTC", &Utils::LocalToUTC)
      .Method("FormatSocialDateTime", &Utils::FormatSocialDateTime)
      .Method("GetBasicCollection", &Utils::GetBasicCollection)
      .Method("FormatDate", &Utils::FormatDate)
      .Method("GetPdfConverter", &Utils::GetPdfConverter)
      .Done();
  return table;
}

}  // namespace benivo
