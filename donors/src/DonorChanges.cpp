// Small in-place changes of one donor row and the donor manager's naming members: converting
// a donor and an affiliate into each other and changing the profile (under the donor's record
// lock and the right to edit donors), the generic history entry, the accounting id mapping
// (under the accounting right), the summary sections of the details page, the alert-note
// question, and the display names, salutations, addressees and name forms of DonorNames.h with
// the organisation's defaults.
#include <functional>
#include <optional>

#include "Host.h"
#include "Writes.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "donors/Donor.h"
#include "donors/DonorFields.h"
#include "donors/DonorManage.h"
#include "procedures/donor_names.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors {

using namespace writes;

namespace {

bool RefusedEdit(const char* what) {
  if (Allowed("donors/edit")) return false;
  MsgBox(std::string("Based on your current security settings, you are not authorized to ") + what +
             ".  Contact your database administrator",
         "Not Authorized To Update Donor");
  return true;
}

// The frame of the three in-place changes: right, then one transaction of the lock, the change
// and its history entry (the lock's row goes just before the commit, as a donor save's does),
// then the page update. A refused lock, a refused change or a failure writes nothing; the
// refusal is told once the transaction has ended (no message waits on the user while the
// database is held). The lock's message is the shell's to report: when that report raises, the
// caller gets the lock's message itself, not a failure of the change.
struct Refusal {
  std::string text, title;
};
void LockedChange(DonorManage& manage, const char* member, const com::Variant& donorId,
                  const std::function<std::optional<Refusal>()>& change) {
  if (RefusedEdit("update a donor")) return;
  std::optional<Refusal> refusal;
  com::Variant message{std::string(kLockMessage)};
  bool held = false;
  try {
    Transaction tx;
    com::Variant lock = com::Call(host::Document(), "GetLock", "donor", donorId, com::Ref(message), false);
    if (!com::Get(lock, "Locked").ToBool()) {
      lock = com::Variant();
      tx.Rollback();
      held = true;
    } else {
      refusal = change();
      if (refusal) {
        lock = com::Variant();
        tx.Rollback();
      } else {
        manage.AddGenericDonorHistoryEntry(donorId, com::Variant(std::int32_t{2}));
        lock = com::Variant();
        tx.Commit();
      }
    }
  } catch (const com::ComError& e) {
    host::ReportManageError(member, e);
    return;
  }
  if (held) {
    com::Call(com::Get(host::App(), "Shell"), "ErrorUser", message);
    return;
  }
  if (refusal) {
    MsgBox(refusal->text, refusal->title);
    return;
  }
  ForceUpdate();
}

std::string ChangeStatement(const std::string& column, const com::Variant& value, const com::Variant& donorId) {
  return "UPDATE donor_donors SET " + column + "=" + Lit(value, benivo::icNUMBER) +
         ", dateLastAction= " + Lit(com::Variant(com::Date{benivo::clock::Now()}), benivo::icDATE) +
         ", lastActionBy= " + Lit(com::Variant(CurrentUserId()), benivo::icNUMBER) +
         ", lastAction= " + Lit(com::Variant("Edited"), benivo::icSTRING) +
         " WHERE id=" + Lit(donorId, benivo::icFOREIGN_KEY);
}

com::Variant Defaults() {
  auto manager = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "DefaultValues");
  return com::Call(manager, "GetDefaultValues");
}
std::string DefaultText(const com::Variant& defaults, const char* key) {
  return com::Get(com::Call(defaults, "ItemByKey", "0", key), "DefaultValue").ToDisplayString();
}

names::NameParts Parts(const std::string& prefix, const std::string& first, const std::string& middle,
                       const std::string& last, const std::string& suffix, const std::string& company,
                       const std::string& sp, const std::string& sf, const std::string& sm, const std::string& sl,
                       const std::string& ss) {
  return names::NameParts{prefix, first, middle, last, suffix, company, sp, sf, sm, sl, ss};
}

}  // namespace

void DonorManage::ConvertContactToDonor(const com::Variant& donorId) {
  LockedChange(*this, "ConvertContactToDonor", donorId, [&] {
    Execute(ChangeStatement("entitytype", com::Variant(std::int32_t{0}), donorId));
    return std::optional<Refusal>();
  });
}

