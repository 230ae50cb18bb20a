// The writing side of the grants' data access (see grantsdata/GrantsManage.h): validation, the
// save with its history entry, and the delete.
#include <functional>
#include <vector>

#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "grantsdata/GrantsManage.h"
#include "grantsdata/ListManage.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "kit/ManagerAccess.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/document_transaction.h"
#include "procedures/text.h"

namespace grants {

using com::Variant;

namespace {

constexpr const char* kGone = "\r\nIt may have been deleted by another user.";

cGrant* AsGrant(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() && !d.IsNothing() ? dynamic_cast<cGrant*>(d.RawDispatch()) : nullptr;
}

bool Given(const Variant& v, bool otherwise) {
  const Variant& d = v.Deref();
  return d.IsMissing() || d.IsEmpty() ? otherwise : d.ToBool();
}

void Report(const std::string& member, const std::string& description) {
  com::Call(modkit::Shell(), "ErrorUnexpected", "GrantsManage:" + member + ":" + description, std::int32_t{1717});
}

// The grant's lock for the save and the delete, ending them (1000) when another user holds it
// and the document's report of that returned rather than stopping.
Variant HeldGrantLock(std::int32_t id) {
  return kit::HeldLock("grant", id, "GrantsManage", "The grant is locked by another user.");
}

bool ZeroDate(const Variant& v) { return static_cast<std::int64_t>(v.ToDate().days) == 0; }

std::string Lit(const Variant& v, std::int32_t kind) { return kit::VToSQL(v, kind); }

bool IsValidListValue(const std::string& key, std::int32_t id) {
  if (key == "grantmanager" || key == "grantwriter") {
    const Variant item = ListManage::FieldDonor(id, key);
    return item.IsObject() && !item.IsNothing();
  }
  // The code list's item whose Id equals the value taken as a number.
  return kit::access::CodeListContains(key, Variant(id));
}

// The history entry of an insert (1), edit (2) or delete (3) of `g`: what the caller put into the
// grant's own entry, else the defaults.
void WriteHistory(cGrant& g, std::int32_t action, const char* verb) {
  const Variant history = com::Get(com::Get(modkit::Modules(), "Provider"), "History");
  const Variant entry = com::Call(history, "GetNewHistoryEntry");
  const Variant own = g.HistoryEntry();
  const auto field = [&](const char* name, const Variant& fallback) {
    const Variant v = own.IsObject() ? com::Get(own, name) : Variant();
    com::Put(entry, name, v.IsEmpty() || v.IsNull() || v.ToDisplayString().empty() ? fallback : v);
  };
  field("Source", Variant(std::int32_t{2}));
  field("Group", Variant(std::int32_t{9}));
  field("Action", Variant(action));
  field("Target", Variant(std::int32_t{15}));
  field("Description", Variant(std::string(verb) + " grant \"" + g.Text("Name") + "\""));
  com::Call(entry, "AddEntity", g.Int("Id"), std::int32_t{11});
  com::Call(entry, "AddEntity", g.Int("FKDonorId"), std::int32_t{1});
  com::Call(history, "InsertHistoryEntry", entry);
}

// The stored columns with their literal kinds, in table order.
struct Column {
  const char* column;
  const char* field;
  std::int32_t kind;
};
constexpr Column kColumns[] = {{"FKDonorId", "FKDonorId", benivo::icNUMBER},
                               {"name", "Name", benivo::icSTRING},
                               {"description", "Description", benivo::icSTRING},
                               {"FKGrantType", "FKGrantType", benivo::icNUMBER},
                               {"FKGrantStatus", "FKGrantStatus", benivo::icNUMBER},
                               {"dueDate", "dueDate", benivo::icDATE},
                               {"submittedDate", "submittedDate", benivo::icDATE},
                               {"expectedResponseDate", "expectedResponseDate", benivo::icDATE},
                               {"responseDate", "responseDate", benivo::icDATE},
                               {"responseReason", "responseReason", benivo::icSTRING},
                               {"FKGrantManager", "FKGrantManager", benivo::icNUMBER},
                               {"FKGrantWriter", "FKGrantWriter", benivo::icNUMBER},
                               {"FKGrantRating", "FKGrantRating", benivo::icNUMBER},
                               {"FKGrantTarget", "FKGrantTarget", benivo::icNUMBER},
                               {"requestedAmount", "requestedAmount", benivo::icNUMBER},
                               {"awardedAmount", "awardedAmount", benivo::icNUMBER},
                               {"FKFund", "FKFund", benivo::icNUMBER},
                               {"FKCampaign", "FKCampaign", benivo::icNUMBER},
                               {"FKAppeal", "FKAppeal", benivo::icNUMBER}};

std::string InsertSql(const cGrant& g) {
  std::string names, values;
  for (const Column& c : kColumns) {
    names += std::string(c.column) + ", ";
    values += Lit(g.Field(c.field), c.kind) + ", ";
  }
  return "INSERT INTO donor_grants (" + names + "CreateUser, CreateDate) VALUES (" + values +
         Lit(g.Field("CreateUser"), benivo::icNUMBER) + ", " + Lit(g.Field("CreateDate"), benivo::icDATE) + ")";
}

std::string UpdateSql(const cGrant& g) {
  // Each piece opens with a blank and the pieces are joined by ", ".
  std::string sql = "UPDATE donor_grants SET";
  for (const Column& c : kColumns) sql += std::string(" ") + c.column + " = " + Lit(g.Field(c.field), c.kind) + ", ";
  return sql + " LastUpdateUser = " + Lit(g.Field("LastUpdateUser"), benivo::icNUMBER) +
         ",  LastUpdateDate = " + Lit(g.Field("LastUpdateDate"), benivo::icDATE) +
         " WHERE Id = " + Lit(g.Field("Id"), benivo::icNUMBER);
}

// Runs `write` in one unit of the document (one transaction). A failure is reported under
// `member` and answers False with nothing written, and the grant takes back what the unit gave it
// (a new grant its old Id, so that a retry inserts it again); once stored, a second save edits the
// row rather than inserting it again. The grant stays as dirty as it was: saved again, it is
// written again.
bool SavedInOneTransaction(cGrant& g, const char* member,
                           const std::function<void(kit::access::Unit&)>& write) {
  try {
    kit::access::Unit unit;
    write(unit);
    unit.AfterCommit([&g] { g.SetIsNew(Variant(false)); });
    unit.Commit();
  } catch (const com::ComError& e) {
    Report(member, e.description());
    return false;
  }
  return true;
}

std::vector<std::int32_t> Ids(const Variant& doc, const std::string& sql) {
  std::vector<std::int32_t> ids;
  ado::RowReader rows(com::Call(doc, "GetDataSet", sql));
  for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) ids.push_back(rows.Value(std::size_t{0}).ToInt32());
  return ids;
}

}  // namespace

