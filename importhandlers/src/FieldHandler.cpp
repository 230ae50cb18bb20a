/*
 * Computes the value of one mapped import field. GetValue splits the handler text; with fewer than
 * five parts it reads sParam3 directly, otherwise Command acts on the word in part 4 and
 * SecondStage may extend the result from part 8 on. Blank results then take the default, unless
 * Command marked its answer as final. The fund, class, account and expiry commands work on the
 * destination database, and Command reaches them only in import mode 3. Fund names are cached per
 * destination, and HandleFund adds both to the table and to that cache.
 */
#include "importhandlers/FieldHandler.h"

#include <array>
#include <climits>
#include <cmath>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/AttribHandler.h"
#include "importhandlers/HouseholdInfo.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/Procedures.h"
#include "procedures/accessors.h"
#include "procedures/text.h"

namespace bvhandler {

namespace {

constexpr const char* kIgnore = "?IGNORE?";
constexpr const char* kStatic = "|STATIC|";

bool HasParse(const std::string& part) { return part.find(";;PARSE;;") != std::string::npos; }

std::string Text(const com::Variant& v) { return benivo::ValueText(v); }

// A result that is Empty or the empty text.
bool IsEmptyResult(const com::Variant& v) { return v.IsEmpty() || (v.IsString() && v.RawString().empty()); }

// The blank goes in even when the result so far is the empty text, so a caller that wants no
// leading blank has to test for that first.
void Append(com::Variant& result, const std::string& text) { result = com::Variant(Text(result) + " " + text); }

// The static parts from part 3 on, joined by blanks; nullopt when no part carries the marker.
std::optional<std::string> CollectStaticParts(const std::vector<std::string>& parts) {
  // Nullopt and an empty text mean different things to the callers: only nullopt makes them read
  // the source field instead.
  std::optional<std::string> joined;
  for (std::size_t i = 3; i < parts.size(); ++i) {
    const auto fixed = StaticText(parts[i]);
    if (!fixed) continue;
    joined = joined ? *joined + " " + *fixed : *fixed;
  }
  return joined;
}

com::Variant Field(const com::Variant& source, const std::string& name) {
  return com::Get(SourceColumn(source, name), "Value");
}

com::Variant FormatValue(const com::Variant& value, const std::string& format) {
  if (format == "PHONE" || format == "ZIP") return com::Variant(value.ToString());
  // A delivery point must be numeric and exactly two characters long: "07" is kept, while "7" and
  // "123" become the empty text. A format word not listed here gives Empty.
  if (format == "DELIVERYPOINT") return com::IsNumeric(value) && Text(value).size() == 2 ? value : com::Variant(std::string());
  return {};
}

// Only the empty text takes the fallback; any other text must convert to a number.
std::int32_t NumberOr(const std::string& text, std::int32_t fallback) {
  return text.empty() ? fallback : com::Variant(text).ToInt32();
}

// The membership level handler the import page keeps in the session.
com::Variant LevelEntry(const com::Variant& level) {
  auto app = benivo::RequireApplication();
  const com::Variant handler =
      com::Get(com::Get(com::Variant(app.get()), "Session"), "Value", std::string("import-membershiplevelhandler"));
  const com::Variant entry = com::Call(handler, "Item", level);
  // Raising here lets the callers read properties from the entry without a test of their own.
  if (!entry.IsObject() || !entry.ToDispatch()) com::Raise(5, "BVHandler.cFieldHandler", "No membership level " + Text(level));
  return entry;
}

// `date` plus `months`, the day kept where the month has it, else the month's last day.
double AddMonths(double date, std::int64_t months) {
  com::DateParts p = com::PartsFromDate(date);
  // Months are counted from year 0 so that a carry into another year needs no loop. 31 January
  // 2023 plus 1 gives 2023 * 12 + 0 + 1 = 24277, which splits into year 2023 and remainder 1, so
  // February, and the day drops from 31 to 28.
  const std::int64_t total = std::int64_t{p.year} * 12 + (p.month - 1) + months;
  // Keeps the year within 100 to 9999. It also keeps the total positive, which the division and
  // remainder below rely on for a month from 1 to 12.
  if (total < 100 * 12 || total >= 10000 * 12) com::Raise(5, "BVHandler.cFieldHandler", "Date out of range");
  p.year = static_cast<int>(total / 12);
  p.month = static_cast<int>(total % 12 + 1);
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[p.month - 1];
  // The Gregorian leap rule: 2000 and 2024 have 29 days in February, 1900 has 28.
  if (p.month == 2 && (p.year % 4 == 0 && (p.year % 100 != 0 || p.year % 400 == 0))) last = 29;
  if (p.day > last) p.day = last;
  double days = 0;
  if (!com::DateFromParts(p, days)) com::Raise(5, "BVHandler.cFieldHandler", "Date out of range");
  return days;
}

}  // namespace

// Late-bound entry to GetHouseholdInfo. A cParseName is used as it is; any other object is copied
// into a local one first, so the caller's object is only read. A missing object raises error 91.
std::string cFieldHandler::GetHouseholdInfoMember(const com::Variant& parsedName, std::int16_t info) {
  const com::Variant& v = parsedName.Deref();
  if (!v.IsObject() || !v.ToDispatch()) com::Raise(91, std::string(ErrorSource()), "Object variable not set");
  if (auto* name = dynamic_cast<cParseName*>(v.ToDispatch().get())) return GetHouseholdInfo(*name, info);
  // Any other object that has the name properties: its ten parts, read by name.
  cParseName copy;
  auto read = [&](const char* property) { return com::Get(v, property).ToString(); };
  copy.Prefix = read("Prefix"), copy.First = read("First"), copy.Middle = read("Middle"), copy.Last = read("Last"),
  copy.Suffix = read("Suffix");
  copy.Prefix2 = read("Prefix2"), copy.First2 = read("First2"), copy.Middle2 = read("Middle2"),
  copy.Last2 = read("Last2"), copy.Suffix2 = read("Suffix2");
  return GetHouseholdInfo(copy, info);
}

std::string cFieldHandler::ParseNamePart(const std::string& name, const std::string& style, const std::string& part) {
  const std::string word = com::ToLower(part);
  // The position in this table plus one is the number GetHouseholdInfo takes, 1 for the formal
  // salutation up to 4 for the informal addressee. The table in Command keeps the same order.
  static const std::array<const char*, 4> household = {"household_salutation_formal", "household_salutation_informal",
                                                       "household_addressee_formal", "household_addressee_informal"};
  for (std::size_t i = 0; i < household.size(); ++i)
    if (word == household[i]) return GetHouseholdInfo(names_.Parse(name, style), static_cast<std::int16_t>(i + 1));
  return names_.Part(name, style, part);
}

// A specification reads "field;;PARSE;;part;;style". "FullName;;PARSE;;first;;x" reads the field
// FullName and asks for its part "first" in style "x"; fewer than four items raise an error.
std::string cFieldHandler::ParseSpecification(const com::Variant& source, const std::string& spec) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t at; (at = spec.find(";;", start)) != std::string::npos; start = at + 2)
    items.push_back(spec.substr(start, at - start));
  items.push_back(spec.substr(start));
  if (items.size() < 4) com::Raise(9, "BVHandler", "Subscript out of range");
  return ParseNamePart(Text(Field(source, items[0])), items[3], items[2]);
}

