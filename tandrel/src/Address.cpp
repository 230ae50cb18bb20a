/*
 * Holds one postal address, checks its field lengths and turns it to and from qbXML. Edits pass
 * through `Set`, which checks the session's version and marks the address Dirty, while `FromDom`
 * fills the fields directly and leaves it Clean. `Validate` relies on that state: it passes a
 * Clean address unchecked and otherwise collects its findings in the address's own error list. The
 * free functions at the end gather address parts by name into an `AddressLines` array and apply
 * them to an `Address` in the same order.
 */
#include "tandrel/Address.h"

#include <sstream>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr std::int32_t kEmployee = 26;

// A field's length as the package counts it: in UTF-16 characters.
std::size_t Characters(const std::string& text) { return com::Utf16Length(text); }

}  // namespace

// Made on first use. `Validate` calls this before anything else, so code running after it may use
// `errors_` directly.
com::ComPtr<qcErrors> Address::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// The note is not looked at: an address holding only a note counts as empty.
bool Address::IsEmpty() const {
  return line1_.empty() && line2_.empty() && line3_.empty() && line4_.empty() && line5_.empty() && city_.empty() &&
         state_text_.empty() && postalCode_.empty() && country_.empty();
}

// Versions are in ten-thousandths, so 20000 is 2.0. Code that must work on older sessions tests
// `VersionAtLeast` first or reads the field itself, as `CopyAddress` and `XMLInsert` do.
std::string Address::Line4() const {
  RequireVersion(20000);
  return line4_;
}
std::string Address::Line5() const {
  RequireVersion(60000);
  return line5_;
}
std::string Address::Note() const {
  RequireVersion(60000);
  return note_;
}

// The version check comes first, so a refused edit changes neither field nor state. A New address
// stays New, and any other turns Dirty even when the value is the same. A minimum of 0 means no
// check.
void Address::Set(std::string& field, const std::string& value, std::int64_t minimumVersion) {
  if (minimumVersion > 0) RequireVersion(minimumVersion);
  if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
  field = value;
}

// Old errors are cleared even when a Clean address is then passed without a check.
bool Address::Validate() {
  Errors()->Clear();
  if (state_ == qoObjectStateClean) return true;
  std::string* lines[] = {&line1_, &line2_, &line3_, &line4_};
  for (int i = 0; i < 4; ++i) {
    std::string& line = *lines[i];
    // One leading line feed is removed from the stored line before it is measured, so a line feed
    // followed by 41 characters passes, and 42 characters without one fail.
    if (!line.empty() && line.front() == '\n') line.erase(0, 1);
    if (Characters(line) > 41)
      errors_->Add(kErrAddressLength, "Line" + std::to_string(i + 1), "Address lines cannot exceed 41 characters.");
  }
  struct Limit {
    const std::string& text;
    std::size_t longest;
    const char* field;
    const char* message;
  };
  const Limit limits[] = {
      {city_, 31, "City", "Address city cannot exceed 31 characters."},
      {state_text_, 21, "State", "Address state cannot exceed 21 characters."},
      {postalCode_, 13, "Postal Code", "Address postal code cannot exceed 13 characters."},
      {country_, 31, "Country", "Address country cannot exceed 31 characters."},
  };
  // The limits are inclusive: a city of 31 characters passes, one of 32 adds an error. Every field
  // is tested, so one call can report several.
  for (const auto& l : limits)
    if (Characters(l.text) > l.longest) errors_->Add(kErrAddressLength, l.field, l.message);
  return errors_->Count() == 0;
}

// Copies each error into `target` with the label in front of its description: "Billing" gives
// "Billing Address city cannot exceed 31 characters." `target` is not cleared, so several
// addresses can report into one list.
bool Address::ValidateInto(const std::string& label, qcErrors& target) {
  const bool valid = Validate();
  for (std::int32_t i = 1; i <= errors_->Count(); ++i) {
    auto e = errors_->Item(com::Variant(i));
    target.Add(e->Number(), e->Field(), label + " " + e->Description());
  }
  return valid;
}

void Address::Fill(const com::Variant* seven) {
  const auto text = [](const com::Variant& v) { return v.IsMissing() ? std::string() : v.ToString(); };
  SetLine1(text(seven[0]));
  SetLine2(text(seven[1]));
  SetLine3(text(seven[2]));
  SetCity(text(seven[3]));
  SetState(text(seven[4]));
  SetPostalCode(text(seven[5]));
  SetCountry(text(seven[6]));
}

void Address::CopyAddress(Address& to) const {
  to.SetLine1(line1_);
  to.SetLine2(line2_);
  to.SetLine3(line3_);
  // The fields newer than the session are skipped, so the target keeps its own values there.
  if (VersionAtLeast(20000)) to.SetLine4(line4_);
  if (VersionAtLeast(60000)) {
    to.SetLine5(line5_);
    to.SetNote(note_);
  }
  to.SetCity(city_);
  to.SetState(state_text_);
  to.SetPostalCode(postalCode_);
  to.SetCountry(country_);
}