GrantsManage::Failure GrantsManage::Check(cGrant& g) {
  const auto fail = [](const std::string& message, std::int32_t code) { return Failure{message, code}; };
  // A funder of 0 is none; any other id is looked up below, and one no donor has is gone.
  if (g.Int("FKDonorId") == 0) return fail("The grant donor is required.", 1500);
  if (benivo::TrimBlanks(g.Text("Name")).empty()) return fail("The grant name is required.", 1501);
  if (g.Int("FKGrantType") <= 1) return fail("The grant type is required.", 1502);
  if (ZeroDate(g.Field("dueDate"))) return fail("The grant due date is required.", 1503);
  if (g.Money("requestedAmount").scaled <= 0) return fail("The grant requested amount is required.", 1504);
  const Variant donor =
      com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "DonorManage"), "GetSmallDonor", g.Int("FKDonorId"));
  if (!donor.IsObject() || donor.IsNothing()) return fail(std::string("The grant donor no longer exists.") + kGone, 1506);
  struct ListRule {
    const char* field;
    const char* key;
    const char* message;
    std::int32_t code;
  };
  static constexpr ListRule kLists[] = {
      {"FKGrantType", "granttype", "The selected grant type no longer exists.", 1507},
      {"FKGrantStatus", "grantstatus", "The selected grant status no longer exists.", 1508},
      {"FKGrantManager", "grantmanager", "The selected grant manager no longer exists.", 1509},
      {"FKGrantWriter", "grantwriter", "The selected grant writer no longer exists.", 1510},
      {"FKGrantRating", "grantrating", "The selected grant rating no longer exists.", 1511},
      {"FKGrantTarget", "granttarget", "The selected grant target no longer exists.", 1512},
      {"FKFund", "fund", "The selected fund no longer exists.", 1513},
      {"FKCampaign", "campaign", "The selected campaign no longer exists.", 1514},
      {"FKAppeal", "giftsource", "The selected appeal no longer exists.", 1515}};
  for (const ListRule& r : kLists)
    if (const std::int32_t id = g.Int(r.field); id != 0 && !IsValidListValue(r.key, id))
      return fail(std::string(r.message) + kGone, r.code);
  const std::int32_t type = g.StatusType();
  const bool decided = type == 3 || type == 4 || type == 5, approved = type == 3 || type == 5;
  // An open host dialog is where a grant is added: one added there starts new or in process.
  const bool adding = com::Get(com::Get(modkit::Shell(), "Dialog"), "IsOpen").ToBool();
  if (type >= 2 && adding)
    return fail("The grant status must be a status type of New or In Process when adding a new grant.", 1516);
  if (type == 2 && ZeroDate(g.Field("submittedDate")))
    return fail("The submitted date is required if the grant status type indicates the grant has been submitted.", 1517);
  if (decided && ZeroDate(g.Field("responseDate")))
    return fail("The response date is required if the grant status type indicates the grant has been approved or declined.",
                1518);
  if (!ZeroDate(g.Field("responseDate")) && !decided)
    return fail("The response date is not valid unless the grant status type indicates the grant has been approved or "
                "declined.",
                1519);
  if (g.Money("awardedAmount").scaled > 0 && !approved)
    return fail("The award amount cannot be greater than zero unless the grant status type indicates the grant has been "
                "approved.",
                1520);
  if (g.State() == 1 && (g.GiftFigure<cGrant::kReceived>().ToCurrency().scaled > 0 ||
                         g.GiftFigure<cGrant::kPledged>().ToCurrency().scaled > 0))
    return fail("The grant status is not valid since the received amount or total pledged is greater than zero.", 1521);
  return {};
}

