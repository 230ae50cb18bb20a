// How the gift wizard reaches the host, late-bound: the shell and its open dialog, the dialog
// clipboard, the module context that opens dialogs, and the donors and donations modules. A
// clipboard key never written reads as Empty, and Empty counts as 0, "" and False.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace donations::wizard {

com::Variant Shell();
com::Variant Dialog();
com::Variant Clipboard();
com::Variant Clip(std::string_view key);
// A plain value is stored by assignment, an object (or Nothing) by reference.
void SetClip(std::string_view key, const com::Variant& value);
void GoNext(const std::string& page);
// The module context's LoadDialog from the module's own pages; width and height 0 let the host
// choose its default size.
void LoadDialog(const std::string& page, const std::string& title, std::int32_t width, std::int32_t height);
// The current page's query-string value of `name`, Empty when the page has none.
com::Variant QueryValue(const std::string& name);

// Before the wizard shows a page that works on payments, the objects it works on: pages cannot
// put an object on the clipboard by reference, so a new gift's page gets a new schedule
// ("allPayments") with its first payment ("nextPayment"), a new pledge's first page a new
// schedule, and the first payment page of a chosen pledge that pledge's schedule and its next
// expected payment. Values already there are kept.
void PreparePayments(const std::string& page);

// App.Modules.Donor.Dialogs, App.Modules.Donor.DonorManage, App.Modules.Donation.Donations.
com::Variant DonorDialogs();
com::Variant DonorManage();
com::Variant Donations();

// The value as a 32-bit whole number; Empty, Null and "" are 0.
std::int32_t Long(const com::Variant& v);
// The value as text; Empty and Null are "".
std::string Text(const com::Variant& v);
// The value as a Boolean; Empty, Null, "" and what does not convert are False.
bool Flag(const com::Variant& v);
// Whether `v` equals True: a Boolean True, the number -1 or the text "True" in any case.
bool IsTrue(const com::Variant& v);
// Whether `v` equals False as the dialog's return value is compared: Empty, False, 0, "False".
bool EqualsFalse(const com::Variant& v);
std::string Lower(std::string text);
// Nothing given: Empty, Missing, Null or "".
bool Absent(const com::Variant& v);

}  // namespace donations::wizard
