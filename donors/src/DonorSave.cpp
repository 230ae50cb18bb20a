// Saving a donor: UpdateDonor, the one entry, with the insert of a new row and the edit of a
// stored one, the contact-item passes that save phones, e-mail addresses and addresses and
// point the donor's link columns at their real keys, and the history of each change.
//
// A save runs as one document transaction: the row, the picture, relationships, groups,
// contact items, links, mailing address, history and the contact-information and aggregate
// refresh are all written or none is. Only after the commit does the record learn the outcome:
// new items take their database keys and lose IsNew/IsDirty, the collections forget their
// deleted items and the donor is clean, so saving the same object again writes nothing twice.
// A failure rolls back the database and puts the record and its items back as they were.
// An edit first checks that the stored row has not been changed by someone else since this
// record read it (its dateLastAction, to the millisecond), and refuses instead of overwriting that change.
// An edit holds the donor's record lock for its transaction, as every whole-record change of a
// donor does: while another user's delete, merge or gift save holds it, the save is refused
// with the lock message naming that user, and nothing is written.
#include <cmath>
#include <functional>

#include "FieldSizes.h"
#include "Host.h"
#include "Writes.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "donors/Donor.h"
#include "donors/DonorFields.h"
#include "donors/DonorManage.h"
#include "procedures/donor_names.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/row_stamp.h"
#include "procedures/text.h"

