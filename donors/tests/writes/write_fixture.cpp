// The doubles and fixture of write_fixture.h.
#include "write_fixture.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/registry.h"
#include "donors/ContactCopy.h"
#include "donors/SmartEntry.h"
#include "procedures/CollectionTemplate.h"
#include "testing/contenders.h"

namespace donors::writetest {

// Runs donor writes against a real database while the neighbouring modules are replaced by doubles
// that run small SQL statements of their own. SetUp puts the doubles in place as modules and
// registry classes, and UseDocument then wraps the open document and adds the tables the schema
// lacks. The doubles reach the data through App.Document by name, so their statements pass the
// wrapper too. One process-wide log, emptied by SetUp, ties it together: Step and the wrapper read
// from it which step or statement must fail, and tests read from it what was called. Dump and
// Count then show what the tables hold.
FaultLog& Faults() {
  static FaultLog log;
  return log;
}

// The name is recorded before the fault test, so a step that fails is itself the last entry in
// calls. The match is on the whole name and is case-sensitive: failAt "Insert:phone" stops the
// insert of a phone but not "Insert:email". Doubles call this before their SQL, so an injected
// failure leaves that step's rows untouched.
void Step(const std::string& member) {
  Faults().calls.push_back(member);
  if (!Faults().failAt.empty() && Faults().failAt == member) com::Raise(1717, member, "injected failure in " + member);
}

namespace {

// Looked up afresh for each statement, so the document in use is the one the application holds
// now, also after UseDocument or a contender of RaceTwoEdits has put another in its place.
com::Variant Doc() { return com::Get(benivo::RequireApplication(), "Document"); }
// The call goes by name on purpose: that takes it through Document's ResolveName and
// InvokeDynamic, where a statement can be captured or made to fail.
com::Variant Exec(const std::string& sql) { return com::Call(Doc(), "Execute", sql); }
// @@IDENTITY answers with the last identity value made on the connection, so this must follow its
// INSERT directly, before another insert runs. It reads through GetDataSet, which the wrapper may
// capture but does not make fail.
std::int32_t Identity() {
  ado::RowReader rows(com::Call(Doc(), "GetDataSet", "SELECT @@IDENTITY"));
  return rows.Value(std::size_t{0}).ToInt32();
}
std::string N(std::int64_t v) { return std::to_string(v); }
std::string Q(const std::string& s) { return benivo::modCommon::VToSQL(com::Variant(s), benivo::icSTRING); }
com::Variant Obj(com::IDispatch* p) { return com::Variant(p); }

// Initialize runs before the list is handed out, so the callers can add to it at once.
com::ComPtr<benivo::CollectionTemplate> NewList() {
  auto c = com::MakeObject<benivo::CollectionTemplate>();
  c->Initialize();
  return c;
}

// The neighbours' tables, made here while the schema does not hold them.
const char* kTables[] = {
    "CREATE TABLE donor_contactInfo_phones (Id COUNTER PRIMARY KEY, FKdonorId LONG, phoneName TEXT(255), phoneNumber TEXT(255))",
    "CREATE TABLE donor_contactInfo_emails (Id COUNTER PRIMARY KEY, FKdonorId LONG, emailName TEXT(255), email TEXT(255))",
    "CREATE TABLE donor_contactInfo_addresses (Id COUNTER PRIMARY KEY, FKdonorId LONG, addressName TEXT(255), address1 "
    "TEXT(255), phoneNumber LONG DEFAULT 0, faxNumber LONG DEFAULT 0)",
    "CREATE TABLE donor_donor_relationships (Id COUNTER PRIMARY KEY, FKDonorId LONG, FKRelatedToId LONG, DonorRoleId LONG, "
    "DonorRelatedToRoleId LONG)",
    "CREATE TABLE donor_list_honorariums_notify (Id COUNTER PRIMARY KEY, FKListId LONG, FKContentId LONG)",
    "CREATE TABLE donor_grants (Id COUNTER PRIMARY KEY, FKDonorId LONG, FKGrantManager LONG DEFAULT 0, FKGrantWriter LONG "
    "DEFAULT 0)",
    "CREATE TABLE donor_list_grant_managers (Id COUNTER PRIMARY KEY, FKDonorId LONG)",
    "CREATE TABLE donor_list_grant_writers (Id COUNTER PRIMARY KEY, FKDonorId LONG)",
    "CREATE TABLE actions_actions (actionId COUNTER PRIMARY KEY, actionFKGrantId LONG DEFAULT 0, ActionGroup TEXT(50))",
    "CREATE TABLE actions_assignments (assignId COUNTER PRIMARY KEY, assignFKActionId LONG, assignFKEntityId LONG, "
    "assignIsUser YESNO DEFAULT 0)",
    "CREATE TABLE donor_memberships (Id COUNTER PRIMARY KEY, FKDonorId LONG, FKMembershipStatus LONG, InactiveDate DATETIME)",
    "CREATE TABLE donor_list_membership_statuses (id COUNTER PRIMARY KEY, statustype LONG, [order] LONG)",
    "CREATE TABLE varedidadid_contacts (Id COUNTER PRIMARY KEY, FKDonorId LONG)",
    "CREATE TABLE varedidadid_teams_members (Id COUNTER PRIMARY KEY, FKTeamId LONG, FKDonorId LONG)",
    "CREATE UNIQUE INDEX idx_vtm_key ON varedidadid_teams_members (FKTeamId, FKDonorId)",
    "CREATE TABLE varedidadid_events_participants (Id COUNTER PRIMARY KEY, FKEventId LONG, FKDonorId LONG, "
    "RegistrationPaidForDonorId LONG DEFAULT 0, RegistrationPaidFor TEXT(255), RegistrationPaidByDonorId LONG DEFAULT "
    "0, RegistrationPaidBy TEXT(255))",
    "CREATE UNIQUE INDEX idx_vep_key ON varedidadid_events_participants (FKEventId, FKDonorId)",
    "CREATE TABLE donor_gifts_payments (Id COUNTER PRIMARY KEY, GiftId LONG, FundraiserId LONG DEFAULT 0, "
    "VaredIdadidFundraiserId TEXT(255), FKRecurringProfileId LONG DEFAULT 0)",
    "CREATE TABLE donor_gifts_payments_credits (Id COUNTER PRIMARY KEY, FKPayment LONG, CreditDonorId LONG, "
    "ExcludeFromDonationDonorOverallGiving YESNO DEFAULT 0)",
    "CREATE TABLE donor_recurring_donation_profiles (Id COUNTER PRIMARY KEY, FKDonorId LONG)",
};

// The tables whose rows make up Dump, in a fixed order so that two dumps can be compared as text.
// A change in a table not named here, such as donor_gifts_payments, does not show in a dump; a
// test must look at it with Count.
const char* kDumped[] = {"donor_donors",          "donor_contactInfo_phones",  "donor_contactInfo_emails",
                         "donor_contactInfo_addresses", "donor_donorgroups", "donor_donor_relationships",
                         "history",               "history_entities",          "donor_gifts",
                         "donor_gifts_payments_credits", "donor_grants",   "donor_memberships",
                         "actions_assignments",   "actions_actions",           "varedidadid_teams_members",
                         "donor_list_honorariums_notify", "donor_mailing_lists", "donor_recurring_donation_profiles"};

// ---- the donors module's managers ----

const char* TableOf(const std::string& kind) {
  // Address is the fallback: a kind other than "phone" or "email" gets the address table without
  // an error.
  return kind == "phone" ? "donor_contactInfo_phones" : kind == "email" ? "donor_contactInfo_emails"
                                                                          : "donor_contactInfo_addresses";
}

// Stores just enough of a contact item to follow it through a write: its row id, its donor and,
// for an address, the two numbers Phone and fax. Names and values are not written, so an item read
// back is called "stored" and has an empty value.
class ContactManage : public com::Object, public donors::ContactCopy {
 public:
  com::Variant List(const std::string& kind, const com::Variant& donorId) {
    auto list = NewList();
    ado::RowReader rows(Exec(std::string("SELECT * FROM ") + TableOf(kind) + " WHERE FKdonorId = " + N(donorId.ToInt32()) +
                        " ORDER BY Id"));
    // The recordset test comes first, so a statement that yields no recordset gives an empty list.
    // The other doubles loop in the same way.
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
      // NewItem fills in the state of an unsaved item, id 0 and IsNew true. The assignments that
      // follow turn it into a stored one: row 7 becomes id 7 with IsNew false.
      auto item = NewItem(kind, "stored", "");
      (*item)["id"] = rows.Value("Id");
      (*item)["IsNew"] = com::Variant(false);
      (*item)["DonorId"] = com::Variant(donorId.ToInt32());
      // The two number columns exist in the address table alone. NULL is read as 0, the value a
      // fresh item has, so Insert and Update can write it back as a plain number.
      if (kind == "address") {
        (*item)["Phone"] = com::Variant(rows.Value("phoneNumber").IsNull() ? 0 : rows.Value("phoneNumber").ToInt32());
        (*item)["fax"] = com::Variant(rows.Value("faxNumber").IsNull() ? 0 : rows.Value("faxNumber").ToInt32());
      }
      // Items are keyed by their row id, so a caller can find one by the same number that Update
      // and Delete use.
      com::Variant key(item->id());
      list->Add(Obj(item.get()), key);
    }
    return Obj(list.get());
  }
  com::Variant GetPhones(const com::Variant& id) { return List("phone", id); }
  com::Variant GetEmails(const com::Variant& id) { return List("email", id); }
  com::Variant GetAddresses(const com::Variant& id) { return List("address", id); }

