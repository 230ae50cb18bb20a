// Member tables and behaviour of the bridge tests' host objects (host_objects.h).
#include "host_objects.h"

#include "com/error.h"
#include "com/safearray.h"

namespace gtk::testing {

using com::Variant;

// Built on the first call and kept for the process, so every Donors shares one table and the
// returned reference stays valid. The other three classes follow the same pattern.
const com::DispatchTable& Donors::Table() const {
  static const auto table = com::DispatchTable::Build<Donors>("Donors")
      .Get("Name", &Donors::Name)
      .Method("Foo", &Donors::Foo)
      .Done();
  return table;
}

const com::DispatchTable& Modules::Table() const {
  static const auto table = com::DispatchTable::Build<Modules>("Modules")
      .Get("Donors", &Modules::GetDonors)
      .Done();
  return table;
}

const com::DispatchTable& External::Table() const {
  static const auto table = com::DispatchTable::Build<External>("External")
      .Get("Shell", &External::GetShell)
      .Get("Modules", &External::GetModules)
      .Done();
  return table;
}

const com::DispatchTable& Shell::Table() const {
  // Held has three routes under one name: a read calls Held, a plain assignment LetHeld, which
  // keeps the text "let" in place of an object, and an assignment by reference SetHeld, which
  // keeps the object itself.
  static const auto table = com::DispatchTable::Build<Shell>("Shell")
      .Property("X", &Shell::X, &Shell::SetX)
      .Property("Item", &Shell::Item, &Shell::SetItem)
      .Get("Donor", &Shell::Donor)
      .Get("Held", &Shell::Held)
      .Put("Held", &Shell::LetHeld)
      .PutRef("Held", &Shell::SetHeld)
      .Method("Value", &Shell::Value)
      .Method("Echo", &Shell::Echo)
      .Method("Fill", &Shell::Fill)
      .Method("Keep", &Shell::Keep)
      .Method("Kept", &Shell::Kept)
      .Method("Fail", &Shell::Fail)
      .Method("Stop", &Shell::Stop)
      .Method("Ask", &Shell::Ask)
      .Method("Navigate", &Shell::Navigate)
      .Done();
  return table;
}

// Each kind gives a variant of a different type, the casts fixing the width. An unknown kind
// raises error 5, so a misspelt one in a page cannot pass as an empty value.
Variant Shell::Value(const std::string& kind) {
  if (kind == "empty") return Variant();
  if (kind == "null") return Variant::Null();
  if (kind == "bool") return Variant(true);
  if (kind == "i2") return Variant(static_cast<std::int16_t>(-7));
  if (kind == "i4") return Variant(static_cast<std::int32_t>(123456));
  // 2 to the power 40, 1099511627776, does not fit in 32 bits, so a narrowing conversion shows.
  if (kind == "i8") return Variant(static_cast<long long>(1) << 40);
  if (kind == "ui1") return Variant(static_cast<std::uint8_t>(200));
  if (kind == "r4") return Variant(0.5f);
  if (kind == "r8") return Variant(3.25);
  // Currency counts ten-thousandths: 123456 is 12.3456.
  if (kind == "cy") return Variant::FromCurrencyScaled(123456);
  // The fraction is the time of day: 0.5625 * 24 = 13.5 hours.
  if (kind == "date") return Variant::FromDate(45351.5625);  // 2024-02-29 13:30
  if (kind == "string") return Variant("Grüße ✓");
  if (kind == "array")
    return Variant(com::SafeArray::FromVector({Variant(1), Variant("a"), Variant(true)}));
  // A new object on each call, counted in Donors::live until its last reference goes.
  if (kind == "object") return Variant(com::ComPtr<Donors>(com::MakeObject<Donors>()));
  if (kind == "nothing") return Variant::Nothing();
  com::Raise(5, "Shell", "Unknown kind: " + kind);
}

void Shell::Fail(const std::string& text) { com::Raise(1000, "Shell", text); }

void Shell::Navigate(const std::string& url) {
  // Recorded before the check, so a refused address is in navigations too.
  navigations.push_back(url);
  if (url.find("denied") != std::string::npos)
    com::Raise(1000, "Shell", "You are not authorized to view this page.");
}

// Same number and source as Fail uses, so only the text tells the two apart.
void Shell::Stop() { com::Raise(1000, "Shell", "__quorvane_stop"); }

}  // namespace gtk::testing