namespace donors {

using namespace writes;
using benivo::rowstamp::NextStamp;
using benivo::rowstamp::StampLiteral;
using benivo::rowstamp::StampMilliseconds;

namespace {

enum Kind : std::int32_t { kNumber = benivo::icNUMBER, kText = benivo::icSTRING, kYesNo = benivo::icBOOLEAN, kDate = benivo::icDATE };

struct Column {
  std::string column, member;
  std::int32_t kind;
};

void AddRange(std::vector<Column>& out, const char* columnPrefix, const char* memberPrefix, int from, int to,
              std::int32_t kind) {
  for (int i = from; i <= to; ++i)
    out.push_back({columnPrefix + std::to_string(i), memberPrefix + std::to_string(i), kind});
}

// The friendly display the histories and matching lists show: first and last names, the company
// or the display, by profile.
std::string FriendlyDisplayOf(const Donor& donor) {
  auto text = [&](const char* member) { return benivo::TrimBlanks(donor.Field(*DonorFieldIndex(member)).ToDisplayString()); };
  const com::Variant profile = donor.Field(*DonorFieldIndex("Profile"));
  return names::JoinedName(profile.IsNull() || profile.IsEmpty() ? -1 : profile.ToInt32(),
                           donor.Field(*DonorFieldIndex("Display")).ToDisplayString(), text("CompanyName"),
                           text("FName"), text("LName"), " ");
}

// The member's literal; the three sound-alike keys and the friendly display are the record's own.
std::string ValueOf(const Donor& donor, const Column& c) {
  if (c.member == "#FriendlyDisplay") return Lit(com::Variant(FriendlyDisplayOf(donor)), kText);
  if (c.member == "#FNameSoundex") return Lit(com::Variant(donor.FNameSoundex()), kText);
  if (c.member == "#LNameSoundex") return Lit(com::Variant(donor.LNameSoundex()), kText);
  if (c.member == "#CompanyNameSoundex") return Lit(com::Variant(donor.CompanyNameSoundex()), kText);
  auto index = DonorFieldIndex(c.member);
  if (!index) com::Raise(kCode, "DonorManage", "The donor has no member " + c.member);
  return Lit(donor.Field(*index), c.kind);
}

// Columns 1 to 143 of a new row, in the write format's order.
const std::vector<Column>& InsertColumns() {
  static const std::vector<Column> columns = [] {
    std::vector<Column> c = {
        {"entitytype", "EntityType", kNumber}, {"profile", "Profile", kNumber}, {"display", "Display", kText},
        {"description", "Description", kText}, {"salutationFormal", "SalutationFormal", kText},
        {"salutationInformal", "SalutationInformal", kText}, {"addresseeFormal", "AddresseeFormal", kText},
        {"addresseeInformal", "AddresseeInformal", kText}, {"FKprimary", "FKprimary", kNumber},
        {"FKaddress2", "FKaddress2", kNumber}, {"FKaddress3", "FKaddress3", kNumber}, {"FKmailing", "FKmailing", kNumber},
        {"FKphone", "FKphone", kNumber}, {"FKphone2", "FKphone2", kNumber}, {"FKphone3", "FKphone3", kNumber},
        {"FKemail", "FKemail", kNumber}, {"FKemail2", "FKemail2", kNumber}, {"FKemail3", "FKemail3", kNumber},
        {"bestTimeToContact", "BestTimeToContact", kText}, {"bestWayToContact", "BestWayToContact", kText},
        {"doNotCall", "DoNotCall", kNumber}, {"doNotMail", "DoNotMail", kNumber}, {"doNotEmail", "DoNotEmail", kNumber},
        {"doNotSolicit", "DoNotSolicit", kNumber}, {"FKsource", "FKsource", kNumber}, {"FKstatus", "FKstatus", kNumber},
        {"FKdonortype", "FKdonortype", kNumber}, {"assignedTo", "AssignedTo", kNumber},
        {"companyname", "CompanyName", kText}, {"fName", "FName", kText}, {"mName", "MName", kText},
        {"lName", "LName", kText}, {"title", "Title", kText}, {"suffix", "Suffix", kText},
        {"nickname", "Nickname", kText}, {"pictureext", "PictureExtension", kText}, {"gender", "Gender", kText},
        {"maritalStatus", "MaritalStatus", kText}, {"jobTitle", "JobTitle", kText}, {"department", "Department", kText},
        {"profession", "Profession", kText}, {"managerName", "ManagerName", kText},
        {"assistantName", "AssistantName", kText}, {"url", "Url", kText}, {"matchdescription", "MatchDescription", kText},
        {"acceptsmatch", "AcceptsMatch", kYesNo}, {"receiptGifts", "ReceiptGifts", kYesNo},
        {"FKdefaultReceiptGroup", "FKdefaultReceiptGroup", kNumber}, {"FKcontactType", "FKcontactType", kNumber},
        {"membersince", "MemberSince", kDate}, {"renewaldate", "RenewalDate", kDate},
        {"anonymous", "Anonymous", kYesNo}, {"soundex_fname", "#FNameSoundex", kText},
        {"soundex_lname", "#LNameSoundex", kText}, {"soundex_companyname", "#CompanyNameSoundex", kText},
        {"friendlyDisplay", "#FriendlyDisplay", kText}};
    AddRange(c, "custom", "Custom", 1, 25, kText);
    AddRange(c, "custom", "Custom", 50, 59, kDate);
    AddRange(c, "FKcustom", "FKCustom", 100, 119, kNumber);
    AddRange(c, "custom", "Custom", 150, 159, kNumber);
    AddRange(c, "custom", "Custom", 200, 209, kNumber);
    std::vector<Column> tail = {
        {"emailserviceid", "EmailServiceId", kText}, {"emailserviceemail", "EmailServiceEmail", kText},
        {"emailservicestatus", "EmailServiceStatus", kText},
        {"emailservicedatelastupdate", "EmailServiceDateLastUpdate", kDate}, {"facebook", "Facebook", kText},
        {"twitter", "Twitter", kText}, {"linkedin", "LinkedIn", kText}, {"grantFunder", "GrantFunder", kYesNo},
        {"FKGrantFunderType", "FKGrantFunderType", kNumber}, {"FKGrantManager", "FKGrantManager", kNumber},
        {"FKGrantWriter", "FKGrantWriter", kNumber}, {"FKGrantRating", "FKGrantRating", kNumber}};
    c.insert(c.end(), tail.begin(), tail.end());
    return c;
  }();
  return columns;
}

const std::vector<Column>& AuditInsertColumns() {
  static const std::vector<Column> c = {{"createdBy", "CreatedBy", kNumber},
                                        {"dateEntered", "DateEntered", kDate},
                                        {"dateLastAction", "DateLastAction", kDate},
                                        {"lastActionBy", "LastActionBy", kNumber},
                                        {"lastAction", "LastAction", kText}};
  return c;
}

// Statement A of an edit (main columns), its audit tail, B (custom fields) and C (second and
// third contacts, e-mail service, social profiles, grant funder).
const std::vector<Column>& EditColumnsA() {
  static const std::vector<Column> columns = [] {
    std::vector<Column> c = {{"profile", "Profile", kNumber}, {"entityType", "EntityType", kNumber}};
    for (const char* m : {"Display", "Description", "SalutationFormal", "SalutationInformal", "AddresseeFormal",
                          "AddresseeInformal"})
      c.push_back({std::string(1, static_cast<char>(std::tolower(m[0]))) + (m + 1), m, kText});
    c.push_back({"FKPrimary", "FKprimary", kNumber});
    c.push_back({"FKMailing", "FKmailing", kNumber});
    c.push_back({"FKPhone", "FKphone", kNumber});
    c.push_back({"FKEmail", "FKemail", kNumber});
    const std::pair<const char*, const char*> texts[] = {
        {"address", "Address"}, {"citystate", "CityState"}, {"addressName", "AddressName"}, {"address1", "Address1"},
        {"address2", "Address2"}, {"city", "City"}, {"state", "State"}, {"zip", "Zip"}, {"dpbc", "Dpbc"},
        {"country", "Country"}, {"emailName", "EmailName"}, {"email", "Email"}, {"CompanyName", "CompanyName"},
        {"fName", "FName"}, {"mName", "MName"}, {"lName", "LName"}, {"title", "Title"}, {"suffix", "Suffix"},
        {"nickname", "Nickname"}, {"pictureext", "PictureExtension"}, {"gender", "Gender"},
        {"maritalStatus", "MaritalStatus"}, {"jobTitle", "JobTitle"}, {"department", "Department"},
        {"profession", "Profession"}, {"managerName", "ManagerName"}, {"assistantName", "AssistantName"}};
    for (const auto& [col, m] : texts) c.push_back({col, m, kText});
    c.push_back({"soundex_fName", "#FNameSoundex", kText});
    c.push_back({"soundex_lName", "#LNameSoundex", kText});
    c.push_back({"soundex_companyName", "#CompanyNameSoundex", kText});
    c.push_back({"friendlyDisplay", "#FriendlyDisplay", kText});
    c.push_back({"FKcontactType", "FKcontactType", kNumber});
    c.push_back({"url", "Url", kText});
    c.push_back({"matchdescription", "MatchDescription", kText});
    c.push_back({"acceptsmatch", "AcceptsMatch", kYesNo});
    c.push_back({"receiptGifts", "ReceiptGifts", kYesNo});
    c.push_back({"FKdefaultReceiptGroup", "FKdefaultReceiptGroup", kNumber});
    for (const auto& [col, m] : {std::pair{"phoneName", "PhoneName"}, {"phone", "Phone"},
                                 {"bestTimeToContact", "BestTimeToContact"}, {"bestWayToContact", "BestWayToContact"}})
      c.push_back({col, m, kText});
    c.push_back({"anonymous", "Anonymous", kYesNo});
    for (const auto& [col, m] : {std::pair{"doNotCall", "DoNotCall"}, {"doNotMail", "DoNotMail"},
                                 {"doNotEmail", "DoNotEmail"}, {"doNotSolicit", "DoNotSolicit"}})
      c.push_back({col, m, kNumber});
    c.push_back({"memberSince", "MemberSince", kDate});
    c.push_back({"renewalDate", "RenewalDate", kDate});
    for (const auto& [col, m] : {std::pair{"FKsource", "FKsource"}, {"FKstatus", "FKstatus"},
                                 {"FKdonortype", "FKdonortype"}, {"assignedTo", "AssignedTo"}})
      c.push_back({col, m, kNumber});
    c.push_back({"deleted", "Deleted", kYesNo});
    return c;
  }();
  return columns;
}

const std::vector<Column>& EditAuditColumns() {
  // createdBy goes through the date kind: 0 is written as NULL, any other id as its number. The
  // stamp, dateLastAction, is written by the edit itself, to the millisecond, after dateEntered.
  static const std::vector<Column> c = {{"createdBy", "CreatedBy", kDate},
                                        {"dateEntered", "DateEntered", kDate},
                                        {"lastActionBy", "LastActionBy", kNumber},
                                        {"lastAction", "LastAction", kText}};
  return c;
}

const std::vector<Column>& EditColumnsB() {
  static const std::vector<Column> columns = [] {
    std::vector<Column> c;
    AddRange(c, "Custom", "Custom", 1, 25, kText);
    AddRange(c, "Custom", "Custom", 50, 59, kDate);
    AddRange(c, "FKCustom", "FKCustom", 100, 119, kNumber);
    AddRange(c, "Custom", "Custom", 150, 159, kNumber);
    AddRange(c, "Custom", "Custom", 200, 209, kNumber);
    return c;
  }();
  return columns;
}

const std::vector<Column>& EditColumnsC() {
  static const std::vector<Column> columns = [] {
    std::vector<Column> c = {{"FKAddress2", "FKaddress2", kNumber}, {"FKAddress3", "FKaddress3", kNumber}};
    for (const char* n : {"2", "3"}) {
      const std::string s = n;
      const std::pair<std::string, std::string> texts[] = {
          {"addresslines" + s, "AddressLines" + s}, {"citystate" + s, "CityState" + s},
          {"addressName" + s, "AddressName" + s},   {"address" + s + "line1", "Address" + s + "Line1"},
          {"address" + s + "line2", "Address" + s + "Line2"}, {"city" + s, "City" + s},
          {"state" + s, "State" + s}, {"zip" + s, "Zip" + s}, {"dpbc" + s, "Dpbc" + s}, {"country" + s, "Country" + s}};
      for (const auto& [col, m] : texts) c.push_back({col, m, kText});
    }
    c.push_back({"FKPhone2", "FKphone2", kNumber});
    c.push_back({"FKPhone3", "FKphone3", kNumber});
    for (const char* m : {"PhoneName2", "Phone2", "PhoneName3", "Phone3"})
      c.push_back({std::string(1, static_cast<char>(std::tolower(m[0]))) + (m + 1), m, kText});
    c.push_back({"FKEmail2", "FKemail2", kNumber});
    c.push_back({"FKEmail3", "FKemail3", kNumber});
    for (const char* m : {"EmailName2", "Email2", "EmailName3", "Email3"})
      c.push_back({std::string(1, static_cast<char>(std::tolower(m[0]))) + (m + 1), m, kText});
    c.push_back({"emailserviceid", "EmailServiceId", kText});
    c.push_back({"emailserviceemail", "EmailServiceEmail", kText});
    c.push_back({"emailservicestatus", "EmailServiceStatus", kText});
    c.push_back({"emailservicedatelastupdate", "EmailServiceDateLastUpdate", kDate});
    c.push_back({"facebook", "Facebook", kText});
    c.push_back({"twitter", "Twitter", kText});
    c.push_back({"linkedin", "LinkedIn", kText});
    c.push_back({"grantFunder", "GrantFunder", kYesNo});
    for (const char* m : {"FKGrantFunderType", "FKGrantManager", "FKGrantWriter", "FKGrantRating"})
      c.push_back({m, m, kNumber});
    return c;
  }();
  return columns;
}

std::string SetList(const Donor& donor, const std::vector<Column>& columns) {
  std::string out;
  for (const auto& c : columns) {
    if (!out.empty()) out += ", ";
    out += c.column + "= " + ValueOf(donor, c);
  }
  return out;
}

com::Variant Now() { return com::Variant(com::Date{benivo::clock::Now()}); }

void SetMember(Donor& donor, const char* member, const com::Variant& value) {
  donor.SetField(*DonorFieldIndex(member), value);
}
std::int32_t MemberInt(const Donor& donor, const char* member) {
  return donor.Field(*DonorFieldIndex(member)).ToInt32();
}
std::string DisplayOf(const Donor& donor) { return donor.Field(Ids().Display).ToDisplayString(); }

com::Variant DonorVariant(Donor& donor) { return com::Variant(static_cast<com::IDispatch*>(&donor)); }

bool IsSet(const com::Variant& v) { return v.IsObject() && !v.IsNothing(); }

// The three kinds of contact item and what differs between their passes.
struct ItemKind {
  const char* word;            // in the history texts
  const char* collection;      // the donor's member
  const char* links[3];        // the donor's link members, in link order
  const char* insert, *update, *remove;
  std::int32_t category;
  const char* detail;          // the member shown after " - " in the added and deleted texts
  bool repointsAddresses;
};

const ItemKind kPhones{"phone", "Phones", {"FKphone", "FKphone2", "FKphone3"}, "InsertPhone", "UpdatePhone",
                       "DeletePhone", 6, "Number", true};
const ItemKind kEmails{"email", "EmailAddresses", {"FKemail", "FKemail2", "FKemail3"}, "InsertEmail", "UpdateEmail",
                       "DeleteEmail", 5, "Address", false};
const ItemKind kAddresses{"address", "Addresses", {"FKprimary", "FKaddress2", "FKaddress3"}, "InsertAddress",
                          "UpdateAddress", "DeleteAddress", 4, nullptr, false};

}  // namespace

// What one save changes on objects other than the donor: undone when the save rolls back,
// finished when it commits.
struct DonorManage::SaveRun {
  struct Put {
    com::Variant object;
    std::string member;
    com::Variant old;
  };
  std::vector<Put> undo;                                  // address phone and fax links
  std::vector<std::pair<com::Variant, std::int32_t>> saved;  // item, its key after the save
  std::vector<com::Variant> deletedLists;                 // DeletedItems to clear
  std::int32_t links[9] = {};                             // primary, 2, 3, phone ×3, e-mail ×3
  bool linksKnown = false;
  com::Variant contacts;                                  // the contact manager of this save
  com::Variant lock;  // an edit's record lock on the donor, let go just before the commit
  bool history = true;                                    // item history entries (edits only)