  // The variant must hold a ContactItem, as those made by NewItem are. The result of the cast is
  // dereferenced without a test, so no other object may be passed to the methods that call this.
  static ContactItem& ItemOf(const com::Variant& v) { return *dynamic_cast<ContactItem*>(v.Deref().RawDispatch()); }
  // Adds a row and returns its new id. An address of donor 5 with Phone 3 and fax 0 gives
  // "(FKdonorId, phoneNumber, faxNumber) VALUES (5, 3, 0)", while a phone or an email gives
  // "(FKdonorId) VALUES (5)". The two conditional parts must stay in step, or columns and values
  // no longer match.
  std::int32_t Insert(const com::Variant& v) {
    auto& item = ItemOf(v);
    Step("Insert:" + item.kind);
    std::string sql = std::string("INSERT INTO ") + TableOf(item.kind) + " (FKdonorId" +
                      (item.kind == "address" ? ", phoneNumber, faxNumber" : "") + ") VALUES (" +
                      N(item.Value("DonorId").ToInt32()) +
                      (item.kind == "address"
                           ? ", " + N(item.Value("Phone").ToInt32()) + ", " + N(item.Value("fax").ToInt32())
                           : "") + ")";
    Exec(sql);
    return Identity();
  }
  // Addresses alone have columns this double can change. An update of a phone or an email is
  // recorded, and may be made to fail, but touches no row; the answer is true either way.
  bool Update(const com::Variant& v) {
    auto& item = ItemOf(v);
    Step("Update:" + item.kind);
    if (item.kind == "address")
      Exec("UPDATE donor_contactInfo_addresses SET phoneNumber = " + N(item.Value("Phone").ToInt32()) +
           ", faxNumber = " + N(item.Value("fax").ToInt32()) + " WHERE Id = " + N(item.id()));
    return true;
  }
  // The row is found by its id alone; the second and third arguments are accepted for the callers'
  // sake and not used.
  void Delete(const com::Variant& v, const com::Variant&, const com::Variant&) {
    auto& item = ItemOf(v);
    Step("Delete:" + item.kind);
    Exec(std::string("DELETE FROM ") + TableOf(item.kind) + " WHERE Id = " + N(item.id()));
  }
  // These names exist for late-bound callers. The kind stored in the item, not the method's name,
  // decides the table: an email item passed to InsertPhone goes to the emails table and is
  // recorded as "Insert:email".
  std::int32_t InsertPhone(const com::Variant& v) { return Insert(v); }
  std::int32_t InsertEmail(const com::Variant& v) { return Insert(v); }
  std::int32_t InsertAddress(const com::Variant& v) { return Insert(v); }
  bool UpdatePhone(const com::Variant& v) { return Update(v); }
  bool UpdateEmail(const com::Variant& v) { return Update(v); }
  bool UpdateAddress(const com::Variant& v) { return Update(v); }
  void DeletePhone(const com::Variant& v, const com::Variant& d, const com::Variant& u) { Delete(v, d, u); }
  void DeleteEmail(const com::Variant& v, const com::Variant& d, const com::Variant& u) { Delete(v, d, u); }
  void DeleteAddress(const com::Variant& v, const com::Variant& d, const com::Variant& u) { Delete(v, d, u); }
  // This and the next method change no data. They leave a trace in the log and a place where a
  // failure can be injected.
  void UpdateDonorMailingAddressById(const com::Variant&, const com::Variant&, const com::Variant&) {
    Step("UpdateDonorMailingAddressById");
  }
  void UpdateDonorContactInformation(const com::Variant&, com::Variant&, const com::Variant&, const com::Variant&,
                                     const com::Variant&) {
    Step("UpdateDonorContactInformation");
  }
  // The merge reaches the copy inside the module, not by name.
  void CopyDonorContactInformation(const com::Variant& from, const com::Variant& to) override {
    Step("CopyDonorContactInformation");
    // The copies are put into the target donor's lists in memory; no row is written here. They
    // reach the tables when that donor's items are inserted.
    for (const char* list : {"Phones", "EmailAddresses", "Addresses"}) {
      com::Variant target = com::Get(to, list);
      com::ForEach(com::Get(from, list), [&](const com::Variant& v) {
        // The kind alone is carried over from the source item. The name "copy" marks the result,
        // so a test can tell copied items from those the target already had.
        auto copy = NewItem(ItemOf(v).kind, "copy", "");
        // The key goes in by reference as 0 so that Add can replace it with the key it gives. The
        // copy then takes that key as its id, which keeps item and list in agreement. AddItem does
        // the same.
        com::Variant key(std::int32_t{0});
        com::Call(target, "Add", Obj(copy.get()), com::Ref(key));
        (*copy)["id"] = key;
      });
    }
  }
  const com::DispatchTable& Table() const override {
    using C = ContactManage;
    // Built on the first call and shared by all instances, so it may hold member pointers but
    // nothing that belongs to one object. The other doubles build theirs the same way.
    static const auto t = com::DispatchTable::Build<C>("ContactManage")
                              .Method("GetPhones", &C::GetPhones)
                              .Method("GetEmails", &C::GetEmails)
                              .Method("GetAddresses", &C::GetAddresses)
                              .Method("InsertPhone", &C::InsertPhone)
                              .Method("InsertEmail", &C::InsertEmail)
                              .Method("InsertAddress", &C::InsertAddress)
                              .Method("UpdatePhone", &C::UpdatePhone)
                              .Method("UpdateEmail", &C::UpdateEmail)
                              .Method("UpdateAddress", &C::UpdateAddress)
                              .Method("DeletePhone", &C::DeletePhone)
                              .Method("DeleteEmail", &C::DeleteEmail)
                              .Method("DeleteAddress", &C::DeleteAddress)
                              .Method("UpdateDonorMailingAddressById", &C::UpdateDonorMailingAddressById)
                              .Method("UpdateDonorContactInformation", &C::UpdateDonorContactInformation)
                              .Done();
    return t;
  }
};


// Keeps a relationship as two rows, one for each direction, so that each donor finds it by looking
// at FKDonorId alone.
class RelationshipManage : public com::Object {
 public:
  com::Variant GetRelationships(const com::Variant& id) {
    auto list = com::MakeObject<com::Collection>();
    ado::RowReader rows(Exec("SELECT * FROM donor_donor_relationships WHERE FKDonorId = " + N(id.ToInt32())));
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
      auto r = com::MakeObject<Bag>();
      (*r)["DonorId"] = com::Variant(id.ToInt32());
      (*r)["RelDonorId"] = rows.Value("FKRelatedToId");
      // These three are the constant 1 whatever the row holds, so a test cannot learn the stored
      // DonorRoleId through them. The role type below does come from the row.
      for (const char* m : {"DonorRoleId", "RelDonorRoleId", "RelDonorType"}) (*r)[m] = com::Variant(std::int32_t{1});
      // The fixture's roles have no table of their own: a role's id is its type.
      (*r)["RelDonorRoleType"] = rows.Value("DonorRelatedToRoleId");
      (*r)["Notes"] = com::Variant("");
      list->Add(Obj(r.get()));
    }
    return Obj(list.get());
  }
  void UpdateRelationships(const com::Variant&) { Step("UpdateRelationships"); }
  // As the manager does: without the right to edit relationships nothing goes.
  bool DeleteDonorRelationships(const com::Variant& id) {
    Step("DeleteDonorRelationships");
    // The right is asked after the step is recorded, so a refused call still shows in the log. A
    // refusal answers true just as a deletion does; the difference can be seen only in the rows.
    if (!com::Call(com::Get(benivo::RequireApplication(), "Security"), "IsAllowed", "donors/edit").ToBool()) return true;
    const std::string n = N(id.ToInt32());
    // Both columns are compared because the relationship has a row under each donor. Matching
    // FKDonorId alone would leave the mirrored row pointing at a donor who may be gone.
    Exec("DELETE FROM donor_donor_relationships WHERE FKDonorId = " + n + " OR FKRelatedToId = " + n);
    return true;
  }
  // An empty Bag is enough, since its properties come into being when the caller names them.
  com::Variant GetNewRelationship() { return Obj(com::MakeObject<Bag>().get()); }
  bool InsertRelationship(const com::Variant& v, const com::Variant&) {
    Step("InsertRelationship");
    // The caller must have set both donor ids and both role ids by now, as they are read here as
    // numbers and joined into the statements.
    const std::int32_t a = com::Get(v, "DonorId").ToInt32(), b = com::Get(v, "RelDonorId").ToInt32();
    const std::string roles = ", " + N(com::Get(v, "DonorRoleId").ToInt32()) + ", " + N(com::Get(v, "RelDonorRoleId").ToInt32());
    Exec("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) VALUES (" +
         N(a) + ", " + N(b) + roles + ")");
    // The mirrored row. A relationship from donor 4 to donor 9 is stored as 4 to 9 and as 9 to 4,
    // so GetRelationships returns it for either of them. The pair is written by two statements,
    // and undoing the first when the second fails is left to the caller's transaction.
    Exec("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId) VALUES (" +
         N(b) + ", " + N(a) + roles + ")");
    return true;
  }
  const com::DispatchTable& Table() const override {
    using R = RelationshipManage;
    static const auto t = com::DispatchTable::Build<R>("RelationshipManage")
                              .Method("GetRelationships", &R::GetRelationships)
                              .Method("UpdateRelationships", &R::UpdateRelationships)
                              .Method("DeleteDonorRelationships", &R::DeleteDonorRelationships)
                              .Method("GetNewRelationship", &R::GetNewRelationship)
                              .Method("InsertRelationship", &R::InsertRelationship)
                              .Done();
    return t;
  }
};

