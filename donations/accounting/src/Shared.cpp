/*
 * Gives the accounting export one way to read automation values and to reach its host. The
 * conversions turn missing, empty and null values into plain text or a fallback, so callers need
 * not test for them first. Settings go through the host's document, while dialogs and history go
 * through its shell. DoEvents and AddAction swallow a ComError, but the setting and shell
 * accessors let it out to their caller.
 */
#include "Shared.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/strings.h"

namespace donations::accounting::shared {

std::string Text(const com::Variant& v) {
  if (v.IsMissing() || v.IsEmpty() || v.IsNull() || v.IsError()) return {};
  return v.ToString();
}

bool IsBlankValue(const com::Variant& v) { return Text(v).empty(); }

// Blank text gives the fallback, but unknown text such as "on" gives false even when the fallback
// is true.
bool Flag(const com::Variant& v, bool fallback) {
  if (v.IsMissing() || v.IsEmpty() || v.IsNull()) return fallback;
  if (v.IsString()) {
    const std::string t = Lower(Trim(v.ToString()));
    if (t.empty()) return fallback;
    if (t == "true" || t == "-1" || t == "1" || t == "yes") return true;
    return false;
  }
  return v.ToBool();
}

// Text that is not a number, or a value out of range, gives the fallback instead of an error.
std::int32_t Int(const com::Variant& v, std::int32_t fallback) {
  if (IsBlankValue(v)) return fallback;
  try {
    return v.ToInt32();
  } catch (const com::ComError&) {
    return fallback;
  }
}

std::string Lower(std::string s) { return com::ToLower(s); }

std::string Trim(std::string s) {
  // The unsigned parameter matters: isspace is undefined for the negative values a plain char can
  // take above 0x7F.
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return s.substr(i);
}

std::string FirstChars(const std::string& s, std::size_t n) {
  std::size_t chars = 0, i = 0;
  while (i < s.size() && chars < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length of the sequence. For "aé" and n = 2, i goes from 1 to 3, as
    // 0xC3 >> 5 is 6.
    i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    ++chars;
  }
  // A sequence cut off at the end can carry i past the text, hence the min.
  return s.substr(0, std::min(i, s.size()));
}

com::Variant Setting(std::string_view key) { return com::Get(host::Document(), "Setting", std::string(key)); }

void SetSetting(std::string_view key, const com::Variant& value) {
  com::Put(host::Document(), "Setting", std::string(key), value);
}

com::Variant Shell() { return com::Get(host::App(), "Shell"); }

void DoEvents() {
  try {
    com::Call(Shell(), "DoEvents");
  } catch (const com::ComError&) {
    // A shell without a message loop (a test's) has nothing to let through.
  }
}

com::Variant Dialog() { return com::Get(Shell(), "Dialog"); }

void AddAction(const std::string& data, const std::string& description) {
  try {
    com::Call(com::Get(com::Get(com::Get(Shell(), "History"), "CurrentTask"), "Actions"), "Add", data, description);
  } catch (const com::ComError&) {
    // No current task (a post started outside the navigation): the history keeps nothing.
  }
}

std::string NowText() { return com::Variant(com::Date{com::Now()}).ToString(); }

void ReportUnexpected(std::string_view member, const com::ComError& e) {
  host::ErrorUnexpected("QBManage:" + std::string(member) + ":" + e.description());
}

std::map<std::int32_t, std::string> NamesById(const com::Variant& records) {
  std::map<std::int32_t, std::string> names;
  if (!records.IsObject() || records.IsNothing()) return names;
  const std::int32_t n = com::Get(records, "Count").ToInt32();
  // Automation collections count from 1. Of two records with the same id, the later name stays.
  for (std::int32_t i = 1; i <= n; ++i) {
    const com::Variant r = com::Call(records, "Item", i);
    names[Int(com::Get(r, "id"))] = Text(com::Get(r, "Name"));
  }
  return names;
}

std::map<std::int32_t, std::string> PaymentTypeTexts() {
  std::map<std::int32_t, std::string> texts;
  ado::RowReader rows(host::Query("SELECT id, value FROM donor_list_gifts_payment_subtype"));
  for (; !rows.AtEnd(); rows.MoveNext()) texts[Int(rows.Value(0))] = Text(rows.Value(1));
  rows.Close();
  return texts;
}

com::Variant DonorManage() { return com::Get(host::Module("Donor"), "DonorManage"); }

std::string AccountTypeOf(const std::vector<std::string>& rows, const com::Variant& code) {
  // A number matches a row's code by value ("03" is 3), a text only the same text.
  const bool asText = code.IsString();
  const double wanted = asText ? 0.0 : code.ToDouble();
  for (const auto& row : rows) {
    const auto joint = row.find("~~");
    if (joint == std::string::npos) continue;
    const std::string_view value(row.data(), joint);
    double number = 0;
    // The conditional binds last, so the number test applies only when the code is not text. Row
    // "03~~Bank" gives "Bank" for the number 3 but nothing for the text "3".
    if (asText ? value == code.RawString() : com::ParseNumber(value, number) && number == wanted)
      return row.substr(joint + 2);
  }
  // Rows without a match give "", so only an empty definition is an error.
  if (rows.empty()) com::Raise(9, "QBManage", "The account-type definition file has no rows.");
  return {};
}

std::string AccountTypeOf(const std::vector<std::string>& rows, std::int32_t code) {
  return AccountTypeOf(rows, com::Variant(code));
}

}  // namespace donations::accounting::shared