  com::Variant Contacts() {
    if (!IsSet(contacts)) contacts = com::Variant(host::CreateManager(host::kContactManage));
    return contacts;
  }
  void Set(const com::Variant& object, const char* member, const com::Variant& value) {
    undo.push_back({object, member, com::Get(object, member)});
    com::Put(object, member, value);
  }
  void Undo() {
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
      try {
        com::Put(it->object, it->member, it->old);
      } catch (const com::ComError&) {
        // Putting back an item's link after a failed save: the item keeps what the save gave it.
      }
    }
  }
  void Finish(Donor& donor) {
    for (auto& [item, key] : saved) {
      com::Put(item, "id", key);
      com::Put(item, "IsNew", false);
      com::Put(item, "IsDirty", false);
    }
    for (auto& list : deletedLists)
      while (com::Get(list, "Count").ToInt32() > 0) com::Call(list, "Remove", std::int32_t{1});
    if (linksKnown) {
      static const char* kLinks[9] = {"FKprimary", "FKaddress2", "FKaddress3", "FKphone", "FKphone2",
                                      "FKphone3",  "FKemail",    "FKemail2",   "FKemail3"};
      for (int i = 0; i < 9; ++i) SetMember(donor, kLinks[i], com::Variant(links[i]));
    }
  }
};