// Upper and lower case count alike, and Null or an unlisted word gives "Unknown", so the answer is
// never empty.
std::string cFieldHandler::GenderOf(const com::Variant& value) const {
  const std::string lower = value.IsNull() ? std::string() : com::ToLower(Text(value));
  if (lower == "m" || lower == "male" || lower == "man") return "Male";
  if (lower == "f" || lower == "female" || lower == "woman") return "Female";
  return "Unknown";
}

com::Variant cFieldHandler::GetValue(const com::Variant& context, const com::Variant& oSource,
                                     const std::string& sHandler, std::int16_t, std::int16_t, const std::string&,
                                     const std::string&, const std::string& sParam3, std::int16_t,
                                     const com::Variant& defaultValue) {
  try {
    // The destination of this run, never the one another import on this thread left behind.
    if (context.Deref().IsObject() && context.Deref().ToDispatch()) CopyDestination(context);
    const std::string defaultText = Text(defaultValue);
    const std::vector<std::string> parts = SplitHandler(sHandler);
    com::Variant result;
    // Without a part 4 there is no command word, so sParam3 alone says what the value is: fixed
    // text, nothing, a parsed name or a field.
    if (parts.size() < 5) {
      if (const auto fixed = StaticText(sParam3)) {
        // The text is taken from sParam3 with each marker cut out, 8 being the length of kStatic;
        // StaticText serves only as the test.
        std::string text = sParam3;
        for (auto at = text.find(kStatic); at != std::string::npos; at = text.find(kStatic)) text.erase(at, 8);
        result = com::Variant(text);
      } else if (sParam3 == kIgnore) {
        result = com::Variant(std::string());
      } else if (HasParse(sParam3)) {
        result = com::Variant(ParseSpecification(oSource, sParam3));
      } else {
        const com::Variant value = Field(oSource, sParam3);
        // A Null field leaves the result Empty, so the default rule below applies.
        if (!value.IsNull()) result = value;
      }
    } else {
      bool final = false;
      result = Command(parts, context, oSource, sParam3, defaultText, final);
      // A final answer skips both the second stage and the default; a false receipt flag has to
      // come back as it is.
      if (final) return result;
      // The second stage reads part 8, so at least nine parts are needed.
      if (parts.size() > 8) SecondStage(parts, oSource, sParam3, result);
    }
    return IsBlank(result) ? DefaultRule(defaultText, true) : result;
  } catch (const std::exception& e) {
    // A failed value comes back Empty, without the default, so the failure is not covered up by a
    // regular-looking value.
    NoteError(e, "cFieldHandler.GetValue");
    return {};
  }
}

