#include "importhandlers/Procedures.h"

#include <array>
#include <optional>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/LibraryState.h"
#include "tarvex/ContactProperties.h"
#include "com/convert.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "procedures/text.h"

namespace bvhandler {

namespace {

constexpr std::array<const char*, 8> kTrueWords = {"X", "Y", "YES", "YE", "TRUE", "T", "1", "-1"};
constexpr std::array<const char*, 6> kFalseWords = {"", "N", "NO", "FALSE", "F", "0"};

template <std::size_t N>
bool IsOneOf(const std::string& word, const std::array<const char*, N>& words) {
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// The upper-cased text of a value; nullopt when it has none.
std::optional<std::string> UpperText(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  if (v.IsEmpty() || v.IsNull() || v.IsMissing()) return std::string();
  try {
    return com::ToUpper(v.ToString());
  } catch (const com::ComError&) {
    return std::nullopt;
  }
}

}  // namespace

bool ToBoolean(const com::Variant& value) {
  auto text = UpperText(value);
  return text && !text->empty() && IsOneOf(*text, kTrueWords);
}

bool ReceiptFlag(const com::Variant& key, const com::Variant& source, const com::Variant& value,
                 const com::Variant& defaultValue) {
  // The fallback converts as a Boolean does ("True", "-1", a number not 0); a value without a
  // Boolean reading (Null, "yes", "abc") leaves it False.
  bool fallback = false;
  try {
    const com::Variant& k = key.Deref();
    if (k.IsString() && k.RawString() == "DONORRECEIPT")
      fallback = LookupHandler(source, "donor_donors_persist_receiptgifts", "receiptGifts", "0").ToBool();
    else
      fallback = defaultValue.ToBool();
  } catch (const std::exception& e) {
    NoteError(e, "ReceiptFlag");
  }
  auto text = UpperText(value);
  if (!text) return fallback;
  if (*text == "?IGNORE?") return fallback;
  if (IsOneOf(*text, kTrueWords)) return true;
  if (IsOneOf(*text, kFalseWords)) return false;
  return fallback;
}

com::Variant LookupHandler(const com::Variant& source, const std::string& table, const std::string& field,
                           const std::string& defaultValue) {
  try {
    com::Variant tables = com::Get(source, "DestTables");
    com::Variant destination = com::Call(tables, "Item", table);
    const bool hasRecord = com::Get(destination, "HasRecord").ToBool();
    if (com::ToLower(field) == "hasrecord") return com::Variant(hasRecord);
    if (hasRecord) return com::Get(com::Call(com::Get(destination, "cFields"), "Item", field), "Value");
    return com::Variant(defaultValue);
  } catch (const std::exception& e) {
    NoteError(e, "LookupHandler");
    return {};
  }
}

void NoteError(const std::exception&, const std::string&) {}

void LoadDonorLists(const std::string& dsn, const com::Variant& context) {
  auto& state = State();
  state.donorListsLoaded = false;
  DestinationConnection cn(context, dsn);
  auto rs = cn.Query("SELECT * FROM donor_lists");
  state.donorLists.clear();
  for (; !rs->EOF_(); rs->MoveNext()) {
    auto fields = rs->GetFields();
    const std::string key = benivo::ValueText(fields->Item(com::Variant("key"))->Value());
    if (!state.donorLists.emplace(key, benivo::ValueText(fields->Item(com::Variant("tableName"))->Value())).second) {
      rs->Close();
      com::Raise(457, "BVHandler", "This key is already associated with an element of this collection");
    }
  }
  rs->Close();
  state.donorListsDsn = dsn;
  state.donorListsLoaded = true;
}

std::vector<std::string> SplitHandler(const std::string& handler) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = handler.find("::", start)) != std::string::npos; start = at + 2)
    parts.push_back(handler.substr(start, at - start));
  parts.push_back(handler.substr(start));
  return parts;
}

std::string HandlerPart(const std::string& handler, std::size_t index) {
  const std::vector<std::string> parts = SplitHandler(handler);
  if (index >= parts.size()) com::Raise(9, "BVHandler", "Subscript out of range");
  return com::ToUpper(parts[index]);
}

std::optional<std::string> StaticText(const std::string& param) {
  std::string upper = com::ToUpper(param);
  if (upper.find("|STATIC|") == std::string::npos) return std::nullopt;
  for (auto at = upper.find("|STATIC|"); at != std::string::npos; at = upper.find("|STATIC|")) upper.erase(at, 8);
  return upper;
}

com::Variant SourceColumn(const com::Variant& source, const std::string& column) {
  return com::Call(com::Get(com::Get(source, "RS"), "Fields"), "Item", column);
}

std::string SqlText(const std::string& text) { return "'" + benivo::modCommon::QuoteSQLText(text) + "'"; }