void DonorManage::ConvertDonorToContact(const com::Variant& donorId) {
  LockedChange(*this, "ConvertDonorToContact", donorId, [&] {
    com::Variant donor = com::Call(DonorService("DonorManage"), "GetDonor", donorId.ToInt32());
    com::Variant stats = com::Get(com::Get(donor, "Extended"), "DonationStats");
    const bool giving = com::Get(stats, "DonationCount").ToInt32() > 0 ||
                        com::Get(stats, "SoftCreditDonationCount").ToInt32() > 0 ||
                        com::Get(com::Get(com::Get(donor, "RecurringDonationProfiles"), "Items"), "Count").ToInt32() > 0;
    if (giving)
      return std::optional<Refusal>(Refusal{"A Donor that has donations, soft-credit recognitions or recurring donation "
                                            "profiles cannot be changed to an Affiliate Donor",
                                            "Affiliate Donor"});
    Execute(ChangeStatement("entitytype", com::Variant(std::int32_t{1}), donorId));
    return std::optional<Refusal>();
  });
}

void DonorManage::ChangeDonorProfile(const com::Variant& donorId, const com::Variant& profile) {
  LockedChange(*this, "ChangeDonorProfile", donorId, [&] {
    Execute(ChangeStatement("profile", profile, donorId));
    return std::optional<Refusal>();
  });
}

void DonorManage::AddGenericDonorHistoryEntry(const com::Variant& donorId, const com::Variant& action) {
  // A key of no donor gives no donor: reading its display fails (91) and nothing is written.
  com::Variant donor = GetSmallDonor(donorId.ToInt32());
  WriteHistory(com::Variant(), {2, 1, action.ToInt32(), 1, "Edited donor " + Quoted(com::Get(donor, "Display").ToDisplayString())},
               {{donorId.ToInt32(), 1}});
}

com::Variant DonorManage::UpdateDonorAccountingId(std::int32_t donorId, const std::string& accountingId) {
  try {
    Execute("UPDATE donor_donors SET accountingId = " + Lit(com::Variant(accountingId), benivo::icSTRING) +
            " WHERE Id = " + Num(donorId));
    return com::Variant(true);
  } catch (const com::ComError& e) {
    host::ReportManageError("UpdateDonorAccountingId", e);
    return com::Variant(false);
  }
}

com::Variant DonorManage::ResetDonorsQBMapping() {
  try {
    const std::string empty = Lit(com::Variant(""), benivo::icSTRING);
    Execute("UPDATE donor_donors SET accountingId = " + empty + " WHERE AccountingId <> " + empty);
    return com::Variant(true);
  } catch (const com::ComError& e) {
    host::ReportManageError("ResetDonorsQBMapping", e);
    return com::Variant(false);
  }
}

namespace {
// The SDK's registries by name: the summary sections are asked of `Donor`, the reset of `Donors`.
// A registry or an operation the SDK lacks fails the caller as an unknown name.
com::Variant SdkRegistry(const char* name) {
  return com::Get(com::Get(com::Get(host::App(), "Modules"), "Benivo"), name);
}
}  // namespace

void DonorManage::CreateDonorSummarySections(const com::Variant&) {
  com::Variant donor = SdkRegistry("Donor");
  for (const char* key : {"primary-information", "about-information", "donation-statistics"})
    com::Call(donor, "AddDonorSection", key);
}

void DonorManage::CreateDonorSummary(std::int16_t entityType) {
  com::Variant item = com::Call(com::Get(com::Get(host::App(), "Shell"), "QueryString"), "Item", "id");
  const std::int32_t id = (item.IsObject() ? com::Get(item, "Value") : item).ToInt32();
  if (entityType != 0) return;
  com::Variant donor = com::Call(DonorService("DonorManage"), "GetDonor", id);
  if (!donor.IsObject() || donor.IsNothing()) return;
  com::Variant sections = SdkRegistry("Donor");
  com::Call(sections, "SetDonorSection", "primary-information", "Primary Information");
  com::Call(sections, "SetDonorSection", "about-information", "About " + com::Get(donor, "Display").ToDisplayString());
  com::Call(sections, "SetDonorSection", "donation-statistics", "Donation Statistics");
}

void DonorManage::ResetDonorSummary() { com::Call(SdkRegistry("Donors"), "ResetSummary"); }

bool DonorManage::DonorHasAlertNotes(const com::Variant& donorId) {
  com::Variant actions = com::Get(com::Get(host::App(), "Modules"), "Actions");
  com::Variant criteria = com::Call(actions, "NewActionCriteria");
  com::Put(criteria, "Group", "Note");
  com::Variant assignments = com::Call(actions, "GetEntityAssignmentsByEntity", donorId, criteria);
  // The first alert answers; the assignments after it are not read.
  for (const com::Variant& a : com::Items(assignments))
    if (com::Get(a, "IsAlert").ToBool()) return true;
  return false;
}