// The id is the one property filled in. GetMailingLists uses the same shape for its lists.
com::Variant NewGroup(std::int32_t id) {
  auto g = com::MakeObject<Bag>();
  (*g)["id"] = com::Variant(id);
  return Obj(g.get());
}

class GroupManage : public com::Object {
 public:
  com::Variant GetGroups(const com::Variant& donorId) {
    auto list = NewList();
    ado::RowReader rows(Exec("SELECT FKgroupId FROM donor_donorgroups WHERE FKdonorId = " + N(donorId.ToInt32())));
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
      com::Variant key(rows.Value(std::size_t{0}).ToInt32());
      list->Add(GetGroup(key.ToInt32(), {}), key);
    }
    return Obj(list.get());
  }
  // No table is asked, so an id that belongs to no group still gives an object.
  com::Variant GetGroup(std::int32_t id, const com::Variant&) { return NewGroup(id); }
  // Replaces the donor's whole set of groups. Deleting first means that kept groups are not
  // doubled and dropped ones vanish: with 1 and 2 stored and 2 and 3 passed, 2 and 3 remain. An
  // empty list leaves the donor in no group. No transaction is opened here, so after a failure
  // midway the old rows come back only if the caller rolls back.
  bool UpdateDonorGroups(const com::Variant& groups, std::int32_t donorId) {
    Step("UpdateDonorGroups");
    Exec("DELETE FROM donor_donorgroups WHERE FKdonorId = " + N(donorId));
    com::ForEach(groups, [&](const com::Variant& g) {
      Exec("INSERT INTO donor_donorgroups (FKdonorId, FKgroupId) VALUES (" + N(donorId) + ", " +
           N(com::Get(g, "id").ToInt32()) + ")");
    });
    return true;
  }
  const com::DispatchTable& Table() const override {
    using G = GroupManage;
    static const auto t = com::DispatchTable::Build<G>("GroupManage")
                              .Method("GetGroups", &G::GetGroups)
                              .Method("GetGroup", &G::GetGroup)
                              .Method("UpdateDonorGroups", &G::UpdateDonorGroups)
                              .Done();
    return t;
  }
};

