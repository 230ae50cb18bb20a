// ContactManage's writers for single records: insert (answering the new row id), update by id,
// delete with the links that point at the row, and clearing a donor's first link to a record.
// They check no right: the donor save that calls them has checked its own. A failing statement
// raises (after rolling back what the member began), so the donor save that calls them never
// stores 0 or a half-done change as if it had worked.
#include "ContactHost.h"
#include "com/error.h"
#include "com/late.h"
#include "contact/ContactManage.h"

#include <functional>
#include <vector>

namespace donors::contact {

using com::Variant;

namespace {

bool Given(const Variant& v) { return v.IsObject() && !v.IsNothing(); }

// The record of class T behind a variant, or a type mismatch.
template <class T>
T& As(const Variant& v) {
  auto* r = dynamic_cast<T*>(v.RawDispatch());
  if (!r) com::RaiseTypeMismatch();
  return *r;
}

// The literals of an address row, in the order of kAddressColumns. The insert writes the donor
// as a key (0 becomes NULL), the update as a number (0 stays 0).
std::vector<std::string> AddressLiterals(const Address& a, bool forInsert) {
  return {forInsert ? Key(Variant(a.donorId)) : Num(Variant(a.donorId)),
          Text(Variant(a.displayName)), Text(Variant(a.street1)), Text(Variant(a.street2)), Text(Variant(a.city)),
          Num(Variant(a.state)), Text(Variant(a.zip)), Text(Variant(a.deliveryPoint)), Num(Variant(a.country)),
          Bool(Variant(a.seasonal)), Num(Variant(a.begMonth)), Num(Variant(a.begDay)), Num(Variant(a.endMonth)),
          Num(Variant(a.endDay)), Num(Variant(a.phone)), Num(Variant(a.fax)), Num(Variant(a.latitude)),
          Num(Variant(a.longitude)), Num(Variant(a.order))};
}

constexpr const char* kAddressColumns[] = {"FKdonorId", "name",     "address1",  "address2",      "city",
                                           "FKstate",   "zip",      "deliverypoint", "FKcountry", "seasonal",
                                           "begMonth",  "begDay",   "endMonth",  "endDay",        "phoneNumber",
                                           "faxNumber", "latitude", "longitude", "[order]"};

std::string AddressValues(const Address& a) {
  std::string out;
  for (const auto& literal : AddressLiterals(a, true)) out += (out.empty() ? "" : ", ") + literal;
  return out;
}

std::string AddressAssignments(const Address& a) {
  const auto literals = AddressLiterals(a, false);
  std::string out;
  for (std::size_t i = 0; i < literals.size(); ++i)
    out += (i ? ", " : "") + std::string(kAddressColumns[i]) + "= " + literals[i];
  return out;
}

template <class T>
std::string ValueRecordLiterals(const T& r, const std::string& value) {
  return Num(Variant(r.donorId)) + ", " + Text(Variant(r.displayName)) + ", " + Text(Variant(value)) + ", " +
         Num(Variant(r.order));
}

// The write of an insert: the statement and the new key on the document's one connection.
// `sql` builds the statement, so a record of the wrong class is reported like any failure.
std::int32_t InsertRow(const char* member, const std::function<std::string()>& sql) {
  try {
    Transaction t;
    Execute(sql());
    const std::int32_t id = NewIdentity();
    t.Commit();
    return id;
  } catch (const com::ComError& e) {
    RaiseFrom(member, e);
  }
}

bool UpdateRow(const char* member, const std::function<std::string()>& sql) {
  try {
    Execute(sql());
    return true;
  } catch (const com::ComError& e) {
    RaiseFrom(member, e);
  }
}

}  // namespace

std::int32_t ContactManage::InsertAddress(const Variant& oAddress) {
  if (!Given(oAddress)) return 0;
  return InsertRow("InsertAddress", [&] {
    return "INSERT INTO donor_contactInfo_addresses (FKdonorId, name, address1, address2, city, FKstate, zip, "
           "deliverypoint, FKcountry, seasonal, begMonth, begDay, endMonth, endDay, phoneNumber, faxNumber, "
           "latitude, longitude,[order]) VALUES (" +
           AddressValues(As<Address>(oAddress)) + ")";
  });
}

std::int32_t ContactManage::InsertPhone(const Variant& oPhone) {
  if (!Given(oPhone)) return 0;
  return InsertRow("InsertPhone", [&] {
    const PhoneNumber& p = As<PhoneNumber>(oPhone);
    return "INSERT INTO donor_contactInfo_Phones (FKdonorId, [name], [value], [order] ) VALUES (" +
           ValueRecordLiterals(p, p.number) + ")";
  });
}

std::int32_t ContactManage::InsertEmail(const Variant& oEmail) {
  if (!Given(oEmail)) return 0;
  return InsertRow("InsertEmail", [&] {
    const EmailAddress& e = As<EmailAddress>(oEmail);
    return "INSERT INTO donor_contactInfo_Emails (FKdonorId, [name], [value], [order] ) VALUES (" +
           ValueRecordLiterals(e, e.address) + ")";
  });
}

bool ContactManage::UpdateAddress(const Variant& oAddress) {
  if (!Given(oAddress)) return false;
  return UpdateRow("UpdateAddress", [&] {
    const Address& a = As<Address>(oAddress);
    return "UPDATE donor_ContactInfo_addresses SET " + AddressAssignments(a) +
           " WHERE donor_ContactInfo_addresses.id = " + Id(a.id);
  });
}

namespace {
template <class T>
std::string ValueRecordUpdate(const char* table, const T& r, const std::string& value) {
  return std::string("UPDATE donor_ContactInfo_") + table + " SET FKdonorId= " + Num(Variant(r.donorId)) +
         ", [name]= " + Text(Variant(r.displayName)) + ", [value]= " + Text(Variant(value)) +
         ", [order]= " + Num(Variant(r.order)) + " WHERE donor_ContactInfo_" + table + ".id = " + Id(r.id);
}
}  // namespace

bool ContactManage::UpdatePhone(const Variant& oPhone) {
  if (!Given(oPhone)) return false;
  return UpdateRow("UpdatePhone", [&] {
    const PhoneNumber& p = As<PhoneNumber>(oPhone);
    return ValueRecordUpdate("phones", p, p.number);
  });
}

bool ContactManage::UpdateEmail(const Variant& oEmail) {
  if (!Given(oEmail)) return false;
  return UpdateRow("UpdateEmail", [&] {
    const EmailAddress& e = As<EmailAddress>(oEmail);
    return ValueRecordUpdate("emails", e, e.address);
  });
}

namespace {

enum Kind { kAddress = 0, kPhone = 1, kEmail = 2 };
struct KindText {
  const char* table;
  std::vector<const char*> links;
};
const KindText kKinds[] = {
    {"addresses", {"FKprimary", "FKmailing", "FKaddress2", "FKaddress3"}},
    {"phones", {"FKphone", "FKphone2", "FKphone3"}},
    {"emails", {"FKemail", "FKemail2", "FKemail3"}},
};

}  // namespace

bool ContactManage::DeleteItem(const Variant& item, const Variant& donor, const Variant& updateDonor, int kind,
                               const char* member) {
  // Nothing to delete: no statement runs, and the answer is true.
  if (!Given(item)) return true;
  const KindText& k = kKinds[kind];
  try {
    auto& record = As<ContactRecord>(item);
    const bool refresh = !updateDonor.IsMissing() && !updateDonor.IsEmpty() && updateDonor.ToBool();
    const std::string id = Id(record.id);
    InTransaction([&] {
      const std::string table = std::string("donor_ContactInfo_") + k.table;
      Execute("DELETE FROM " + table + "  WHERE " + table + ".id = " + id);
      if (kind == kPhone) {
        Execute("UPDATE donor_ContactInfo_addresses SET phoneNumber = 0 WHERE phoneNumber = " + id);
        Execute("UPDATE donor_ContactInfo_addresses SET faxNumber = 0 WHERE faxNumber = " + id);
      }
      if (refresh) {
        for (const char* link : k.links)
          Execute(std::string("UPDATE donor_donors SET ") + link + " = 0 WHERE donor_donors." + link + " = " +
                  Num(Variant(record.id)));
        if (!Given(donor)) com::RaiseObjectRequired();
        Variant donorRef = donor.Deref();
        com::Call(ServicesMember("ContactManage"), "UpdateDonorContactInformation", com::Get(donorRef, "id"),
                  com::Ref(donorRef), true, true, true);
      }
    });
    // Marked new only once the row is gone: a delete rolled back leaves a record that is stored.
    record.isNew = true;
    return true;
  } catch (const com::ComError& e) {
    RaiseFrom(member, e);
  }
}

Variant ContactManage::DeletePhone(const Variant& vPhone, const Variant& Donor, const Variant& UpdateDonor) {
  return Variant(DeleteItem(vPhone, Donor, UpdateDonor, kPhone, "DeletePhone"));
}
Variant ContactManage::DeleteAddress(const Variant& vAddress, const Variant& Donor, const Variant& UpdateDonor) {
  return Variant(DeleteItem(vAddress, Donor, UpdateDonor, kAddress, "DeleteAddress"));
}
Variant ContactManage::DeleteEmail(const Variant& vEmail, const Variant& Donor, const Variant& UpdateDonor) {
  return Variant(DeleteItem(vEmail, Donor, UpdateDonor, kEmail, "DeleteEmail"));
}

Variant ContactManage::RemoveAddressAsPrimary(std::int32_t AddressId) {
  Execute("UPDATE donor_donors SET FKPrimary = 0 WHERE FKPrimary = " + Num(Variant(AddressId)));
  return Variant(true);
}
Variant ContactManage::RemoveEmailAsPrimary(std::int32_t EmailId) {
  Execute("UPDATE donor_donors SET FKEmail = 0 WHERE FKEmail = " + Num(Variant(EmailId)));
  return Variant(true);
}
Variant ContactManage::RemovePhoneAsPrimary(std::int32_t PhoneId) {
  Execute("UPDATE donor_donors SET FKPhone = 0 WHERE FKPhone = " + Num(Variant(PhoneId)));
  return Variant(true);
}

}  // namespace donors::contact