// The late-bound form: an object that is no `Address`, or a null one, raises a type mismatch
// before any field is copied.
void Address::CopyAddressMember(com::Variant& to) const {
  auto* target = dynamic_cast<Address*>(to.ToDispatch().get());
  if (!target) com::RaiseTypeMismatch("Tandrel50.Address");
  CopyAddress(*target);
}

// Fields are written without `Set`, so no version is checked. A field whose element is absent
// keeps its former value.
void Address::FromDom(const xml::Node& node) {
  for (auto c = node.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string* field = nullptr;
    if (name == "Addr1") field = &line1_;
    else if (name == "Addr2") field = &line2_;
    else if (name == "Addr3") field = &line3_;
    else if (name == "Addr4") field = &line4_;
    else if (name == "Addr5") field = &line5_;
    else if (name == "City") field = &city_;
    else if (name == "State" || name == "Province" || name == "County") field = &state_text_;
    else if (name == "PostalCode") field = &postalCode_;
    else if (name == "Country") field = &country_;
    else if (name == "Note") field = &note_;
    // An unknown element is only traced; reading goes on.
    if (field) *field = c->text();
    else TraceUnknownField("Address", "Unknown Field: " + name);
  }
  state_ = qoObjectStateClean;
}

// The elements go out in the fixed order qbXML expects, so keep the sequence of the calls.
void Address::XMLInsert(xmlBldr& builder, bool includeLine5) const {
  // The tags made once: every address of every request writes them.
  static const ElementName kAddr1("Addr1"), kAddr2("Addr2"), kAddr3("Addr3"), kAddr4("Addr4"), kAddr5("Addr5"),
      kCity("City"), kCounty("County"), kState("State"), kProvince("Province"), kPostalCode("PostalCode"),
      kCountry("Country");
  const auto& session = tandrel::State().session;
  const bool employee = ownerType_ == kEmployee;
  builder.CreateElement(kAddr1, line1_);
  builder.CreateElement(kAddr2, line2_);
  if (!employee) {
    builder.CreateElement(kAddr3, line3_);
    if (session.versionNumber >= 20000) builder.CreateElement(kAddr4, line4_);
    if (includeLine5 && session.versionNumber >= 60000) builder.CreateElement(kAddr5, line5_);
  }
  builder.CreateElement(kCity, city_);
  // One stored text goes out under the region name of the edition. UK and Australia are tested
  // first, so they get County whatever `isUSProduct` says.
  const ElementName& region = (session.isUK || session.isAustralian) ? kCounty : session.isUSProduct ? kState : kProvince;
  builder.CreateElement(region, state_text_);
  builder.CreateElement(kPostalCode, postalCode_);
  if (!employee) builder.CreateElement(kCountry, country_);
}

const com::DispatchTable& Address::Table() const {
  using A = Address;
  static const auto table = com::DispatchTable::Build<A>("Address")
                                .Get("ObjectState", &A::ObjectState)
                                .Get("Errors", &A::Errors)
                                .Property("UserData", &A::UserData, &A::SetUserData)
                                .Method("IsEmpty", &A::IsEmpty)
                                .Property("Line1", &A::Line1, &A::SetLine1)
                                .Property("Line2", &A::Line2, &A::SetLine2)
                                .Property("Line3", &A::Line3, &A::SetLine3)
                                .Property("Line4", &A::Line4, &A::SetLine4)
                                .Property("Line5", &A::Line5, &A::SetLine5)
                                .Property("Note", &A::Note, &A::SetNote)
                                .Property("City", &A::City, &A::SetCity)
                                .Property("State", &A::State, &A::SetState)
                                .Property("PostalCode", &A::PostalCode, &A::SetPostalCode)
                                .Property("Country", &A::Country, &A::SetCountry)
                                .Method("Validate", &A::Validate)
                                .Method("CopyAddress", &A::CopyAddressMember)
                                .Done();
  return table;
}

bool AnyLineGiven(const AddressLines& lines) {
  for (const auto& line : lines)
    if (!line.empty()) return true;
  return false;
}

// The indexes follow `kParts` in `TakeAddressPart`: 3 is the city, 6 the country. Change both
// together.
void FillAddress(Address& a, const AddressLines& v) {
  a.SetLine1(v[0]);
  a.SetLine2(v[1]);
  a.SetLine3(v[2]);
  a.SetCity(v[3]);
  a.SetState(v[4]);
  a.SetPostalCode(v[5]);
  a.SetCountry(v[6]);
}

// With the prefix "Ship", the name "ShipCity" matches `kParts[3]` and fills `lines[3]`. False
// means the name is no address part and `lines` is unchanged.
bool TakeAddressPart(const std::string& name, const std::string& prefix, const std::string& text, AddressLines& lines) {
  static const char* const kParts[] = {"1", "2", "3", "City", "State", "Postal", "Country"};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (name != prefix + kParts[k]) continue;
    lines[k] = text;
    return true;
  }
  return false;
}

// Splits at any run of white space; a null or blank text gives an empty list.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> out;
  std::istringstream in(text ? text : "");
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace tandrel