class ListManage : public com::Object {
 public:
  // Recorded only; no aggregate is computed, so a test can check that the call was made but not
  // its outcome.
  void UpdateDonorMailingListsAggregates(const com::Variant&) { Step("UpdateDonorMailingListsAggregates"); }
  // The lists of donors, the hidden ones only when asked for.
  com::Variant GetMailingLists(const com::Variant&, const com::Variant& includeHidden, const com::Variant&,
                               const com::Variant&) {
    auto list = com::MakeObject<com::Collection>();
    // A late-bound caller may leave the argument out. Missing and empty both count as false and
    // are tested before the conversion to a boolean.
    const bool hidden = !includeHidden.IsMissing() && !includeHidden.IsEmpty() && includeHidden.ToBool();
    ado::RowReader rows(Exec(std::string("SELECT id FROM donor_list_mailinglists WHERE contentType = -1") +
                             (hidden ? "" : " AND visible <> 0") + " ORDER BY id"));
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
      list->Add(NewGroup(rows.Value(std::size_t{0}).ToInt32()));
    }
    return Obj(list.get());
  }
  const com::DispatchTable& Table() const override {
    using L = ListManage;
    static const auto t = com::DispatchTable::Build<L>("ListManage")
                              .Method("UpdateDonorMailingListsAggregates", &L::UpdateDonorMailingListsAggregates)
                              .Method("GetMailingLists", &L::GetMailingLists)
                              .Done();
    return t;
  }
};

class MailingManage : public com::Object {
 public:
  bool IsInMailingList(std::int32_t entity, std::int32_t list) {
    ado::RowReader rows(Exec("SELECT COUNT(*) FROM donor_mailing_lists WHERE FKListId = " + N(list) + " AND FKContentId = " +
                        N(entity)));
    // COUNT(*) gives one row even when nothing matches, so the value is read without testing for
    // the end.
    return rows.Value(std::size_t{0}).ToInt32() > 0;
  }
  // Adding the same entity to a list twice leaves one row, but the step is recorded both times, so
  // the log counts the calls and the table the members.
  void AddToMailingList(std::int32_t entity, std::int32_t list, const com::Variant&) {
    Step("AddToMailingList");
    if (!IsInMailingList(entity, list))
      Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (" + N(list) + ", " + N(entity) + ")");
  }
  const com::DispatchTable& Table() const override {
    using M = MailingManage;
    static const auto t = com::DispatchTable::Build<M>("MailingManage")
                              .Method("IsInMailingList", &M::IsInMailingList)
                              .Method("AddToMailingList", &M::AddToMailingList)
                              .Done();
    return t;
  }
};

// Answers with a fixed description and nothing else; no mail can be sent through it.
class EmailService : public com::Object {
 public:
  std::string Description() const { return "Mailhive"; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<EmailService>("EmailService").Get("Description", &EmailService::Description).Done();
    return t;
  }
};

// App.Modules.donor.
class DonorServices : public com::Object {
 public:
  // SetUp replaces this default with the fixture's own manager, so code that goes through the
  // module and a test that uses the fixture share one object.
  com::ComPtr<DonorManage> manage = com::MakeObject<DonorManage>();
  com::ComPtr<SmartEntrySaveManage> saves = com::MakeObject<SmartEntrySaveManage>();
  com::Variant GetDonorManage() { return Obj(manage.get()); }
  com::Variant GetSaves() { return Obj(saves.get()); }
  // Each read of this property, and of the five after it, makes a new object. That works because
  // these doubles keep nothing in themselves: what they do lives in the tables and in the fault
  // log.
  com::Variant Contacts() { return Obj(com::MakeObject<ContactManage>().get()); }
  com::Variant Relationships() { return Obj(com::MakeObject<RelationshipManage>().get()); }
  com::Variant Groups() { return Obj(com::MakeObject<GroupManage>().get()); }
  com::Variant Lists() { return Obj(com::MakeObject<ListManage>().get()); }
  com::Variant Mailing() { return Obj(com::MakeObject<MailingManage>().get()); }
  com::Variant Email() { return Obj(com::MakeObject<EmailService>().get()); }
  const com::DispatchTable& Table() const override {
    using S = DonorServices;
    static const auto t = com::DispatchTable::Build<S>("DonorServices")
                              .Get("DonorManage", &S::GetDonorManage)
                              .Get("SmartEntrySaveManage", &S::GetSaves)
                              .Get("ContactManage", &S::Contacts)
                              .Get("Relationship", &S::Relationships)
                              .Get("GroupManage", &S::Groups)
                              .Get("ListManage", &S::Lists)
                              .Get("MailingManage", &S::Mailing)
                              .Get("EmailService", &S::Email)
                              .Done();
    return t;
  }
};

// ---- the core's history, kept in the history tables ----

class HistoryEntry : public Bag {
 public:
  // Pairs of entity id and category. They wait here because their rows need the id of the history
  // row, which exists only once InsertHistoryEntry has written it.
  std::vector<std::pair<std::int32_t, std::int32_t>> entities;
  void AddEntity(std::int32_t id, std::int32_t category) { entities.emplace_back(id, category); }
  const com::DispatchTable& Table() const override {
    // AddEntity is the one fixed member. Other names, such as Source or Description, are left to
    // the Bag, which makes a property when it is named.
    static const auto t =
        com::DispatchTable::Build<HistoryEntry>("HistoryEntry").Method("AddEntity", &HistoryEntry::AddEntity).Done();
    return t;
  }
};