bool GrantsManage::ValidateGrant(Variant& GrantObject) {
  cGrant* g = AsGrant(GrantObject);
  if (!g) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The Validate method requires a valid grant object");
    return false;
  }
  Failure failure;
  try {
    failure = Check(*g);
  } catch (const com::ComError& e) {
    Report("ValidateGrant", e.description());
    return false;
  }
  if (failure.code == 0) return true;
  // The host's report is outside the handler: what it raises reaches the caller.
  if (failure.code < 1506)
    com::Call(modkit::Shell(), "ErrorUser", failure.message, failure.code);
  else
    com::Call(modkit::Shell(), "ErrorUser", failure.message, failure.code, false);
  return false;
}

bool GrantsManage::InsertGrant(cGrant& g) {
  return SavedInOneTransaction(g, "InsertGrant", [&](kit::access::Unit& unit) {
    g.Store("CreateUser", Variant(kit::CurrentUserId()));
    g.Store("CreateDate", Variant(kit::Now()));
    kit::access::Execute(InsertSql(g));
    kit::access::TakeNewKey(g, unit);
    if (g.HistoryRecord()) WriteHistory(g, 1, "Added");
  });
}

bool GrantsManage::EditGrant(cGrant& g) {
  if (!g.IsDirty() && !g.HistoryRecord()) return true;  // nothing to write
  return SavedInOneTransaction(g, "EditGrant", [&](kit::access::Unit&) {
    if (g.IsDirty()) {
      g.Store("LastUpdateUser", Variant(kit::CurrentUserId()));
      g.Store("LastUpdateDate", Variant(kit::Now()));
      kit::access::Execute(UpdateSql(g));
    }
    if (g.HistoryRecord()) WriteHistory(g, 2, "Edited");
  });
}