// Runs the command in part 4 and returns its value; `final` is set when GetValue must hand that
// value on unchanged. The exact words are tested before the "HOUSEHOLD_" prefix, and a word that
// matches none falls through to the composing loop at the end.
com::Variant cFieldHandler::Command(const std::vector<std::string>& parts, const com::Variant& context,
                                    const com::Variant& source, const std::string& sParam3,
                                    const std::string& defaultText, bool& final) {
  const std::string command = com::ToUpper(parts[4]);
  const bool transfer = importMode_ == 3;
  const bool ignored = sParam3 == kIgnore;
  // Checks the index only when a command asks for the part, so a short handler text fails just the
  // commands that need more.
  auto part = [&](std::size_t i) -> const std::string& {
    if (i >= parts.size()) com::Raise(9, "BVHandler", "Subscript out of range");
    return parts[i];
  };
  // The command's value: the static parts when there are any, else the source field.
  auto staticOrField = [&]() { const auto s = CollectStaticParts(parts); return s ? com::Variant(*s) : Field(source, sParam3); };

  // Part 5 names the part of the name and part 6 the style; ParseNamePart takes them the other way
  // round.
  if (command == "PARSE") {
    const com::Variant value = Field(source, sParam3);
    return com::Variant(ParseNamePart(value.ToString(), part(6), part(5)));
  }
  if (command == "FORMAT") return FormatValue(Field(source, sParam3), part(5));
  if (command == "LEFT" || command == "RIGHT" || command == "MID") return {};
  if (command == "PREFERENCE") {
    const std::string word = com::ToUpper(Field(source, sParam3).ToString());
    // The answers are 0 for no entry, 1 for yes and 2 for no. A word in neither list gives Empty
    // and so leads to the default.
    if (word.empty()) return com::Variant(std::int32_t{0});
    // -1 belongs here because it is the numeric form of a COM Boolean that is true.
    for (const char* yes : {"X", "Y", "YES", "YE", "TRUE", "T", "1", "-1"})
      if (word == yes) return com::Variant(std::int32_t{1});
    for (const char* no : {"N", "NO", "FALSE", "F", "0"})
      if (word == no) return com::Variant(std::int32_t{2});
    return {};
  }
  if (command == "RECEIPT" || command == "DONORRECEIPT") {
    final = true;
    if (!transfer) return com::Variant(false);
    // An ignored column passes the marker word itself on, and ReceiptFlag gets the command too,
    // since both receipt words share this branch.
    const com::Variant value = ignored ? com::Variant(std::string(kIgnore)) : staticOrField();
    return com::Variant(ReceiptFlag(com::Variant(command), source, value, com::Variant(defaultText)));
  }
  if (command == "GENDER") {
    // An ignored column gives the default as it stands, without running it through GenderOf.
    if (ignored) return com::Variant(defaultText);
    if (HasParse(sParam3)) return com::Variant(GenderOf(com::Variant(ParseSpecification(source, sParam3))));
    return com::Variant(GenderOf(staticOrField()));
  }
  if (command == "FUND") {
    // HandleFund may insert rows, so outside the transfer the command answers 0 and leaves the
    // destination alone.
    if (!transfer) return com::Variant(std::int32_t{0});
    if (ignored) return com::Variant(defaultText);
    return HandleFund(com::Variant(Text(staticOrField())), com::Variant(defaultText), context);
  }
  if (command == "ACCOUNTNUMBER") {
    if (!transfer) return com::Variant(std::string());
    if (ignored) return com::Variant(defaultText);
    // Fixed text is returned whole; only a value from the source is cut to its last four
    // characters, "123456789" to "6789".
    if (const auto s = CollectStaticParts(parts)) return com::Variant(*s);
    // Four characters, not four bytes: a cut inside a character would corrupt the text.
    const std::u16string text = com::Utf8ToUtf16(Text(Field(source, sParam3)));
    return com::Variant(com::Utf16ToUtf8(text.size() > 4 ? text.substr(text.size() - 4) : text));
  }
  if (command == "CLASS" || command == "ACCOUNT") {
    if (!transfer || ignored) return com::Variant(std::int32_t{0});
    // Part 5 names the table whose row gives the fund. Class and account share this lookup; the
    // account also needs the payment subtype by way of part 6, and part 3 says whether credit or
    // debit is wanted.
    const com::Variant fund = LookupHandler(source, part(5), "FKFund", "1");
    if (command == "CLASS") return HandleClass(fund, defaultText, context);
    const com::Variant subtype = LookupHandler(source, part(6), "paymentType", "1");
    return HandleAccount(fund, com::Variant(parts[3]), subtype, defaultText, context);
  }
  if (command == "MEMBERSHIPTYPE") {
    if (!transfer || ignored) return com::Variant(std::int32_t{1});
    const std::string word = com::ToLower(Text(Field(source, sParam3)));
    // The position plus one is the stored type: "new" gives 1, "renewal" 2 and "returning" 5. An
    // unlisted word gives the default text.
    const std::array<const char*, 5> types = {"new", "renewal", "upgrade", "downgrade", "returning"};
    for (std::size_t i = 0; i < types.size(); ++i)
      if (word == types[i]) return com::Variant(static_cast<std::int32_t>(i + 1));
    return com::Variant(defaultText);
  }
  if (command == "MEMBERSHIPPROGRAM") {
    if (!transfer) return com::Variant(std::int32_t{0});
    // Part 5 names the source column that holds the level; the program is read from that level's
    // mapping, and a level without one fails the value.
    return com::Get(LevelEntry(com::Variant(Text(Field(source, part(5))))), "BenivoType");
  }
  if (command == "MEMBERSHIPEXPIRE") {
    if (!transfer || ignored) return com::Variant(std::int32_t{0});
    const com::Variant own = Field(source, sParam3);
    // An expiry given in the source wins over a computed one.
    if (!own.IsNull() && !(own.IsString() && own.RawString().empty())) return own;
    // Part 5 joins two column names by "#": "Start#Level" takes the start date from Start and the
    // level from Level.
    const std::string& fields = part(5);
    const auto hash = fields.find('#');
    if (hash == std::string::npos) com::Raise(5, std::string(ErrorSource()), "No start date and level in " + fields);
    const com::Variant level = Field(source, fields.substr(hash + 1));
    return GetMembershipExpiry(context, com::Get(LevelEntry(level), "BenivoId"), Field(source, fields.substr(0, hash)));
  }
  if (command == "CONTACTPREFERENCE") {
    const auto s = CollectStaticParts(parts);
    if (!transfer || ignored) return com::Variant(s ? *s : defaultText);
    const com::Variant value = s ? com::Variant(*s) : Field(source, sParam3);
    if (IsBlank(value)) return com::Variant(defaultText);
    const auto number = ReadNumber(value);  // text that is no number gives the default
    // The value goes back in the form it came in, so the text "2" stays text; the number serves
    // only for the range test, and 3 or 1.5 gives the default.
    if (number && (*number == 0 || *number == 1 || *number == 2)) return value;
    return com::Variant(defaultText);
  }
  if (command == "?HOUSEHOLDNAME?") {
    const std::string text = ContactText(source, com::ToUpper(parts[3]));
    // Part 5 is put after the name found, so "Lee" and "Household" give "Lee Household". Without a
    // name the result is Empty, and part 5 does not appear alone.
    return IsBlank(com::Variant(text)) ? com::Variant() : com::Variant(text + " " + part(5));
  }
  if (command.rfind("HOUSEHOLD_", 0) == 0) {
    static const std::array<const char*, 4> household = {"HOUSEHOLD_SALUTATION_FORMAL", "HOUSEHOLD_SALUTATION_INFORMAL",
                                                         "HOUSEHOLD_ADDRESSEE_FORMAL", "HOUSEHOLD_ADDRESSEE_INFORMAL"};
    for (std::size_t i = 0; i < household.size(); ++i) {
      if (command != household[i]) continue;
      // A filled source field wins. Only when the column is ignored or blank is the text composed
      // from the looked-up names of donor and spouse.
      if (com::ToUpper(parts[3]) != kIgnore) {
        const com::Variant value = Field(source, sParam3);
        if (!IsBlank(value)) return value;
      }
      auto name = com::MakeObject<cParseName>();
      auto from = [&](const char* table, const char* field) { return Text(LookupHandler(source, table, field, "")); };
      // Donor and spouse come from two tables with the same field names, so only the table name
      // tells the two people apart.
      name->First = from("donor_ext_inds", "fName");
      name->Middle = from("donor_ext_inds", "mName");
      name->Last = from("donor_ext_inds", "lName");
      name->Prefix = from("donor_ext_inds", "title");
      name->Suffix = from("donor_ext_inds", "suffix");
      name->First2 = from("donor_ext_inds_spouse", "fName");
      name->Middle2 = from("donor_ext_inds_spouse", "mName");
      name->Last2 = from("donor_ext_inds_spouse", "lName");
      name->Prefix2 = from("donor_ext_inds_spouse", "title");
      name->Suffix2 = from("donor_ext_inds_spouse", "suffix");
      return com::Variant(GetHouseholdInfo(*name, static_cast<std::int16_t>(i + 1)));
    }
  }
  // Any other word: the parts from 3 on, composed. The first contribution is the value itself
  // (a field's number or date stays one); later ones are appended as text.
  com::Variant result;
  // While the result is still empty the value replaces it and keeps its type: the number 5 alone
  // stays a number, and with "x" after it becomes the text "5 x".
  auto contribute = [&](const com::Variant& value) {
    if (IsEmptyResult(result)) result = value;
    else Append(result, Text(value));
  };
  // Part 4 takes part as well, since here it is no command but a field, a fixed text or the word
  // after COMMAND.
  for (std::size_t i = 3; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (const auto fixed = StaticText(p)) {
      contribute(com::Variant(*fixed));
    } else if (p == "COMMAND") {
      // A COMMAND the text cuts short fails the value.
      if (com::ToUpper(part(i + 1)) == "STATIC") {
        contribute(com::Variant(part(i + 2)));
        // Steps over STATIC and its text, which would otherwise be read as field names.
        i += 2;
      }
    } else if (HasParse(p)) {
      contribute(com::Variant(ParseSpecification(source, p)));
    } else if (p != kIgnore) {
      const com::Variant value = Field(source, p);
      if (!value.IsNull()) contribute(value);
    }
  }
  return result;
}