class History : public com::Object {
 public:
  com::Variant GetNewHistoryEntry() { return Obj(com::MakeObject<HistoryEntry>().get()); }
  void InsertHistoryEntry(const com::Variant& v) {
    Step("InsertHistoryEntry");
    // The entry must come from GetNewHistoryEntry: the cast is used without a test, as the
    // entities are not reachable through the plain Bag.
    auto* e = dynamic_cast<HistoryEntry*>(v.Deref().RawDispatch());
    // Source, Group, Action and Target go into the statement as bare text, so the caller must have
    // set each of them to a number. Description alone is quoted. The brackets are needed because
    // Group is a reserved word in SQL.
    Exec("INSERT INTO history ([Source], [Group], [Action], Target, Description) VALUES (" +
         e->Value("Source").ToDisplayString() + ", " + e->Value("Group").ToDisplayString() + ", " +
         e->Value("Action").ToDisplayString() + ", " + e->Value("Target").ToDisplayString() + ", " +
         Q(e->Value("Description").ToDisplayString()) + ")");
    // Taken before the loop, since the inserts into history_entities may change what @@IDENTITY
    // answers. Each entity row must carry the id of the history row.
    const std::int32_t id = Identity();
    for (auto [entity, category] : e->entities)
      Exec("INSERT INTO history_entities (HistoryId, EntityId, EntityCategory) VALUES (" + N(id) + ", " + N(entity) +
           ", " + N(category) + ")");
  }
  const com::DispatchTable& Table() const override {
    using H = History;
    static const auto t = com::DispatchTable::Build<H>("History")
                              .Method("GetNewHistoryEntry", &H::GetNewHistoryEntry)
                              .Method("InsertHistoryEntry", &H::InsertHistoryEntry)
                              .Done();
    return t;
  }
};

class ProviderServices : public com::Object {
 public:
  com::ComPtr<History> history = com::MakeObject<History>();
  // Null until SetUp fills them with the host's own objects, so a default or custom field set on
  // the host is the one seen through this module.
  com::ComPtr<com::IDispatch> defaults, customFields;
  com::Variant GetHistory() { return Obj(history.get()); }
  com::Variant GetDefaults() { return com::Variant(defaults); }
  com::Variant GetCustomFields() { return com::Variant(customFields); }
  const com::DispatchTable& Table() const override {
    using P = ProviderServices;
    static const auto t = com::DispatchTable::Build<P>("ProviderServices")
                              .Get("History", &P::GetHistory)
                              .Get("DefaultValues", &P::GetDefaults)
                              .Get("CustomFields", &P::GetCustomFields)
                              .Done();
    return t;
  }
};

// ---- the add-in engine, the SDK's delete event data, the other modules ----

class DeleteEventData : public Bag {
 public:
  // Both lists start empty and are filled by the handlers of the delete event. Whoever fired the
  // event reads them afterwards through ValidationErrors and ConfirmationMessages.
  com::ComPtr<com::Collection> errors = com::MakeObject<com::Collection>(),
                               confirmations = com::MakeObject<com::Collection>();
  void AddValidationError(const std::string& m) { errors->Add(com::Variant(m)); }
  void AddConfirmationMessage(const std::string& m) { confirmations->Add(com::Variant(m)); }
  com::Variant Errors() { return Obj(errors.get()); }
  com::Variant Confirmations() { return Obj(confirmations.get()); }
  const com::DispatchTable& Table() const override {
    using D = DeleteEventData;
    static const auto t = com::DispatchTable::Build<D>("DonorDeleteEventData")
                              .Get("ValidationErrors", &D::Errors)
                              .Get("ConfirmationMessages", &D::Confirmations)
                              .Method("AddValidationError", &D::AddValidationError)
                              .Method("AddConfirmationMessage", &D::AddConfirmationMessage)
                              .Done();
    return t;
  }
};

class SdkDonors : public com::Object {
 public:
  // Set by SetUp from the host's own SDK object, so the extensions a test has put there are still
  // found after this double takes its place.
  com::Variant extensions;
  com::Variant DonorExtensions() { return extensions; }
  com::Variant GetNewDonorDeleteEventData() { return Obj(com::MakeObject<DeleteEventData>().get()); }
  // Written straight to the log and not through Step, so the call can be observed but failAt
  // cannot stop it. The section calls of SdkDonor work the same way.
  void ResetSummary() { Faults().calls.push_back("ResetSummary"); }
  const com::DispatchTable& Table() const override {
    using S = SdkDonors;
    static const auto t = com::DispatchTable::Build<S>("Donors")
                              .Method("ResetSummary", &S::ResetSummary)
                              .Get("DonorExtensions", &S::DonorExtensions)
                              .Method("GetNewDonorDeleteEventData", &S::GetNewDonorDeleteEventData)
                              .Done();
    return t;
  }
};
// The donor registry the summary sections are asked of.
class SdkDonor : public com::Object {
 public:
  void AddDonorSection(const std::string& key) { Faults().calls.push_back("AddDonorSection:" + key); }
  void SetDonorSection(const std::string& key, const std::string& title) {
    // Key and title are joined into one entry, so a test can compare both at once: key "a" with
    // title "B" is logged as "SetDonorSection:a=B".
    Faults().calls.push_back("SetDonorSection:" + key + "=" + title);
  }
  const com::DispatchTable& Table() const override {
    using S = SdkDonor;
    static const auto t = com::DispatchTable::Build<S>("Donor")
                              .Method("AddDonorSection", &S::AddDonorSection)
                              .Method("SetDonorSection", &S::SetDonorSection)
                              .Done();
    return t;
  }
};
class Sdk : public com::Object {
 public:
  com::ComPtr<SdkDonors> donors = com::MakeObject<SdkDonors>();
  com::ComPtr<SdkDonor> donor = com::MakeObject<SdkDonor>();
  com::Variant Donors() { return Obj(donors.get()); }
  com::Variant Donor() { return Obj(donor.get()); }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<Sdk>("Benivo").Get("Donors", &Sdk::Donors).Get("Donor", &Sdk::Donor).Done();
    return t;
  }
};

class Loader : public com::Object {
 public:
  bool FireEvent(const std::string& key, const com::Variant& data, const com::Variant&) {
    // Recorded before Step, so an event that is made to fail still appears in events as well as in
    // calls.
    Faults().events.push_back(key);
    Step("FireEvent:" + key);
    // The texts a test has prepared are delivered to the delete validation event alone; other
    // events leave their data untouched. When either list has entries, the data passed with that
    // event must offer the two Add methods, as DeleteEventData does.
    for (const auto& e : Faults().validationErrors)
      if (key == "donor-delete-validate-and-confirm") com::Call(data, "AddValidationError", e);
    for (const auto& m : Faults().confirmations)
      if (key == "donor-delete-validate-and-confirm") com::Call(data, "AddConfirmationMessage", m);
    return true;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Loader>("Loader").Method("FireEvent", &Loader::FireEvent).Done();
    return t;
  }
};