// ---- names ----

// The stored order as a number; a value that is no number fails the caller (the page), as a
// default value list that cannot be reached does. A database that stores no order (a new one
// holds no default values) names donors in the default order.
std::int32_t DonorManage::GetDisplayNameOrder() {
  const std::string stored = DefaultText(Defaults(), "displayname");
  if (stored.empty()) return names::DisplayNameOrder(stored);
  return com::Variant(stored).ToInt32();
}

com::Variant DonorManage::GetDisplayName(std::int16_t format, const std::string& display, const std::string& prefix,
                                         const std::string& first, const std::string& middle, const std::string& last,
                                         const std::string& suffix, const std::string& company, const std::string& sp,
                                         const std::string& sf, const std::string& sm, const std::string& sl,
                                         const std::string& ss) {
  const std::int16_t order = com::Variant(GetDisplayNameOrder()).ToInt16();
  auto name = names::DisplayName(format, display, Parts(prefix, first, middle, last, suffix, company, sp, sf, sm, sl, ss), order);
  return name ? com::Variant(*name) : com::Variant();
}

std::string DonorManage::GetFormalSalutation(std::int16_t format, const std::string& display, const std::string& prefix,
                                             const std::string& first, const std::string& middle,
                                             const std::string& last, const std::string& suffix,
                                             const std::string& company, const std::string& sp, const std::string& sf,
                                             const std::string& sm, const std::string& sl, const std::string& ss) {
  return names::FormalSalutation(format, display, Parts(prefix, first, middle, last, suffix, company, sp, sf, sm, sl, ss));
}

std::string DonorManage::GetInformalSalutation(std::int16_t format, const std::string& display,
                                               const std::string& prefix, const std::string& first,
                                               const std::string& middle, const std::string& last,
                                               const std::string& suffix, const std::string& company,
                                               const std::string& sp, const std::string& sf, const std::string& sm,
                                               const std::string& sl, const std::string& ss) {
  return names::InformalSalutation(format, display, Parts(prefix, first, middle, last, suffix, company, sp, sf, sm, sl, ss));
}

namespace {
std::pair<std::string, std::string> Layout() {
  com::Variant defaults = Defaults();
  std::string layout = DefaultText(defaults, "organizationaddressee");
  std::string attention = DefaultText(defaults, "organizationattention");
  return {layout.empty() ? "1" : layout, attention.empty() ? "ATTN" : attention};
}
}  // namespace

std::string DonorManage::GetFormalAddressee(std::int16_t format, const std::string& display, const std::string& prefix,
                                            const std::string& first, const std::string& middle,
                                            const std::string& last, const std::string& suffix,
                                            const std::string& company, const std::string& sp, const std::string& sf,
                                            const std::string& sm, const std::string& sl, const std::string& ss) {
  auto [layout, attention] = Layout();
  return names::FormalAddressee(format, display, Parts(prefix, first, middle, last, suffix, company, sp, sf, sm, sl, ss),
                                layout, attention);
}

std::string DonorManage::GetInformalAddressee(std::int16_t format, const std::string& display,
                                              const std::string& prefix, const std::string& first,
                                              const std::string& middle, const std::string& last,
                                              const std::string& suffix, const std::string& company,
                                              const std::string& sp, const std::string& sf, const std::string& sm,
                                              const std::string& sl, const std::string& ss) {
  auto [layout, attention] = Layout();
  return names::InformalAddressee(format, display, Parts(prefix, first, middle, last, suffix, company, sp, sf, sm, sl, ss),
                                  layout, attention);
}

com::Variant DonorManage::GetDonorInfo(const com::Variant& one, const com::Variant& two) {
  auto person = [](const com::Variant& v) -> std::optional<names::Person> {
    if (!v.IsObject() || v.IsNothing()) return std::nullopt;
    auto text = [&](const char* m) {
      com::Variant x = com::Get(v, m);
      if (x.IsNull()) com::Raise(94, "DonorManage", "Invalid use of Null");
      return x.ToDisplayString();
    };
    return names::Person{text("Title"), text("FName"), text("MName"), text("LName"), text("Suffix")};
  };
  auto info = names::DonorInfo(person(one), person(two));
  std::vector<com::Variant> items;
  for (auto& e : info) items.push_back(e ? com::Variant(*e) : com::Variant());
  return com::Variant(com::SafeArray::FromVector(std::move(items)));
}

}  // namespace donors