bool GrantsManage::UpdateGrant(const Variant& GrantObject, const Variant& Validate, const Variant& ForceUpdate) {
  if (!modkit::IsAllowed(kEditRight)) {
    com::Call(modkit::Shell(), "MsgBox",
              "Based on your current security settings, you are not authorized to add or update a grant.  Contact your "
              "database administrator",
              "Not Authorized To Add or Update Grant");
    return false;
  }
  cGrant* g = AsGrant(GrantObject);
  if (!g) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The UpdateGrant method requires a valid grant object");
    return false;
  }
  Variant lock;  // held until the call returns
  try {
    // Another user's lock is the document's to tell, and its report, when it stops, ends the save
    // through the report below; when it returns, the save ends the same way, since writing would
    // go over the other user's work.
    if (!g->IsNew()) lock = HeldGrantLock(g->Int("Id"));
  } catch (const com::ComError& e) {
    Report("UpdateGrant", e.description());
    return false;
  }
  // The validation answers for its own failures; only what its report raises comes through.
  Variant held(GrantObject.Deref());
  if (Given(Validate, true) && !ValidateGrant(held)) return false;
  try {
    // The insert or edit tells its own failure; the save step has run either way.
    g->IsNew() ? InsertGrant(*g) : EditGrant(*g);
    if (Given(ForceUpdate, true)) kit::RefreshPages();
    return true;
  } catch (const com::ComError& e) {
    Report("UpdateGrant", e.description());
    return false;
  }
}

// Each clean-up step of the delete tells its own failure and leaves the delete to go on: what it
// removed before the failure stays removed with the grant.
bool GrantsManage::DeleteGrantInteractions(std::int32_t id, std::vector<std::string>& files) {
  try {
    const Variant lock = kit::GetLock("grant", id);  // the delete's own, granted again to its holder
    const Variant doc = kit::Document();
    const Variant actions = com::Get(modkit::Modules(), "Actions");
    ado::RowReader rows(com::Call(doc, "GetDataSet",
                                  "SELECT ActionId, ActionGroup, ActionReference FROM actions_actions WHERE actionFKGrantId= " +
                                      kit::VToSQL(Variant(id), benivo::icNUMBER)));
    std::vector<std::pair<std::int32_t, std::string>> doomed;  // the action and its stored file's key
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
      const std::string group = rows.Value("ActionGroup").IsNull() ? "" : rows.Value("ActionGroup").ToString();
      if (group != "Note" && group != "Task" && group != "File") continue;
      std::string key;
      if (group == "File") {
        const Variant ref = rows.Value("ActionReference");
        const std::string r = ref.IsNull() ? std::string() : ref.ToString();
        key = r.substr(0, r.find("::"));
      }
      doomed.emplace_back(rows.Value("ActionId").ToInt32(), key);
    }
    for (const auto& [action, key] : doomed) {
      com::Call(actions, "DeleteAction", action, true);
      // A file goes only with its action, once the delete is committed.
      if (!key.empty()) files.push_back(key);
    }
    return true;
  } catch (const com::ComError& e) {
    Report("DeleteGrantInteractions", e.description());
    return false;
  }
}

bool GrantsManage::DeleteGrantDonations(std::int32_t id) {
  try {
    const Variant lock = kit::GetLock("grant", id);  // the delete's own, granted again to its holder
    const Variant doc = kit::Document();
    const Variant donations = com::Get(com::Get(modkit::Modules(), "Donation"), "Donations");
    // The donations module answers for each gift's delete, a refused one included.
    for (std::int32_t gift : Ids(doc, "SELECT Id FROM donor_gifts WHERE FKGrantId= " + kit::VToSQL(Variant(id), benivo::icNUMBER)))
      com::Call(donations, "Delete", gift, false);
    return true;
  } catch (const com::ComError& e) {
    Report("DeleteGrantDonations", e.description());
    return false;
  }
}