// Extends the result in place by the word in part 8, whose arguments follow in parts 9 and 10,
// four places after those of Command. Unlike there, the word is compared as written, so lower case
// does not match.
void cFieldHandler::SecondStage(const std::vector<std::string>& parts, const com::Variant& source,
                                const std::string& sParam3, com::Variant& result) {
  const std::string& word = parts[8];
  auto part = [&](std::size_t i) -> const std::string& {
    if (i >= parts.size()) com::Raise(9, "BVHandler", "Subscript out of range");
    return parts[i];
  };
  if (word == "PARSE") {
    Append(result, ParseNamePart(Field(source, sParam3).ToString(), part(10), part(9)));
  } else if (word == "FORMAT") {
    Append(result, Text(FormatValue(Field(source, sParam3), part(9))));
  } else if (word == "LEFT" || word == "RIGHT" || word == "MID") {
  } else if (word == "GENDER") {
    // Gender replaces the first stage's result; the other words add to it.
    result = com::Variant(
        GenderOf(HasParse(sParam3) ? com::Variant(ParseSpecification(source, sParam3)) : Field(source, sParam3)));
  } else if (parts[7] == "COMMAND") {
    // After COMMAND in part 7 only STATIC adds text; another word leaves the result alone.
    if (word == "STATIC") Append(result, part(9));
  } else if (const auto fixed = StaticText(word)) {
    // Append would put a blank in front of the fixed text here.
    if (result.IsString() && result.RawString().empty()) result = com::Variant(*fixed);
    else Append(result, *fixed);
  } else if (sParam3 != kIgnore) {
    const com::Variant value = Field(source, sParam3);
    if (!value.IsNull()) Append(result, Text(value));
  }
}