namespace {

using SaveRun = DonorManage::SaveRun;

// One contact pass: saves the changed items of the kind, re-points the links that named an item
// by its old key, and deletes the removed items. `links` (three ids) start as the donor's.
void SaveContactItems(Donor& donor, const ItemKind& kind, std::int32_t* links, SaveRun& run) {
  for (int i = 0; i < 3; ++i) links[i] = MemberInt(donor, kind.links[i]);
  com::Variant items = com::Get(DonorVariant(donor), kind.collection);
  const std::int32_t donorId = donor.Id();
  const std::string display = DisplayOf(donor);
  com::Variant templateEntry = run.history && donor.HistoryRecord() ? donor.HistoryEntry() : com::Variant();
  auto history = [&](const char* verb, const com::Variant& item, std::int32_t itemId, bool withDetail) {
    if (!run.history || !donor.HistoryRecord()) return;
    std::string text = std::string(verb) + " " + kind.word + " " + Quoted(com::Get(item, "DisplayName").ToDisplayString());
    if (withDetail && kind.detail) text += " - " + com::Get(item, kind.detail).ToDisplayString();
    text += " for donor " + Quoted(display);
    WriteHistory(templateEntry, {2, 1, 2, 1, text}, {{donorId, 1}, {itemId, kind.category}});
  };
  com::ForEach(items, [&](const com::Variant& item) {
    const std::int32_t oldId = com::Get(item, "id").ToInt32();
    std::int32_t current = oldId;
    const bool isNew = com::Get(item, "IsNew").ToBool();
    if ((com::Get(item, "IsDirty").ToBool() || isNew) && !com::Get(item, "ReadOnly").ToBool()) {
      com::Put(item, "DonorId", donorId);
      if (isNew) {
        current = com::Call(run.Contacts(), kind.insert, item).ToInt32();
        // A contact manager that reported its failure and came back gives no key: nothing of the
        // save may keep a link to a row that was never written.
        if (current <= 0)
          com::Raise(kCode, "DonorManage", std::string("The ") + kind.word + " " +
                                               Quoted(com::Get(item, "DisplayName").ToDisplayString()) +
                                               " could not be saved.");
        history("Added", item, current, true);
      } else {
        com::Call(run.Contacts(), kind.update, item);
        history("Edited", item, current, false);
      }
      run.saved.emplace_back(item, current);
    }
    for (int i = 0; i < 3; ++i)
      if (MemberInt(donor, kind.links[i]) == oldId) links[i] = current;
    // Every phone of the pass, saved or not, reads the addresses (loading them) and sets the
    // phone and fax links that name it, which marks those addresses for the address pass.
    if (kind.repointsAddresses) {
      com::ForEach(com::Get(DonorVariant(donor), "Addresses"), [&](const com::Variant& address) {
        if (com::Get(address, "Phone").ToInt32() == oldId) run.Set(address, "Phone", com::Variant(current));
        if (com::Get(address, "fax").ToInt32() == oldId) run.Set(address, "fax", com::Variant(current));
      });
    }
  });
  com::Variant deleted = com::Get(items, "DeletedItems");
  com::ForEach(deleted, [&](const com::Variant& item) {
    if (com::Get(item, "IsNew").ToBool()) return;  // never stored
    const std::int32_t id = com::Get(item, "id").ToInt32();
    com::Call(run.Contacts(), kind.remove, item, com::Missing(), false);
    history("Deleted", item, id, true);
  });
  run.deletedLists.push_back(deleted);
}

void SaveLinksAndContacts(Donor& donor, SaveRun& run, bool always);

}  // namespace