class Donations : public com::Object {
 public:
  void DeleteAllForDonor(std::int32_t id, const com::Variant&, const com::Variant&) {
    Step("DeleteAllForDonor");
    // Credits are removed by the donor they credit, whoever made the gift. This is a statement of
    // its own, so a test can let it pass and make the next one fail, to see whether the first is
    // undone.
    Exec("DELETE FROM donor_gifts_payments_credits WHERE CreditDonorId = " + N(id));
    Exec("DELETE FROM donor_gifts WHERE DonorId = " + N(id));
  }
  // Takes the entity first and the list second, while the columns are written in the opposite
  // order. Unlike AddToMailingList it does not look for an existing row, so a repeated call adds
  // another. The new row's id is returned.
  std::int32_t AddToNotifyList(std::int32_t entity, std::int32_t list) {
    Step("AddToNotifyList");
    Exec("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (" + N(list) + ", " + N(entity) + ")");
    return Identity();
  }
  // Donations and AttributeManage both answer with this same object, so a chain such as
  // Donation.Donations.DeleteAllForDonor ends here without a further double. Memberships does
  // likewise with MembershipsManage.
  com::Variant Self() { return com::Variant(static_cast<com::IDispatch*>(this)); }
  com::Variant GetNewRecurringProfilesCriteria() { return Obj(com::MakeObject<Bag>().get()); }
  // The donor's recurring profiles, as an object whose Items are them.
  com::Variant GetRecurringProfilesBySearch(const com::Variant& criteria) {
    // Of the criteria only FKdonorId is looked at; the Bag accepts whatever else the caller sets,
    // without effect on the result.
    auto items = com::MakeObject<com::Collection>();
    ado::RowReader rows(Exec("SELECT Id FROM donor_recurring_donation_profiles WHERE FKDonorId = " +
                        N(com::Get(criteria, "FKdonorId").ToInt32())));
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) items->Add(rows.Value(std::size_t{0}));
    auto result = com::MakeObject<Bag>();
    (*result)["Items"] = Obj(items.get());
    return Obj(result.get());
  }
  const com::DispatchTable& Table() const override {
    using D = Donations;
    static const auto t = com::DispatchTable::Build<D>("Donation")
                              .Get("Donations", &D::Self)
                              .Get("AttributeManage", &D::Self)
                              .Method("DeleteAllForDonor", &D::DeleteAllForDonor)
                              .Method("AddToNotifyList", &D::AddToNotifyList)
                              .Method("GetNewRecurringProfilesCriteria", &D::GetNewRecurringProfilesCriteria)
                              .Method("GetRecurringProfilesBySearch", &D::GetRecurringProfilesBySearch)
                              .Done();
    return t;
  }
};

class Memberships : public com::Object {
 public:
  com::Variant Self() { return com::Variant(static_cast<com::IDispatch*>(this)); }
  com::Variant GetNewMembershipsCriteria() { return Obj(com::MakeObject<Bag>().get()); }
  com::Variant GetMembershipsBySearch(const com::Variant& criteria) {
    auto list = com::MakeObject<com::Collection>();
    // The inner join drops a membership whose status has no row in donor_list_membership_statuses,
    // so the statuses added in UseDocument must be there for memberships to be found.
    ado::RowReader rows(Exec("SELECT s.statustype FROM donor_memberships m INNER JOIN donor_list_membership_statuses s ON "
                        "m.FKMembershipStatus = s.id WHERE m.FKDonorId = " + N(com::Get(criteria, "FKdonorId").ToInt32())));
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
      auto m = com::MakeObject<Bag>();
      (*m)["statustype"] = rows.Value(std::size_t{0});
      list->Add(Obj(m.get()));
    }
    return Obj(list.get());
  }
  void ChangeDonorRenewalDate(const com::Variant&) { Step("ChangeDonorRenewalDate"); }
  const com::DispatchTable& Table() const override {
    using M = Memberships;
    static const auto t = com::DispatchTable::Build<M>("Memberships")
                              .Get("MembershipsManage", &M::Self)
                              .Method("GetNewMembershipsCriteria", &M::GetNewMembershipsCriteria)
                              .Method("GetMembershipsBySearch", &M::GetMembershipsBySearch)
                              .Method("ChangeDonorRenewalDate", &M::ChangeDonorRenewalDate)
                              .Done();
    return t;
  }
};

// App.Document: the real document provider, with the host's ForceUpdate, and every statement
// offered to the fault list as "Execute:<statement start>".
class Document : public com::Object {
 public:
  // Must be set before the first call arrives, since ResolveName and InvokeDynamic use it without
  // a test.
  com::ComPtr<com::IDispatch> inner;
  // Answered by this object and only counted, so a test can check how often an update was forced.
  void ForceUpdate() { ++Faults().forceUpdates; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Document>("Document").Method("ForceUpdate", &Document::ForceUpdate).Done();
    return t;
  }

 protected:
  // Added to the ids of the inner document so that they cannot be mistaken for those of this
  // object's own table. Inner id 12 is handed out as 100012, and InvokeDynamic takes the offset
  // off again.
  static constexpr com::DISPID kOffset = 100000;
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    // Names this object does not know are left to the real document, and its failure code is
    // returned unchanged for those it does not know either.
    com::HRESULT hr = inner->GetIDsOfNames(name, id);
    if (hr == com::S_OK) {
      // The ids are remembered before the offset is added, so InvokeDynamic has to subtract it
      // before comparing. Letter case is ignored, as is usual for names in automation.
      if (com::EqualsNoCase(name, "Execute")) executeId = id;
      if (com::EqualsNoCase(name, "GetDataSet")) dataSetId = id;
      id += kOffset;
    }
    return hr;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override {
    // A lower id was not handed out by ResolveName. Letting it through would pass a negative id to
    // the inner document.
    if (id < kOffset) return com::DISP_E_MEMBERNOTFOUND;
    // Captured before the fault test, so a statement that is made to fail is still in the list.
    if (Faults().captureSql && !args.empty() && (id - kOffset == executeId || id - kOffset == dataSetId))
      Faults().sql.push_back(args.front().ToDisplayString());
    if (id - kOffset == executeId && !args.empty() && !Faults().failAt.empty()) {
      const std::string sql = args.back().ToDisplayString();
      const std::string prefix = "Execute:";
      // What follows "Execute:" in failAt must open the statement, letter for letter.
      // "Execute:DELETE FROM donor_gifts" also stops the delete from donor_gifts_payments_credits,
      // which begins the same way; adding " WHERE" picks out donor_gifts alone. Each matching
      // statement fails, not just the first, for as long as failAt is set.
      if (Faults().failAt.rfind(prefix, 0) == 0 && sql.rfind(Faults().failAt.substr(prefix.size()), 0) == 0) {
        try {
          // Raised and caught on the spot so that the failure leaves as a result code with its
          // error details, the way a COM call reports one, and no C++ exception crosses Invoke.
          com::Raise(1717, "Document", "injected failure in " + sql);
        } catch (...) {
          return com::HandleInvokeException(this, excep);
        }
      }
    }
    return inner->Invoke(id - kOffset, flags, args, result, excep);
  }
  // Until a name has been looked up, -1 matches nothing, because an id that passes the first test
  // in InvokeDynamic is at least 0 once the offset is off.
  com::DISPID executeId = -1, dataSetId = -1;
};


}  // namespace