// ---- funds, accounts, classes ----

cFieldHandler::Funds& cFieldHandler::FundsOf(const com::Variant& context) {
  const std::string& dsn = State().destinationDsn;
  // The cache holds for one destination only. Ids differ between databases, so a changed dsn
  // forces a new load.
  if (funds_.loaded && funds_.dsn == dsn) return funds_;
  funds_ = Funds{};  // another destination's funds and ids are not this one's
  DestinationConnection cn(context, dsn);
  // Funds sharing a name come back as one row with the lowest id, so a name leads to the same fund
  // on each load.
  auto rs = cn.Query("SELECT MIN([id]) As id,[value] FROM donor_funds WHERE [id] <> 1000 GROUP BY [value]");
  for (; !rs->EOF_(); rs->MoveNext()) {
    auto fields = rs->GetFields();
    const com::Variant name = fields->Item(com::Variant("value"))->Value();
    if (name.IsNull()) continue;
    auto fund = com::MakeObject<cAttrib>();
    fund->AttribId = fields->Item(com::Variant("id"))->Value().ToInt32();
    fund->AttribName = name.ToDisplayString();
    fund->SavedToDb = true;
    // The first row read keeps the key. The entry is stored as a plain dispatch pointer, which
    // HandleFund casts back to cAttrib.
    if (!funds_.byName->Exists("FK=" + fund->AttribName))
      funds_.byName->Add(com::Variant(static_cast<com::IDispatch*>(fund.get())), "FK=" + fund->AttribName);
  }
  rs->Close();
  // Set only after the whole table has been read: if the query or a conversion throws, `loaded`
  // stays false and the next call starts afresh instead of using half a list.
  funds_.dsn = dsn;
  funds_.loaded = true;
  return funds_;
}