bool DonorManage::InsertDonor(Donor& donor, bool updateLastAction, SaveRun& run) {
  if (!Allowed("donors/edit")) {
    MsgBox("Based on your current security settings, you are not authorized to add a donor.  Contact your database "
           "administrator",
           "Not Authorized To Add Donor");
    return false;
  }
  const std::int32_t user = CurrentUserId();
  SetMember(donor, "DateEntered", Now());
  SetMember(donor, "DateLastAction", Now());
  SetMember(donor, "CreatedBy", com::Variant(user));
  SetMember(donor, "LastActionBy", com::Variant(user));
  SetMember(donor, "LastAction", com::Variant("Created"));
  donor.SetEmailServiceDateLastUpdate(Now());

  std::string names, values;
  auto append = [&](const Column& c) {
    const bool first = names.empty();
    names += (first ? "" : ", ") + c.column;
    DonorManage::AppendListItem(values, ValueOf(donor, c), !first);
  };
  for (const auto& c : InsertColumns()) append(c);
  if (updateLastAction)
    for (const auto& c : AuditInsertColumns()) append(c);
  Execute("INSERT INTO donor_donors (" + names + ") VALUES (" + values + ")");
  com::Variant key = Scalar("SELECT @@IDENTITY");
  if (key.IsEmpty() || key.IsNull() || key.ToInt32() <= 0)
    com::Raise(kCode, "InsertDonor", "The new donor's key could not be read back.");
  donor.SetField(Ids().id, com::Variant(key.ToInt32()));

  donor.SavePicture();
  if (donor.RelationshipsLoaded())
    com::Call(DonorService("Relationship"), "UpdateRelationships", donor.Relationships());
  if (donor.GroupsLoaded())
    com::Call(DonorService("GroupManage"), "UpdateDonorGroups", donor.LoadedGroups(), donor.Id());

  // The insert writes no history of its own items; only the donor's "Added" entry.
  run.history = false;
  SaveLinksAndContacts(donor, run, /*always=*/false);
  run.history = true;

  com::Call(DonorService("ContactManage"), "UpdateDonorMailingAddressById", donor.Id(), false);
  // Saved from here on (a failure later in the save puts the flags back with the rest).
  donor.SetIsNew(false);
  donor.SetIsDirty(false);
  if (donor.HistoryRecord())
    WriteHistory(donor.HistoryEntry(), {2, 1, 1, 1, "Added donor " + Quoted(DisplayOf(donor))}, {{donor.Id(), 1}});
  return true;
}