bool GrantsManage::DeleteGrant(const Variant& GrantId, const Variant& DeleteAssociations, Variant& GrantObject) {
  if (!modkit::IsAllowed(kDeleteRight)) {
    com::Call(modkit::Shell(), "MsgBox",
              "Based on your current security settings, you are not authorized to delete a grant.  Contact your "
              "database administrator",
              "Not Authorized To Delete Grant");
    return false;
  }
  const std::string given = GrantId.Deref().ToDisplayString();
  try {
    const std::int32_t id = GrantId.Deref().IsEmpty() ? 0 : GrantId.Deref().ToInt32();
    // An invalid id is told and the call goes on: loading the grant then finds none and says so.
    if (id <= 0)
      com::Call(modkit::Shell(), "ErrorUnexpected",
                "Could not delete grant because grant id is not valid (grantid=" + std::to_string(id) + ")");
    const bool associations = Given(DeleteAssociations, false);
    // Held for the whole delete; as in the save, a lock another user holds ends it, nothing deleted.
    const Variant lock = HeldGrantLock(id);
    // A grant object that names no stored grant is not deleted: its history would tell of a delete
    // that never was.
    cGrant* g = GrantObject.IsMissing() || id <= 0 ? nullptr : AsGrant(GrantObject);
    Variant loaded;
    if (!g) {
      loaded = GetGrant(Variant(id));
      g = AsGrant(loaded);
    }
    if (!g) return false;  // deleted meanwhile
    const Variant doc = kit::Document();
    const std::string n = kit::VToSQL(Variant(id), benivo::icNUMBER);
    std::vector<std::string> files;  // removed from the file store once the delete is committed
    {
      benivo::DocumentTransaction t(doc);
      if (associations) {
        DeleteGrantInteractions(id, files);
        DeleteGrantDonations(id);
      } else {
        // The grant's actions and gifts stay, without the grant; with the associations deleted, the
        // actions of other groups keep pointing at it.
        com::Call(doc, "Execute", "UPDATE actions_actions SET actionFKGrantId = 0 WHERE actionFKGrantId = " + n);
        com::Call(doc, "Execute", "UPDATE donor_gifts SET FKGrantId = 0 WHERE FKGrantId = " + n);
      }
      com::Call(doc, "Execute", "DELETE FROM donor_grants WHERE Id = " + n);
      if (g->HistoryRecord()) WriteHistory(*g, 3, "Deleted");
      kit::RefreshPages();
      t.Commit();
    }
    const Variant provider = com::Get(modkit::App(), "Provider");
    for (const std::string& key : files) {
      try {
        com::Call(provider, "FileStorageDeleteFile", key);
      } catch (const com::ComError& e) {
        // The grant is gone; a stored file the store would not remove is told, not undone.
        Report("DeleteGrantInteractions", e.description());
      }
    }
    return true;
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "Grant could not be deleted (grant=" + given + ", err=" + e.description() + ")",
              std::int32_t{1717});
    return false;
  }
}

const com::DispatchTable& GrantsManage::Table() const {
  using M = GrantsManage;
  static const auto t = com::DispatchTable::Build<M>("GrantsManage")
                            .Method("IsValidGrantAction", &M::IsValidGrantAction)
                            .Method("GetNewGrantsCriteria", &M::GetNewGrantsCriteria)
                            .Method("GetNewGrant", &M::GetNewGrant)
                            .Method("GetGrant", &M::GetGrant)
                            .Method("GetGrants", &M::GetGrants)
                            .Method("GetGrantsBySearch", &M::GetGrantsBySearch)
                            .Method("UpdateGrant", &M::UpdateGrant)
                            .Method("DeleteGrant", &M::DeleteGrant)
                            .Method("ValidateGrant", &M::ValidateGrant)
                            .Method("GrantHasAlertNotes", &M::GrantHasAlertNotes)
                            .Method("GetNextTaskForGrant", &M::GetNextTaskForGrant)
                            .Done();
  return t;
}

}  // namespace grants