// Returns the id of the fund with this name and creates the fund when the cache does not know it.
// A blank name gives the default and creates nothing.
com::Variant cFieldHandler::HandleFund(const com::Variant& fundValue, const com::Variant& defaultValue,
                                       const com::Variant& context) {
  Funds& funds = FundsOf(context);
  if (IsBlank(fundValue)) return defaultValue;
  const std::string name = Text(fundValue);
  // Keys carry the prefix "FK=", as in FundsOf: the fund "Roof" is found under "FK=Roof".
  if (const com::Variant* found = funds.byName->Find("FK=" + name))
    return com::Variant(dynamic_cast<cAttrib*>(found->ToDispatch().get())->AttribId);
  // The fund and its accounts (fund 1's) in one transaction: a fund is never left without them.
  DestinationConnection cn(context, funds.dsn);
  std::int32_t id = 0;
  cn->BeginTrans();
  try {
    const com::Variant last = cn.Scalar("SELECT MAX([order]) FROM donor_funds");
    // The largest order as a 16-bit number: an empty table (Null) or an order past 32767 fails the
    // value, and the next order must fit as well.
    if (last.IsNull() || last.IsEmpty()) com::RaiseInvalidUseOfNull();
    const std::int16_t order = last.ToInt16();
    // The cast-free sum below would fit 32 bits, but the order has to stay a 16-bit number: after
    // 32766 comes 32767, and after that nothing.
    if (order == INT16_MAX) com::RaiseOverflow();
    cn.Run("INSERT INTO donor_funds ([value], [order], [default], [visible], [FKClass]) VALUES (" + SqlText(name) + ", " +
           SqlNumber(std::int32_t{order} + 1) + ", " + SqlBool(cn, false) + ", " + SqlBool(cn, true) + ", 0)");
    // Must stay directly behind the fund's insert and on the same connection: @@IDENTITY gives the
    // last identity value created there, and the insert of the accounts could replace it.
    id = cn.Scalar("SELECT @@IDENTITY").ToInt32();
    cn.Run("INSERT INTO donor_funds_accounts (FKFund, DonationType, FKDebitAccount, FKCreditAccount, [Order]) SELECT " +
           SqlNumber(id) + ", DonationType, FKDebitAccount, FKCreditAccount, [Order] FROM donor_funds_accounts WHERE "
           "FKFund = 1 ORDER BY [Order]");
    cn->CommitTrans();
  } catch (...) {
    // A rollback that fails as well is swallowed, so that the caller sees the error that caused
    // it.
    try {
      cn->RollbackTrans();
    } catch (const com::ComError&) {
    }
    throw;
  }
  // The cache learns of the fund only after the commit; a rolled back insert must not leave an id
  // that no row has.
  auto fund = com::MakeObject<cAttrib>();
  fund->AttribId = id;
  fund->AttribName = name;
  fund->SavedToDb = true;
  funds.byName->Add(com::Variant(static_cast<com::IDispatch*>(fund.get())), "FK=" + name);
  return com::Variant(id);
}