namespace {

// The three passes and the link statement. An insert writes only the links that some item of
// its collections carries (its row holds the rest already); an edit writes all nine.
void SaveLinksAndContacts(Donor& donor, SaveRun& run, bool always) {
  std::int32_t* links = run.links;
  std::int32_t* phones = links + 3;
  std::int32_t* emails = links + 6;
  std::int32_t* addresses = links;
  bool marked[9] = {};
  auto mark = [&](const ItemKind& kind, int offset) {
    com::Variant items = com::Get(DonorVariant(donor), kind.collection);
    std::vector<std::int32_t> keys;
    com::ForEach(items, [&](const com::Variant& item) { keys.push_back(com::Get(item, "id").ToInt32()); });
    for (int i = 0; i < 3; ++i)
      for (std::int32_t k : keys)
        if (MemberInt(donor, kind.links[i]) == k) marked[offset + i] = true;
  };
  for (int i = 0; i < 3; ++i) phones[i] = MemberInt(donor, kPhones.links[i]);
  for (int i = 0; i < 3; ++i) emails[i] = MemberInt(donor, kEmails.links[i]);
  for (int i = 0; i < 3; ++i) addresses[i] = MemberInt(donor, kAddresses.links[i]);
  if (donor.PhonesLoaded()) {
    if (!always) mark(kPhones, 3);
    SaveContactItems(donor, kPhones, phones, run);
  }
  if (donor.EmailAddressesLoaded()) {
    if (!always) mark(kEmails, 6);
    SaveContactItems(donor, kEmails, emails, run);
  }
  // The address pass runs whenever the addresses exist; an insert reads them (loading them).
  if (always ? donor.AddressesLoaded() : IsSet(com::Get(DonorVariant(donor), "Addresses"))) {
    if (!always) mark(kAddresses, 0);
    SaveContactItems(donor, kAddresses, addresses, run);
  }
  run.linksKnown = true;
  static const char* kColumns[9] = {"FKprimary", "FKAddress2", "FKAddress3", "FKphone", "FKphone2",
                                    "FKphone3",  "FKemail",    "FKemail2",   "FKemail3"};
  std::string set;
  for (int i = 0; i < 9; ++i) {
    if (!always && !marked[i]) continue;
    set += (set.empty() ? "" : ", ") + std::string(kColumns[i]) + " = " + Num(links[i]);
  }
  if (set.empty()) return;
  Execute("UPDATE donor_donors SET " + set + " WHERE id = " + Num(donor.Id()));
}

// Whether the stored row was marked deleted after this record read it as an active donor: a
// delete by another user does not change the row's dateLastAction, and the record lock covers
// a delete, not an open edit page.
bool DeletedMeanwhile(const Donor& donor, const std::string& where) {
  if (donor.GetByName("Deleted").ToBool()) return false;
  com::Variant stored = Scalar("SELECT deleted FROM donor_donors" + where);
  return !stored.IsEmpty() && !stored.IsNull() && stored.ToBool();
}

}  // namespace

