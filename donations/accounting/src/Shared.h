// What the accounting export's files share: the host's shell, dialog, settings and history as
// the export uses them, and the small conversions of automation values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/variant.h"
#include "ledger/Host.h"

namespace donations::accounting::shared {

inline constexpr const char* kRight = "settings/accounting";

// Text of a value; Empty, Null and Missing read as "".
std::string Text(const com::Variant& v);
// Empty, Null, Missing or "" text.
bool IsBlankValue(const com::Variant& v);
bool Flag(const com::Variant& v, bool fallback);
std::int32_t Int(const com::Variant& v, std::int32_t fallback = 0);
std::string Lower(std::string s);
std::string Trim(std::string s);
// The first `n` characters of a text, UTF-8 sequences kept whole.
std::string FirstChars(const std::string& s, std::size_t n);

com::Variant Setting(std::string_view key);
void SetSetting(std::string_view key, const com::Variant& value);

com::Variant Shell();
void DoEvents();
// App.Shell.Dialog; Nothing when no dialog is open.
com::Variant Dialog();
void AddAction(const std::string& data, const std::string& description);
// The current date and time as the user reads it.
std::string NowText();

// "QBManage:<member>:<description>" in the unexpected-error box with 1717.
void ReportUnexpected(std::string_view member, const com::ComError& e);

// The `Name` of each record of a collection (funds, classes), by its `id`.
std::map<std::int32_t, std::string> NamesById(const com::Variant& records);
// The payment types' texts by id.
std::map<std::int32_t, std::string> PaymentTypeTexts();

// The donors module's manager (App.Modules.Donor.DonorManage).
com::Variant DonorManage();

// The module's account type of a package account type, from "value~~type" rows of the
// account-type definition file (the first row whose code equals `code`); no rows at all raise 9.
std::string AccountTypeOf(const std::vector<std::string>& rows, const com::Variant& code);
std::string AccountTypeOf(const std::vector<std::string>& rows, std::int32_t code);

}  // namespace donations::accounting::shared