// The account and class lookups read the database on every call: only the fund names are kept.
com::Variant cFieldHandler::HandleAccount(const com::Variant& fundId, const com::Variant& accountType,
                                          const com::Variant& donationType, const std::string& defaultValue,
                                          const com::Variant& context) {
  DestinationConnection cn(context, State().destinationDsn);
  // The default stands when the fund has no account row for the donation type, or when the account
  // type is neither credit nor debit.
  com::Variant result(NumberOr(defaultValue, 0));
  // A subtype without a row has the donation type 1; one whose type is Null has none to look up.
  std::int32_t type = 1;
  auto rs = cn.Query("SELECT [type] FROM donor_list_gifts_payment_subtype WHERE id = " + SqlNumber(donationType.ToInt32()));
  if (!rs->EOF_()) type = rs->GetFields()->Item(com::Variant(std::int32_t{0}))->Value().ToInt32();
  // The same variable takes the second query, so the first recordset is closed before it is
  // replaced.
  rs->Close();
  rs = cn.Query("SELECT FKCreditAccount, FKDebitAccount FROM donor_funds_accounts WHERE FKFund = " +
                SqlNumber(fundId.ToInt32()) + " AND DonationType = " + SqlNumber(type));
  if (!rs->EOF_()) {
    auto fields = rs->GetFields();
    const std::string which = com::ToUpper(Text(accountType));
    // The indexes follow the SELECT list: 0 is the credit account and 1 the debit account.
    // Reordering the columns would swap them.
    if (which == "CREDIT") result = com::Variant(fields->Item(com::Variant(std::int32_t{0}))->Value().ToInt32());
    else if (which == "DEBIT") result = com::Variant(fields->Item(com::Variant(std::int32_t{1}))->Value().ToInt32());
  }
  rs->Close();
  return result;
}

com::Variant cFieldHandler::HandleClass(const com::Variant& fundId, const std::string& defaultValue,
                                        const com::Variant& context) {
  DestinationConnection cn(context, State().destinationDsn);
  com::Variant result(NumberOr(defaultValue, 0));
  auto rs = cn.Query("SELECT FKClass FROM donor_funds WHERE id = " + SqlNumber(fundId.ToInt32()));
  if (!rs->EOF_()) {
    const com::Variant fkClass = rs->GetFields()->Item(com::Variant(std::int32_t{0}))->Value();
    // A fund without a class, like a fund without a row, keeps the default.
    if (!fkClass.IsNull()) result = com::Variant(fkClass.ToInt32());
  }
  rs->Close();
  return result;
}