bool DonorManage::EditDonor(Donor& donor, bool updateLastAction, SaveRun& run) {
  if (!Allowed("donors/edit")) {
    MsgBox("Based on your current security settings, you are not authorized to update a donor.  Contact your "
           "database administrator",
           "Not Authorized To Update Donor");
    return false;
  }
  // A whole-record change of another user (a delete, a merge, a gift being saved) holds the
  // donor: the edit waits for none, it tells the user who has it and keeps what was typed.
  com::Variant message{std::string(kLockMessage)};
  run.lock = com::Call(host::Document(), "GetLock", "donor", donor.Id(), com::Ref(message), false);
  if (!com::Get(run.lock, "Locked").ToBool()) {
    Refuse(message.ToDisplayString());
    return false;
  }
  const std::string where = " WHERE donor_donors.id = " + Num(donor.Id());
  double storedStamp = 0;
  if (donor.HasRowStamp() || donor.IsDirty()) {
    // Hold the row for this transaction, then compare: no other writer can slip in between. A
    // Jet file's transaction holds the whole file for writing from its start already.
    if (SqlServer()) Execute("UPDATE donor_donors SET lastAction = lastAction" + where);
    com::Variant stored = Scalar("SELECT dateLastAction FROM donor_donors" + where);
    if (stored.IsEmpty() && donor.HasRowStamp()) {
      Refuse("This donor has been permanently deleted by another user and cannot be saved.");
      return false;
    }
    storedStamp = stored.IsEmpty() || stored.IsNull() ? 0 : stored.ToDate().days;
    if (donor.HasRowStamp() && StampMilliseconds(storedStamp) != StampMilliseconds(donor.RowStamp())) {
      Refuse("This donor was changed by another user after you opened it.  Open it again to see those changes, "
             "then make yours.");
      return false;
    }
  }
  if (DeletedMeanwhile(donor, where)) {
    Refuse("This donor was deleted by another user while you were editing it.");
    return false;
  }
  if (donor.IsDirty()) {
    // The stamp moves forward on every save, within one second too, so the next edit of a
    // record read before this save sees it.
    SetMember(donor, "DateLastAction", com::Variant(com::Date{NextStamp(benivo::clock::Now(), storedStamp)}));
    SetMember(donor, "LastActionBy", com::Variant(CurrentUserId()));
    SetMember(donor, "LastAction", com::Variant("Edited"));
    donor.SetEmailServiceDateLastUpdate(Now());
    // The main columns with the audit tail, then the custom fields, then the second and third
    // contacts, e-mail service, social profiles and grant funder: three statements on the row.
    std::string set = SetList(donor, EditColumnsA());
    if (updateLastAction) {
      const auto& audit = EditAuditColumns();
      const std::vector<Column> entered(audit.begin(), audit.begin() + 2), last(audit.begin() + 2, audit.end());
      set += ", " + SetList(donor, entered) + ", dateLastAction= " +
             StampLiteral(donor.Field(*DonorFieldIndex("DateLastAction")).ToDate().days, SqlServer()) + ", " +
             SetList(donor, last);
    } else {
      // The recorded last action stays, yet the stamp an edit conflict is told by must move: it
      // moves by the least step, a millisecond past the stored one (a row without one takes now).
      const double moved = storedStamp > 0 ? NextStamp(storedStamp, storedStamp) : NextStamp(benivo::clock::Now(), 0);
      set += ", dateLastAction= " + StampLiteral(moved, SqlServer());
    }
    Execute("UPDATE donor_donors SET " + set + where);
    Execute("UPDATE donor_donors SET " + SetList(donor, EditColumnsB()) + where);
    Execute("UPDATE donor_donors SET " + SetList(donor, EditColumnsC()) + where);
  }
  donor.SavePicture();
  if (donor.RelationshipsLoaded())
    com::Call(DonorService("Relationship"), "UpdateRelationships", donor.Relationships());
  if (donor.GroupsLoaded())
    com::Call(DonorService("GroupManage"), "UpdateDonorGroups", donor.LoadedGroups(), donor.Id());
  SaveLinksAndContacts(donor, run, /*always=*/true);
  SetMember(donor, "FKphone", com::Variant(run.links[3]));
  SetMember(donor, "FKemail", com::Variant(run.links[6]));
  com::Call(DonorService("ContactManage"), "UpdateDonorMailingAddressById", donor.Id(), false);
  if (donor.HistoryRecord())
    WriteHistory(donor.HistoryEntry(), {2, 1, 2, 1, "Edited donor " + Quoted(DisplayOf(donor))}, {{donor.Id(), 1}});
  return true;
}

