// The gift wizard's calls into the host (see WizardHost.h).
#include "WizardHost.h"

#include <algorithm>
#include <cctype>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "procedures/accessors.h"

namespace donations::wizard {

// These helpers walk the host's object tree by name on each call, starting again from the
// application object, so nothing is cached and a caller gets the dialog and clipboard that are
// current at that moment. Clip and SetClip carry the wizard's state from page to page. The
// converters at the end read those loosely typed values, looking through references first and
// giving blanks a fixed meaning, so page code can compare them plainly.
com::Variant Shell() { return com::Get(host::App(), "Shell"); }
com::Variant Dialog() { return com::Get(Shell(), "Dialog"); }
com::Variant Clipboard() { return com::Get(Dialog(), "ClipBoard"); }

com::Variant Clip(std::string_view key) { return com::Get(Clipboard(), "Value", std::string(key)).Deref(); }

void SetClip(std::string_view key, const com::Variant& value) {
  const com::Variant& v = value.Deref();
  // Nothing counts as an object too, so letting go of the donor lock by storing Nothing takes this
  // path.
  if (v.IsObject()) com::PutRef(Clipboard(), "Value", std::string(key), v);
  else com::Put(Clipboard(), "Value", std::string(key), v);
}

void GoNext(const std::string& page) { com::Call(Dialog(), "GoNext", page); }

void LoadDialog(const std::string& page, const std::string& title, std::int32_t width, std::int32_t height) {
  com::ComPtr<com::IDispatch> context = benivo::modQuorvane::GetModuleContext();
  if (!context) com::Raise(1717, "DonationWizard", "The donations module has no module context to open a dialog in.");
  constexpr std::int32_t kUiModule = 1;
  // Only a pair of zeros leaves the size out; 550 by 0 would be passed on as it stands.
  if (width == 0 && height == 0) com::Call(context, "LoadDialog", kUiModule, page, title);
  else com::Call(context, "LoadDialog", kUiModule, page, title, width, height);
}

com::Variant QueryValue(const std::string& name) {
  com::Variant qs = com::Get(Shell(), "QueryString");
  if (!qs.IsObject() || qs.IsNothing()) return {};
  com::Variant item = com::Get(qs, "Item", name).Deref();
  // The program's query string answers a list of the name's values, empty when it has none.
  if (item.IsObject()) {
    if (item.IsNothing()) return {};
    // An empty list has no first item to fetch, so it answers Empty before the read below. An
    // object without a Count goes straight to that read.
    if (com::HasMember(item, "Count") && com::Get(item, "Count").ToInt32() == 0) return {};
    item = com::Get(item, "Item", std::int32_t{1}).Deref();
  }
  if (item.IsNull() || (item.IsString() && item.RawString().empty())) return {};
  return item;
}

com::Variant DonorDialogs() { return com::Get(host::Module("Donor"), "Dialogs"); }
com::Variant DonorManage() { return com::Get(host::Module("Donor"), "DonorManage"); }
com::Variant Donations() { return com::Get(host::Module("Donation"), "Donations"); }

std::string Lower(std::string text) {
  // The character is taken as unsigned because tolower is undefined for negative values, which
  // accented letters can have.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool Absent(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  return d.IsEmpty() || d.IsMissing() || d.IsNull() || (d.IsString() && d.RawString().empty());
}

// Unlike Flag, a failed conversion is not caught here and reaches the caller.
std::int32_t Long(const com::Variant& v) { return Absent(v) ? 0 : v.Deref().ToInt32(); }

std::string Text(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  return d.IsEmpty() || d.IsNull() || d.IsMissing() ? std::string() : d.ToString();
}

bool Flag(const com::Variant& v) {
  if (Absent(v)) return false;
  try {
    return v.Deref().ToBool();
  } catch (const com::ComError&) {
    return false;
  }
}

bool IsTrue(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsBool()) return d.RawBool();
  if (d.IsString()) return Lower(d.RawString()) == "true";
  // Automation stores True as -1, so the number 1 does not equal True here, though Flag may accept
  // it.
  if (d.IsNumber()) return d.ToDouble() == -1.0;
  return false;
}

bool EqualsFalse(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  // A page that closes without setting a return value therefore counts as cancelled in
  // OnDialogClose.
  if (d.IsEmpty()) return true;
  if (d.IsNull() || d.IsMissing() || d.IsObject()) return false;
  if (d.IsString()) {
    const std::string t = Lower(d.RawString());
    return t.empty() || t == "false" || t == "0";
  }
  try {
    return com::VarCompare(d, com::Variant(false)) == com::VARCMP_EQ;
  } catch (const com::ComError&) {
    return false;  // text that is no Boolean is not False
  }
}

}  // namespace donations::wizard