// ---- memberships ----

com::Variant cFieldHandler::GetMembershipExpiry(const com::Variant& context, const com::Variant& levelId,
                                             const com::Variant& start) {
  // Reads the level's length and returns the last day it covers. The duration code gives the unit:
  // 1 days, 2 weeks, 3 months, 4 years.
  DestinationConnection cn(context, State().destinationDsn);
  auto rs = cn.Query("SELECT units, duration FROM donor_list_membership_levels WHERE id = " + SqlNumber(levelId.ToInt32()));
  std::int32_t units = 0, duration = 0;
  if (!rs->EOF_()) {
    auto fields = rs->GetFields();
    units = fields->Item(com::Variant(std::int32_t{0}))->Value().ToInt32();
    duration = fields->Item(com::Variant(std::int32_t{1}))->Value().ToInt32();
  }
  rs->Close();
  // Code 5 gives an empty text and needs no start date, so it is answered before the date is read.
  if (duration == 5) return com::Variant(std::string());
  // A level without a row ends here too, since its duration is still 0.
  if (duration < 1 || duration > 4) return {};
  const auto date = ReadDate(start);
  if (!date) com::Raise(13, std::string(ErrorSource()), "Type mismatch");
  // The length runs over calendar days; the start's time of day stays with the end.
  const com::DateParts startParts = com::PartsFromDate(date->days);
  // Day and time are handled apart because an OLE date before 30 December 1899 counts its time
  // fraction away from zero, so plain addition could shift the time.
  com::DateParts midnight = startParts;
  midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
  double day = 0;
  if (!com::DateFromParts(midnight, day)) com::Raise(5, std::string(ErrorSource()), "Date out of range");
  double end = 0;
  // Multiplied in 64 bits so that the product cannot wrap before it is tested. Weeks must still
  // fit 32 bits: 306783379 units make 2147483653 days and raise Overflow.
  const std::int64_t weeks = static_cast<std::int64_t>(units) * 7;
  const std::int64_t years = static_cast<std::int64_t>(units) * 12;
  if (duration == 2 && (weeks > INT32_MAX || weeks < INT32_MIN)) com::Raise(6, std::string(ErrorSource()), "Overflow");
  switch (duration) {
    case 1: end = day + units; break;
    case 2: end = day + static_cast<double>(weeks); break;
    case 3: end = AddMonths(day, units); break;
    default: end = AddMonths(day, years); break;
  }
  // A length that ends beyond the calendar (1 January 100 to 31 December 9999) is no date.
  if (end < -657434 || end > 2958465) com::Raise(5, std::string(ErrorSource()), "Date out of range");
  // The start day counts as the first day, so the end lies one day earlier: 15 March 2024 plus one
  // year reaches 15 March 2025 and expires on 14 March 2025.
  com::DateParts last = com::PartsFromDate(end - 1);
  last.hour = startParts.hour, last.minute = startParts.minute, last.second = startParts.second,
  last.millisecond = startParts.millisecond;
  double expiry = 0;
  if (!com::DateFromParts(last, expiry)) com::Raise(5, std::string(ErrorSource()), "Date out of range");
  return com::Variant(com::Date{expiry});
}

const com::DispatchTable& cFieldHandler::Table() const {
  using C = cFieldHandler;
  // The fund, account and class names lead to the methods ending in Member, so a late-bound call
  // does not enter the functions above directly.
  static const auto table = com::DispatchTable::Build<C>("cFieldHandler")
                                .Method("DoAction", &C::DoAction)
                                .Method("GetValue", &C::GetValue)
                                .Method("Init", &C::Init)
                                .Method("GetHouseholdInfo", &C::GetHouseholdInfoMember)
                                .Method("HandleFund", &C::HandleFundMember)
                                .Method("HandleAccount", &C::HandleAccountMember)
                                .Method("HandleClass", &C::HandleClassMember)
                                .Done();
  return table;
}

}  // namespace bvhandler