std::int32_t AddListRow(DestinationConnection& cn, const std::string& table, const std::string& columns,
                        const std::string& values, const std::string& description) {
  const com::Variant last = cn.Scalar("SELECT Max([Order]) FROM " + table);
  std::int32_t next = 1;
  if (last.IsNumber()) next = last.ToInt32() + 1;
  const char* no = "0";
  const char* yes = cn.IsJet() ? "-1" : "1";
  cn.Run("INSERT INTO " + table + " (" + columns + ", [default], visible, description, [order]) VALUES (" + values +
         ", " + no + ", " + yes + ", " + SqlText(description) + ", " + std::to_string(next) + ")");
  return cn.Scalar("SELECT @@IDENTITY").ToInt32();
}

bool IsContactInput(const com::Variant& context) {
  constexpr std::int32_t kOutlookInput = 4;
  return com::Get(context, "InDBType").ToInt32() == kOutlookInput;
}

std::string ContactText(const com::Variant& source, const std::string& property) {
  const std::int16_t n = tarvex::GetContactPropertyIndex(property);
  return n ? tarvex::GetContactProperty(com::Get(source, "CurContact"), n, true) : std::string();
}

com::Variant SourceValue(const com::Variant& source, const std::string& param) {
  if (const auto fixed = StaticText(param)) return com::Variant(*fixed);
  return com::Get(SourceColumn(source, param), "Value");
}

std::string SqlBool(const DestinationConnection& cn, bool value) {
  if (!value) return "0";
  return cn.IsJet() ? "-1" : "1";
}

std::string SqlNumber(std::int64_t value) { return std::to_string(value); }

std::string SqlDate(const DestinationConnection& cn, com::Date value) {
  const std::string text = benivo::modInternational::DateTimeToString(value);
  return cn.IsJet() ? "#" + text + "#" : "'" + text + "'";
}

std::optional<double> ReadNumber(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  if (v.IsEmpty() || v.IsNull()) return std::nullopt;
  // A thousands mark out of its place between groups of three digits makes no number in either
  // form: "12.50" is no German number (the lax conversion reads 1250), nor "2,5" a US one (25).
  if (com::IsNumeric(v) && (!v.IsString() || com::ThousandsMarksInPlace(v.RawString()))) return v.ToDouble();
  if (!v.IsString() || benivo::TrimBlanks(v.RawString()).empty()) return std::nullopt;
  try {
    benivo::modInternational::NeutralRegion us;
    if (!com::ThousandsMarksInPlace(v.RawString())) return std::nullopt;
    return benivo::modInternational::USStringToDouble(v.RawString());
  } catch (const com::ComError&) {
    return std::nullopt;
  }
}

std::optional<com::Date> ReadDate(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  if (v.IsEmpty() || v.IsNull()) return std::nullopt;
  if (com::IsDate(v)) return v.ToDate();
  if (!v.IsString()) return std::nullopt;
  // "3/15/2012 10:30:00": the date in the US form, a time of day after it in the neutral form.
  const std::string text = benivo::TrimBlanks(v.RawString());
  const auto blank = text.find(' ');
  try {
    const std::string day = text.substr(0, blank);
    com::Date date = benivo::modInternational::USStringToDate(day);
    // The US form names its month and day of that month: the conversion carries a month past 12
    // or a day past the month's end into the next ("2027-02-29" read as month 2027), which is
    // no date the text names.
    const auto first = day.find_first_of("/-"), second = day.find_first_of("/-", first + 1);
    const com::DateParts parts = com::PartsFromDate(date.days);
    if (first == std::string::npos || second == std::string::npos ||
        std::stoi(day.substr(0, first)) != parts.month || std::stoi(day.substr(first + 1, second - first - 1)) != parts.day)
      return std::nullopt;
    if (blank != std::string::npos) {
      benivo::modInternational::NeutralRegion us;
      com::Variant time(text.substr(blank + 1));
      if (!com::IsDate(time)) return std::nullopt;
      const double t = time.ToDate().days;
      date.days += t - static_cast<double>(static_cast<std::int64_t>(t));
    }
    return date;
  } catch (const com::ComError&) {
    return std::nullopt;
  } catch (const std::logic_error&) {  // a month or day past what a whole number holds
    return std::nullopt;
  }
}

com::Variant DefaultRule(const std::string& defaultText, bool emptyGivesEmpty) {
  const std::vector<std::string> parts = SplitHandler(defaultText);
  if (parts[0] != "COMMAND") {
    if (defaultText.empty() && emptyGivesEmpty) return {};
    return com::Variant(defaultText);
  }
  if (parts.size() < 2) com::Raise(9, "BVHandler", "Subscript out of range");
  if (parts[1] == "NOW") return com::Variant(com::Date{benivo::clock::Now()});
  if (parts[1] == "STATIC") {
    if (parts.size() < 3) com::Raise(9, "BVHandler", "Subscript out of range");
    return com::Variant(parts[2]);
  }
  return {};
}

bool IsBlank(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  if (v.IsEmpty() || v.IsNull()) return true;
  return v.IsString() && benivo::TrimBlanks(v.RawString()).empty();
}

}  // namespace bvhandler