// ---- Bag ----

com::Variant& Bag::operator[](const std::string& name) {
  // Names are compared without regard to case, and the first spelling used is kept. New names go
  // to the end, so the position of an older one, on which its dispatch id rests, does not change.
  for (auto& [n, v] : values_)
    if (com::EqualsNoCase(n, name)) return v;
  values_.emplace_back(name, com::Variant());
  return values_.back().second;
}

// Unlike the operator above this adds nothing: an unknown name gives an empty Variant and the Bag
// stays as it was.
com::Variant Bag::Value(const std::string& name) const {
  for (const auto& [n, v] : values_)
    if (com::EqualsNoCase(n, name)) return v;
  return {};
}

const com::DispatchTable& Bag::Table() const {
  // The table is empty on purpose, so that every name is resolved by ResolveName.
  static const auto t = com::DispatchTable::Build<Bag>("Bag").Done();
  return t;
}

com::HRESULT Bag::ResolveName(std::string_view name, com::DISPID& id) {
  (*this)[std::string(name)];
  // A name not yet present has just been added, so the search finds it and the lookup does not
  // fail. Reading a property that was never set therefore gives an empty value and no error. Ids
  // are 1000 plus the position: the first name gets 1000, the third 1002.
  for (std::size_t i = 0; i < values_.size(); ++i)
    if (com::EqualsNoCase(values_[i].first, name)) id = static_cast<com::DISPID>(1000 + i);
  return com::S_OK;
}

com::HRESULT Bag::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                                com::ExcepInfo*) {
  // An id below 1000 would wrap to a huge index here, which is why the next line tests the id
  // itself before the index is used.
  const auto i = static_cast<std::size_t>(id - 1000);
  if (id < 1000 || i >= values_.size()) return com::DISP_E_MEMBERNOTFOUND;
  // Plain assignment and assignment of an object by reference are treated alike.
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    // Stores the value itself when the argument is a reference, so a later change to the caller's
    // variable does not reach the property.
    values_[i].second = args[0].Deref();
    // Called after the value is stored, so what it reads back is the new one. It runs for
    // late-bound writes only; C++ code that assigns through operator[] does not reach it.
    Put(values_[i].first);
    return com::S_OK;
  }
  // The caller passes no result when it discards the value.
  if (result) *result = values_[i].second;
  return com::S_OK;
}

// Makes an item in the state of one not yet saved: id 0, IsNew true, IsDirty false. The value goes
// under Number for a phone and under Address for an email or an address. Phone, fax and DonorId
// are set to 0 so that Insert can read them as numbers.
com::ComPtr<ContactItem> NewItem(const std::string& kind, const std::string& name, const std::string& value) {
  auto item = com::MakeObject<ContactItem>();
  item->kind = kind;
  (*item)["id"] = com::Variant(std::int32_t{0});
  (*item)["DisplayName"] = com::Variant(name);
  (*item)[kind == "phone" ? "Number" : "Address"] = com::Variant(value);
  (*item)["IsNew"] = com::Variant(true);
  (*item)["IsDirty"] = com::Variant(false);
  (*item)["ReadOnly"] = com::Variant(false);
  (*item)["Phone"] = com::Variant(std::int32_t{0});
  (*item)["fax"] = com::Variant(std::int32_t{0});
  (*item)["DonorId"] = com::Variant(std::int32_t{0});
  return item;
}

// ---- fixture ----

void WriteFixture::SetUp() {
  // The base class goes first, as the lines below need the app it provides.
  HostFixture::SetUp();
  // The log is a static object and outlives a single test. Without this a failAt left by an
  // earlier test would go on raising failures, and its calls would be counted here.
  Faults() = FaultLog{};
  auto& r = com::ClassRegistry::Instance();
  // These three can also be created by class name, besides being reached through the donor module.
  // Each creation gives a new object, which is enough because their state is in the tables.
  r.Register("Donors.ContactManage", com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-000000000001"),
             [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<ContactManage>().get())); });
  r.Register("Donors.RelationshipManage", com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-000000000002"), [] {
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<RelationshipManage>().get()));
  });
  r.Register("Donors.GroupManage", com::MakeGuid("9D1E0C70-5B2A-4C1E-9F00-000000000003"),
             [] { return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<GroupManage>().get())); });
  auto provider = com::MakeObject<ProviderServices>();
  // The host's own objects are handed over, not copies of them, so both routes lead to the same
  // defaults and custom fields.
  provider->defaults = app->services->defaultValues;
  provider->customFields = app->services->customFields;
  app->services->defaultValues->defaults["displayname"] = "1";
  auto services = com::MakeObject<DonorServices>();
  services->manage = manage;
  app->modules->Register("donor", services);
  app->modules->Register("Provider", provider);
  app->modules->Register("Loader", com::MakeObject<Loader>());
  auto sdk = com::MakeObject<Sdk>();
  sdk->donors->extensions = com::Variant(app->sdk->donors->extensions);
  app->modules->Register("Benivo", sdk);
  auto donations = com::MakeObject<Donations>();
  app->modules->Register("Donation", donations);
  app->modules->Register("Memberships", com::MakeObject<Memberships>());
}

void WriteFixture::TearDown() { HostFixture::TearDown(); }

void WriteFixture::OpenJetDatabase() {
  // The database must be open first, because UseDocument wraps the document and creates tables in
  // it.
  OpenJet();
  UseDocument();
}

namespace {
// A table statement of the list above in the SQL Server dialect.
std::string ForServer(std::string sql) {
  auto replace = [&](const std::string& from, const std::string& to) {
    // The search goes on behind the text just inserted, so a replacement is not itself searched
    // again.
    for (std::size_t at = sql.find(from); at != std::string::npos; at = sql.find(from, at + to.size()))
      sql.replace(at, from.size(), to);
  };
  // The matches are case-sensitive and rely on the spelling used in the list. "Id COUNTER PRIMARY
  // KEY, FKTeamId LONG" becomes "Id int IDENTITY(1,1) NOT NULL PRIMARY KEY, FKTeamId int".
  replace("COUNTER PRIMARY KEY", "int IDENTITY(1,1) NOT NULL PRIMARY KEY");
  // The leading blank ties the match to the start of a word, so a column name with these letters
  // inside it is left alone.
  replace(" LONG", " int");
  replace("TEXT(", "nvarchar(");
  replace("YESNO", "bit");
  replace("DATETIME", "datetime");
  return sql;
}
}  // namespace