void DonorManage::AppendListItem(std::string& list, const std::string& item, bool withSeparator) {
  if (withSeparator) list += ", ";
  list += item;
}

com::Variant DonorManage::UpdateDonor(const com::Variant& donorArg, const com::Variant& refreshArg,
                                      const com::Variant& updateLastActionArg, const com::Variant& fromImportArg) {
  const bool refresh = refreshArg.IsMissing() ? true : refreshArg.ToBool();
  const bool updateLastAction = updateLastActionArg.IsMissing() ? true : updateLastActionArg.ToBool();
  const bool fromImport = fromImportArg.IsMissing() ? false : fromImportArg.ToBool();
  Donor* donor = AsDonor(donorArg);
  // No donor: its IsNew cannot be read, the error of an object reference that is not set.
  if (!donor) com::Raise(91, "DonorManage", "Object variable or With block variable not set");
  com::ComPtr<Donor> keep(donor);
  return com::Variant(SaveDonor(*donor, updateLastAction, fromImport, refresh));
}

namespace {

// The mailing lists' part of a donor's aggregates on Jet; its failure fails the save.
void UpdateMailingListAggregates(std::int32_t donorId) {
  com::Call(DonorService("ListManage"), "UpdateDonorMailingListsAggregates", donorId);
}

}  // namespace

bool DonorManage::SaveDonor(Donor& donor, bool updateLastAction, bool fromImport, bool refresh) {
  const bool isNew = donor.IsNew();
  const char* member = isNew ? "InsertDonor" : "EditDonor";
  if (donor.IsPartial()) {
    Refuse("This donor was read only in part and cannot be saved.  Open the whole donor, then save it.");
    return false;
  }
  if (const std::string overlong = OverlongValue(donor); !overlong.empty()) {
    Refuse(overlong);
    return false;
  }
  const Donor::State before = donor.Snapshot();
  // Whether this save writes dateLastAction itself: an insert with the audit columns, and every
  // dirty edit (one without the audit columns moves only the stamp); a clean edit leaves it.
  const bool wroteStamp = isNew ? updateLastAction : donor.IsDirty();
  SaveRun run;  // holds an edit's record lock, released with the commit (or once a failed save ended)
  // A failure of the insert or the edit is reported as theirs; one of the steps after them (the
  // contact-information pass, the aggregates, the commit) reaches the caller as it came.
  bool inMember = false;
  try {
    Transaction tx;
    inMember = true;
    const bool done = isNew ? InsertDonor(donor, updateLastAction, run) : EditDonor(donor, updateLastAction, run);
    inMember = false;
    if (!done) {
      tx.Rollback();
      run.Undo();
      donor.Restore(before);
      return false;
    }
    if (!fromImport) {
      com::Variant byRef = DonorVariant(donor);
      com::Call(DonorService("ContactManage"), "UpdateDonorContactInformation", donor.Id(), com::Ref(byRef), true, true,
                true);
      if (SqlServer())
        com::Call(DonorService("DonorManage"), "UpdateDonorAggregates", donor.Id());
      else
        UpdateMailingListAggregates(donor.Id());
    }
    // The row's stamp as stored now: read back where the database may have rounded or filled it.
    double stamp = donor.RowStamp();
    if (wroteStamp && updateLastAction && !SqlServer())
      stamp = donor.Field(*DonorFieldIndex("DateLastAction")).ToDate().days;
    else if (isNew || wroteStamp) {
      com::Variant stored = Scalar("SELECT dateLastAction FROM donor_donors WHERE id = " + Num(donor.Id()));
      stamp = stored.IsEmpty() || stored.IsNull() ? 0 : stored.ToDate().days;
    }
    // The lock goes just before the commit: its row's insert and delete reach the disk with the
    // save, in the one durable commit (a taker elsewhere meets the live row or waits for it).
    run.lock = com::Variant();
    tx.Commit();
    donor.SetRowStamp(stamp);
  } catch (const com::ComError& e) {
    run.Undo();
    donor.Restore(before);
    if (!inMember) throw;                 // rolled back; the caller meets the error itself
    host::ReportManageError(member, e);  // as a rule raises; nothing of the save remains either way
    return false;
  }
  run.Finish(donor);
  donor.SetIsNew(false);
  donor.SetIsDirty(false);
  if (!fromImport) {
    com::Variant none = com::Missing();
    com::Call(donor.Extended(), "FireEvent", "Change", none);
  }
  if (refresh) ForceUpdate();
  return true;
}

}  // namespace donors
