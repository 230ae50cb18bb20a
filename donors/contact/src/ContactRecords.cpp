// The contact records: fields, summaries, validation and copying (see ContactRecords.h).
#include "contact/ContactRecords.h"


#include "ContactHost.h"
#include "com/error.h"
#include "com/strings.h"
#include "procedures/code_lists.h"

namespace donors::contact {

using com::Variant;

// Holds the behaviour of the address, e-mail and phone records: their late-bound tables, HTML
// summaries, checks before saving and field copying. The three share the properties of
// ContactRecord, whose table each one inherits before adding its own. Summaries pass stored text
// through one escaping helper before adding markup. CopyFrom takes its master as a variant, checks
// its class first and then assigns through the setters; the merge copy calls it by name on a new
// record and sets id and order itself afterwards.
std::string HtmlEscape(const std::string& text) {
  // Apostrophes come through unchanged, so markup built around this text has to delimit its
  // attributes with double quotes, as the mailto link does.
  return com::EscapeMarkup(text, {.apostrophe = com::MarkupEscape::Apostrophe::Kept});
}

// Tries the weak reference first. Once that parent has been destroyed the lock fails and the
// answer is parentOther_, which SetParent left as Nothing, so a caller gets Nothing and not a
// dangling pointer.
Variant ContactRecord::GetParent() const {
  if (auto p = parentWeak_.Lock()) return Variant(static_cast<com::IDispatch*>(p.get()));
  return parentOther_;
}

// Keeps the parent in one of two places: weakly when it is one of our own com::Object instances,
// so that a record does not keep its parent alive, otherwise as an ordinary variant.
void ContactRecord::SetParent(const Variant& v) {
  // Both places are cleared before either is filled; a weak parent left from an earlier call would
  // otherwise win over the new value in GetParent.
  parentWeak_ = {};
  parentOther_ = Variant::Nothing();
  if (auto* object = dynamic_cast<com::Object*>(v.RawDispatch()))
    parentWeak_ = com::WeakRef<com::Object>(object);
  else
    parentOther_ = v.Deref();
}

const com::DispatchTable& ContactRecord::Common() {
  using R = ContactRecord;
  // Parent is registered for plain assignment and for assignment by reference, and both end in
  // SetParent.
  static const auto t = com::DispatchTable::Build<R>("ContactRecord")
                            .Property("ReadOnly", &R::GetReadOnly, &R::SetReadOnly)
                            .Property("Parent", &R::GetParent, &R::SetParent)
                            .PutRef("Parent", &R::SetParent)
                            .Property("Deleted", &R::GetDeleted, &R::SetDeleted)
                            .Property("IsNew", &R::GetIsNew, &R::SetIsNew)
                            .Property("IsDirty", &R::GetIsDirty, &R::SetIsDirty)
                            .Property("id", &R::GetId, &R::SetId)
                            .Property("DonorId", &R::GetDonorId, &R::SetDonorId)
                            .Property("DisplayName", &R::GetDisplayName, &R::SetDisplayName)
                            .Done();
  return t;
}

// ---- Address ----

const com::DispatchTable& Address::Table() const {
  using A = Address;
  // Inherit brings in the shared properties, such as id and DisplayName. HtmlSummary and
  // ObjectType are registered with Get and have no setter. The barcode and merge code read Zip,
  // DeliveryPoint and the season fields by these strings.
  static const auto t = com::DispatchTable::Build<A>("Address")
                            .Inherit(ContactRecord::Common())
                            .Property("Street1", &A::GetStreet1, &A::SetStreet1)
                            .Property("Street2", &A::GetStreet2, &A::SetStreet2)
                            .Property("City", &A::GetCity, &A::SetCity)
                            .Property("State", &A::GetState, &A::SetState)
                            .Property("Zip", &A::GetZip, &A::SetZip)
                            .Property("DeliveryPoint", &A::GetDeliveryPoint, &A::SetDeliveryPoint)
                            .Property("Country", &A::GetCountry, &A::SetCountry)
                            .Property("Seasonal", &A::GetSeasonal, &A::SetSeasonal)
                            .Property("BegMonth", &A::GetBegMonth, &A::SetBegMonth)
                            .Property("BegDay", &A::GetBegDay, &A::SetBegDay)
                            .Property("EndMonth", &A::GetEndMonth, &A::SetEndMonth)
                            .Property("EndDay", &A::GetEndDay, &A::SetEndDay)
                            .Property("Phone", &A::GetPhone, &A::SetPhone)
                            .Property("fax", &A::GetFax, &A::SetFax)
                            .Property("Longitude", &A::GetLongitude, &A::SetLongitude)
                            .Property("Latitude", &A::GetLatitude, &A::SetLatitude)
                            .Property("Order", &A::GetOrder, &A::SetOrder)
                            .Property("Sort", &A::GetSort, &A::SetSort)
                            .Get("HtmlSummary", &A::HtmlSummary)
                            .Get("ObjectType", &A::ObjectType)
                            .Method("Validate", &A::Validate)
                            .Method("CopyFrom", &A::CopyFrom)
                            .Done();
  return t;
}

// Puts the streets on their own lines, then city, state, ZIP and country on one. With street1 "12
// Elm St", no street2, city "Reno" and a state id above 1, the result starts "12 Elm St<br>Reno, "
// and goes on with the state's text.
std::string Address::HtmlSummary() const {
  std::string streets = HtmlEscape(street1);
  if (!street2.empty()) streets += "<br>" + HtmlEscape(street2);
  std::string first;
  // A second line always makes the street text non-blank: it starts with "<br>".
  if (street1.find_first_not_of(' ') != std::string::npos || !street2.empty()) first = streets + "<br>";
  // The threshold is 1: the state list keeps id 1 for "no state".
  const std::string separator = (state > 1 && !city.empty()) ? ", " : "";
  // State and country are stored as code ids; their display text comes from the code lists and is
  // escaped like typed text.
  const std::string stateText = HtmlEscape(benivo::modModule::GetCodeValue(Variant("state"), Variant(state)).ToDisplayString());
  std::string countryText = HtmlEscape(benivo::modModule::GetCodeValue(Variant("country"), Variant(country)).ToDisplayString());
  std::string spaced;
  // Done after escaping, because the ampersand of an entity put in earlier would itself be
  // escaped. "New Zealand" becomes "New&nbsp;Zealand" and does not break across lines.
  for (char c : countryText) spaced += (c == ' ') ? std::string("&nbsp;") : std::string(1, c);
  return first + HtmlEscape(city) + separator + stateText + " " + HtmlEscape(zip) + " " + spaced;
}

// Tests the display name alone: blank streets, city or ZIP pass, and so does a name made of
// spaces. The user is told here, so a caller need only act on the false.
bool Address::Validate() const {
  if (displayName.empty()) {
    ReportUser("All addresses must specify a display name.", 0);
    return false;
  }
  return true;
}

namespace {

// The master of a copy: a record of class T, else a type mismatch before anything is copied.
template <class T>
const T& MasterOf(const Variant& master) {
  // The cast yields null for an object of another class, so a phone passed to an address's
  // CopyFrom raises here while the target is still untouched. The reference returned points into
  // the caller's object and is not a copy.
  const auto* m = dynamic_cast<const T*>(master.RawDispatch());
  if (!m) com::RaiseTypeMismatch();
  return *m;
}

}  // namespace

// The id, donor, order, phone and fax are not taken over, so the target keeps its own. Phone and
// fax hold ids of phone rows (DeletePhone zeroes them by id), not numbers.
void Address::CopyFrom(const Variant& master) {
  const Address& m = MasterOf<Address>(master);
  SetDisplayName(Variant(m.displayName));
  SetStreet1(Variant(m.street1));
  SetStreet2(Variant(m.street2));
  SetCity(Variant(m.city));
  SetState(Variant(m.state));
  SetZip(Variant(m.zip));
  SetCountry(Variant(m.country));
  SetDeliveryPoint(Variant(m.deliveryPoint));
  // The season flag and its four bounds belong together. The merge copy checks them after this
  // call and clears all five when the season does not fit the survivor's addresses.
  SetSeasonal(Variant(m.seasonal));
  SetBegMonth(Variant(m.begMonth));
  SetBegDay(Variant(m.begDay));
  SetEndMonth(Variant(m.endMonth));
  SetEndDay(Variant(m.endDay));
  SetLongitude(Variant(m.longitude));
  SetLatitude(Variant(m.latitude));
}

// ---- EmailAddress ----

const com::DispatchTable& EmailAddress::Table() const {
  using E = EmailAddress;
  // No Validate is registered for e-mails, unlike addresses and phones, so late-bound code cannot
  // call it on every kind of record.
  static const auto t = com::DispatchTable::Build<E>("EmailAddress")
                            .Inherit(ContactRecord::Common())
                            .Property("Address", &E::GetAddress, &E::SetAddress)
                            .Property("Order", &E::GetOrder, &E::SetOrder)
                            .Property("Sort", &E::GetSort, &E::SetSort)
                            .Get("ObjectType", &E::ObjectType)
                            .Get("HtmlSummary", &E::HtmlSummary)
                            .Method("CopyFrom", &E::CopyFrom)
                            .Done();
  return t;
}

// The escaped address serves as both link target and visible text; an empty address still yields a
// link, with nothing in it.
std::string EmailAddress::HtmlSummary() const {
  const std::string a = HtmlEscape(address);
  return "<a href=\"mailto:" + a + "\" class=\"link-action\">" + a + "</a>";
}

// Copies just the address and its name; id, donor and order stay the target's own.
void EmailAddress::CopyFrom(const Variant& master) {
  const EmailAddress& m = MasterOf<EmailAddress>(master);
  SetAddress(Variant(m.address));
  SetDisplayName(Variant(m.displayName));
}

// ---- PhoneNumber ----

const com::DispatchTable& PhoneNumber::Table() const {
  using P = PhoneNumber;
  static const auto t = com::DispatchTable::Build<P>("PhoneNumber")
                            .Inherit(ContactRecord::Common())
                            .Property("Number", &P::GetNumber, &P::SetNumber)
                            .Property("Order", &P::GetOrder, &P::SetOrder)
                            .Property("Sort", &P::GetSort, &P::SetSort)
                            .Get("HtmlSummary", &P::HtmlSummary)
                            .Get("ObjectType", &P::ObjectType)
                            .Method("Validate", &P::Validate)
                            .Method("CopyFrom", &P::CopyFrom)
                            .Done();
  return t;
}

std::string PhoneNumber::HtmlSummary() const { return HtmlEscape(number); }

// The name is tested first because the second message quotes it. With name "Home" and an empty
// number the user reads "The 'Home' phone number must not be blank."
bool PhoneNumber::Validate() const {
  if (displayName.empty()) {
    ReportUser("All phone numbers must specify a display name.", 0);
    return false;
  }
  if (number.empty()) {
    ReportUser("The '" + displayName + "' phone number must not be blank.", 0);
    return false;
  }
  // Nothing else is tested here: the phone dialog's page checks what a number may hold
  // (contact-rules.js), and blanks alone are a number given.
  return true;
}

// Takes over name and number without running Validate, so an empty number is copied as it stands.
void PhoneNumber::CopyFrom(const Variant& master) {
  const PhoneNumber& m = MasterOf<PhoneNumber>(master);
  SetDisplayName(Variant(m.displayName));
  SetNumber(Variant(m.number));
}

}  // namespace donors::contact