void WriteFixture::UseDocument() {
  auto document = com::MakeObject<Document>();
  // The application gets the wrapper while the fixture keeps the real document, so the fixture can
  // read through doc without meeting the injected failures.
  document->inner = doc;
  app->document = document;
  const bool server = handler->documentType == 1;
  for (const char* sql : kTables) {
    // The try is inside the loop, so a table that exists already does not keep the later ones from
    // being made. The two unique indexes in the list are run and skipped in the same way.
    try {
      Sql(server ? ForServer(sql) : std::string(sql));
    } catch (const com::ComError&) {
      // The schema holds this table already.
    }
  }
  // The three membership statuses, where the schema has not seeded them already.
  try {
    // The three inserts share one try: if the first is refused, the other two are not attempted.
    // The brackets are needed because order is a reserved word.
    Sql("INSERT INTO donor_list_membership_statuses (statustype, [order]) VALUES (1, 1)");
    Sql("INSERT INTO donor_list_membership_statuses (statustype, [order]) VALUES (2, 2)");
    Sql("INSERT INTO donor_list_membership_statuses (statustype, [order]) VALUES (3, 3)");
  } catch (const com::ComError&) {
  }
}

com::ComPtr<Donor> WriteFixture::NewDonor(const std::string& first, const std::string& last) {
  auto donor = AsDonor(manage->GetNewDonor());
  // The names are written through late binding, the route a script would take, and not through C++
  // members. The donor is not saved yet.
  com::Put(com::Variant(static_cast<com::IDispatch*>(donor.get())), "FName", first);
  com::Put(com::Variant(static_cast<com::IDispatch*>(donor.get())), "LName", last);
  com::Put(com::Variant(static_cast<com::IDispatch*>(donor.get())), "Display", first + " " + last);
  return donor;
}

com::ComPtr<Donor> WriteFixture::SavedDonor(const std::string& first, const std::string& last) {
  auto donor = NewDonor(first, last);
  // A failed save is reported with the last error, but the method goes on, since EXPECT does not
  // end the test.
  EXPECT_TRUE(Save(*donor).ToBool()) << LastError();
  // Loaded anew, not the object just saved, so the test starts from what the database gives back.
  return Load(donor->Id());
}

com::ComPtr<ContactItem> WriteFixture::AddItem(Donor& donor, const std::string& kind, const std::string& name,
                                               const std::string& value) {
  com::Variant list = kind == "phone" ? donor.Phones() : kind == "email" ? donor.EmailAddresses() : donor.Addresses();
  auto item = NewItem(kind, name, value);
  // Passed by reference as 0 so that Add can fill in the key, which then becomes the item's id.
  // The item is in memory only until the donor is saved.
  com::Variant key(std::int32_t{0});
  com::Call(list, "Add", Obj(item.get()), com::Ref(key));
  (*item)["id"] = key;
  return item;
}

// Takes a table name with an optional condition, such as "donor_gifts WHERE DonorId = 5".
std::int64_t WriteFixture::Count(const std::string& tableAndWhere) {
  return Scalar("SELECT COUNT(*) FROM " + tableAndWhere).ToInt32();
}

std::string WriteFixture::Dump() {
  std::string out;
  for (const char* table : kDumped) {
    out += std::string("[") + table + "]\n";
    // Read through the real document and not the wrapper, so a dump neither fails by injection nor
    // shows among the captured statements. Sorting by the first column keeps the rows in a steady
    // order from one dump to the next.
    com::Variant rs = doc->Execute(std::string("SELECT * FROM ") + table + " ORDER BY 1");
    const std::int32_t columns = com::Get(com::Get(rs, "Fields"), "Count").ToInt32();
    ado::RowReader rows(rs);
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
      for (std::int32_t c = 0; c < columns; ++c) {
        com::Variant v = rows.Value(static_cast<std::size_t>(c));
        // NULL is written as a word so that it can be told from an empty text: a row of 7, NULL
        // and "" becomes "7|NULL||".
        out += (v.IsNull() ? std::string("NULL") : v.ToDisplayString()) + "|";
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace donors::writetest

namespace donors::writetest {

std::vector<std::string> WriteFixture::RaceTwoEdits(
    std::int32_t id, const std::function<com::ComPtr<benivo::DocumentProvider>()>& open) {
  // Each contender puts a file here once it has loaded the donor. The directory must start empty,
  // so run one race per donor id within a test: files left from an earlier one would count as
  // arrivals.
  const std::filesystem::path gate = dir / ("race-" + std::to_string(id));
  std::filesystem::create_directories(gate);
  return testing_support::RunContenders(2, [&](int index) {
    // The inherited document's descriptors are closed in the child: it is kept, never closed,
    // so it cannot close descriptors that are this process's own by then.
    new com::ComPtr<benivo::DocumentProvider>(doc);
    // Each contender works on a connection of its own. It is put into the application, wrapped,
    // before Load, so that everything from there on goes through it.
    doc = open();
    auto document = com::MakeObject<Document>();
    document->inner = doc;
    app->document = document;
    auto donor = Load(id);
    // Written only after the donor is loaded. Both contenders must hold the same stored state
    // before either saves; otherwise the second could load the first one's result and there would
    // be no conflict to test.
    std::ofstream(gate / std::to_string(index)).put('r');
    // Waits until both files are there, at most 2000 times 5 ms, about ten seconds. After that it
    // goes on alone, so a contender that died cannot hang the test.
    for (int waited = 0; std::distance(std::filesystem::directory_iterator(gate), {}) < 2 && waited < 2000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    com::Put(com::Variant(static_cast<com::IDispatch*>(donor.get())), "FName", "Writer " + std::to_string(index));
    // "1" for a save that was accepted and "0" for one that was refused, so the caller can count
    // how many of the two edits got through.
    return std::string(Save(*donor).ToBool() ? "1" : "0");
  });
}

std::unique_ptr<testing_support::LockHolderProcess> WriteFixture::HoldDonorElsewhere(std::int32_t id) {
  // The path is worked out here and captured by value, so the other process needs nothing from
  // this fixture.
  const std::string path = (dir / "donors.bds").string();
  return std::make_unique<testing_support::LockHolderProcess>([path, id](const std::function<void(bool)>& hold) {
    // A second document on the same file with a connection of its own, so its lock is one that the
    // test's document meets as somebody else's.
    auto other = com::MakeObject<benivo::DocumentProvider>();
    other->SetDocumentType(0, true);
    other->Load(path, "Ada");
    other->OpenDataStore();
    com::Variant message(std::string("held"));
    com::Variant lock = com::Call(com::Variant(other.get()), "GetLock", std::string("donor"), id, message);
    // Tells the holder whether the lock was obtained. The lock and the document are still in scope
    // while hold runs, so they last until it returns.
    hold(com::Get(lock, "Locked").ToBool());
  });
}

}  // namespace donors::writetest
