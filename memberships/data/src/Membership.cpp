// The membership record and collection (see memberships/Membership.h).
#include "memberships/Membership.h"

#include <algorithm>
#include <map>
#include <span>

#include "Access.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "kit/GiftFigures.h"
#include "procedures/gift_rows.h"
#include "procedures/money_text.h"

namespace memberships {

using com::Variant;
using namespace detail;

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

constexpr bool kUntracked = false, kReadOnly = true;

// In the interface's order; Id and the state are the module's own to set.
constexpr FieldDef kFields[] = {{"ObjectType", FieldType::Text, kUntracked, kReadOnly},
                                {"Id", FieldType::Int32, kUntracked, kReadOnly},
                                {"FKDonorId", FieldType::Int32},
                                {"FKMembershipProgram", FieldType::Int32},
                                {"FromMembershipId", FieldType::Int32},
                                {"FKMembershipLevel", FieldType::Int32},
                                {"Dues", FieldType::Currency},
                                {"DuesPaid", FieldType::Currency},
                                {"StartDate", FieldType::Date},
                                {"ExpireDate", FieldType::Date},
                                {"InactiveDate", FieldType::Date},
                                {"BenefitSent", FieldType::Date},
                                {"StatusChangeDate", FieldType::Date},
                                {"FKMembershipStatus", FieldType::Int32},
                                {"StatusType", FieldType::Int32, kUntracked},
                                {"StatusTypeLoaded", FieldType::Bool, kUntracked},
                                {"MembershipType", FieldType::Int32},
                                {"Notes", FieldType::Text},
                                {"CreateUser", FieldType::Int32, kUntracked},
                                {"CreateDate", FieldType::Date, kUntracked},
                                {"LastUpdateUser", FieldType::Int32, kUntracked},
                                {"LastUpdateDate", FieldType::Date, kUntracked},
                                {"HistoryRecord", FieldType::Bool, kUntracked}};

bool IsZero(com::Date d) { return d.days == 0; }

}  // namespace

namespace {

// A few hundred ids to a statement keep each statement short on a long list.
constexpr std::size_t kIdsPerStatement = 400;

// Counts the changes of programs and levels this module made; a list's names read before the
// latest change are read again.
std::uint64_t namesGeneration = 1;

// The names of the programs and levels with the ids given (those above 0), both kinds in one
// statement of at most kIdsPerStatement ids of each; an id without a row is not answered.
void ReadNames(const std::set<std::int32_t>& programs, const std::set<std::int32_t>& levels,
               std::map<std::int32_t, std::string>& programNames, std::map<std::int32_t, std::string>& levelNames) {
  auto p = programs.lower_bound(1), l = levels.lower_bound(1);
  const auto list = [](std::set<std::int32_t>::const_iterator& at, const std::set<std::int32_t>& ids) {
    std::string text;
    for (std::size_t n = 0; at != ids.end() && n < kIdsPerStatement; ++at, ++n) text += (text.empty() ? "" : ",") + Num(*at);
    return text;
  };
  while (p != programs.end() || l != levels.end()) {
    std::string sql;
    if (const std::string ids = list(p, programs); !ids.empty())
      sql = "SELECT 1 As Kind, Id, [Value] FROM donor_list_membership_programs WHERE Id IN (" + ids + ")";
    if (const std::string ids = list(l, levels); !ids.empty())
      sql += (sql.empty() ? "" : " UNION ALL ") +
             std::string("SELECT 2 As Kind, Id, [Value] FROM donor_list_membership_levels WHERE Id IN (") + ids + ")";
    ado::RowReader rows(DataSet(sql));
    for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
      const Variant name = rows.Value(std::size_t{2});
      auto& names = rows.Value(std::size_t{0}).ToInt32() == 1 ? programNames : levelNames;
      names[rows.Value(std::size_t{1}).ToInt32()] = name.IsNull() || name.IsEmpty() ? std::string() : name.ToDisplayString();
    }
  }
}

std::string NameOf(const std::map<std::int32_t, std::string>& names, std::int32_t id) {
  const auto found = names.find(id);
  return found == names.end() ? std::string() : found->second;
}

}  // namespace

void cMembership::NamesChanged() { ++namesGeneration; }

cMembership::cMembership() : FieldRecord("cMembership", kFields) {
  Store("ObjectType", Variant("Membership"));
  Store("HistoryRecord", Variant(true));
}

std::int32_t cMembership::State() const {
  const std::int32_t type = StatusType();
  return type == 1 ? stateActive : type == 2 ? statePending : stateInactive;
}

std::string cMembership::Display() {
  // Nothing is kept past one reading of the names: every read looks the program and the level
  // up, alone or with the other memberships of its list, so a name changed since the membership
  // was read shows at once. One that no longer exists reads as an empty name: a deleted code
  // never makes a membership unlistable.
  const std::int32_t program = Int("FKMembershipProgram"), level = Int("FKMembershipLevel");
  std::string programName, levelName;
  if (names_) {
    NamesBatch& b = *names_;
    const auto asked = [](const std::set<std::int32_t>& ids, std::int32_t id) { return id <= 0 || ids.count(id) > 0; };
    if (b.serial == 0 || b.serial == namesTaken_ || b.generation != namesGeneration || !asked(b.programs, program) ||
        !asked(b.levels, level)) {
      if (program > 0) b.programs.insert(program);
      if (level > 0) b.levels.insert(level);
      std::map<std::int32_t, std::string> programNames, levelNames;
      ReadNames(b.programs, b.levels, programNames, levelNames);
      b.programNames = std::move(programNames);
      b.levelNames = std::move(levelNames);
      b.generation = namesGeneration;
      ++b.serial;
    }
    namesTaken_ = b.serial;
    programName = NameOf(b.programNames, program);
    levelName = NameOf(b.levelNames, level);
  } else {
    std::map<std::int32_t, std::string> programNames, levelNames;
    ReadNames({program}, {level}, programNames, levelNames);
    programName = NameOf(programNames, program);
    levelName = NameOf(levelNames, level);
  }
  const com::Date start = When("StartDate");
  return programName + " - " + levelName + " " + (IsZero(start) ? std::string() : benivo::ShortDateText(start));
}

Variant cMembership::HistoryEntry() {
  if (historyEntry_.IsEmpty()) historyEntry_ = com::Call(History(), "GetNewHistoryEntry");
  return historyEntry_;
}

void cMembership::SetFKMembershipStatus(const Variant& v) {
  Put("FKMembershipStatus", v);
  if (Flag("StatusTypeLoaded")) return;
  Store("StatusType", Variant(std::int32_t{0}));
  const Variant type = Scalar("SELECT StatusType FROM donor_list_membership_statuses WHERE Id= " +
                              Sql(Field("FKMembershipStatus"), kNumber));
  if (!type.IsEmpty() && !type.IsNull()) Store("StatusType", type);
}

void cMembership::SetStatusType(const Variant& v) {
  Store("StatusType", v);
  Store("StatusTypeLoaded", Variant(true));
}

void cMembership::TakeFigures(const events::kit::GiftFigures* read) {
  Figures f;
  if (read) {
    const events::kit::GiftFigures& g = *read;
    f.hasDonations = g.any;
    // Only received payments with an amount count as gifts.
    f.receivedAmount = g.received;
    f.numberDonations = g.receivedAmounts;
    f.largestDonation = g.largest;
    f.totalPledged = g.pledged;
    f.firstPledgePayment = g.firstPledgePayment;
    f.lastPledgePayment = g.lastPledgePayment;
    f.nextPaymentDue = g.nextPaymentDue;
    if (f.numberDonations > 0)
      f.averageDonation =
          Variant(static_cast<double>(f.receivedAmount.scaled) / com::Currency::kScale / f.numberDonations).ToCurrency();
  }
  figures_ = f;
  // Figures taken before the membership had a key stay those of no gifts, its rows none.
  if (Int("Id") <= 0) donationRecordSet_ = Variant::Nothing();
}

const cMembership::Figures& cMembership::DonationFigures() {
  if (!figures_ && batch_ && Int("Id") > 0) {
    if (!batch_->read) {
      // A few hundred ids to a statement keep each statement short on a long list.
      std::map<std::int32_t, events::kit::GiftFigures> all;
      const std::span<const std::int32_t> ids(batch_->ids);
      for (std::size_t at = 0; at < ids.size(); at += kIdsPerStatement)
        all.merge(events::kit::ReadGiftFigures("FKMembershipId", ids.subspan(at, std::min(kIdsPerStatement, ids.size() - at))));
      batch_->read = std::move(all);
    }
    const auto found = batch_->read->find(Int("Id"));
    TakeFigures(found != batch_->read->end() ? &found->second : nullptr);
  }
  if (!figures_) LoadDonationStats();
  return *figures_;
}

void cMembership::LoadDonationStats() {
  const Variant rs = ReadDonationRows();
  donationRecordSet_ = rs;
  events::kit::GiftFigures read;
  if (!rs.IsNothing()) {
    {
      ado::RowReader rows(rs, false);
      for (; !rows.AtEnd(); rows.MoveNext())
        events::kit::AddPayment(read, rows.Value("actualDate"), rows.Value("creditamount"), rows.Value("expectedDate"),
                                rows.Value("expectedAmount"), rows.Value("pledge"));
    }
    com::Call(rs, "MoveFirst");
  }
  TakeFigures(rs.IsNothing() ? nullptr : &read);
}

void cMembership::ReadDonationFigures(const std::vector<cMembership*>& memberships) {
  std::vector<std::int32_t> ids;
  for (const cMembership* m : memberships)
    if (!m->figures_ && m->Int("Id") > 0) ids.push_back(m->Int("Id"));
  std::map<std::int32_t, events::kit::GiftFigures> read;
  if (!ids.empty()) read = events::kit::ReadGiftFigures("FKMembershipId", ids);
  for (cMembership* m : memberships) {
    if (m->figures_) continue;
    const auto found = m->Int("Id") > 0 ? read.find(m->Int("Id")) : read.end();
    m->TakeFigures(found != read.end() ? &found->second : nullptr);
  }
}

Variant cMembership::DonationRecordSet() {
  if (!donationRecordSet_) {
    // The first read of any of the gift figures reads them all with these rows; figures read
    // with a list's others came without them, so the rows are read on their own.
    if (!figures_) LoadDonationStats();
    else donationRecordSet_ = ReadDonationRows();
  }
  return *donationRecordSet_;
}

std::string cMembership::DonationRowsSql(std::int32_t id) {
  return benivo::GiftPaymentRowsSql(benivo::modCommon::IsSqlServerDocument(), Sql(Variant(true), kBool),
                                    "(donor_gifts.FKMembershipId = " + Num(id) + ") And (donor_gifts.Deleted = 0)",
                                    "donor_gifts.created DESC, donor_gifts.id DESC, donor_gifts_payments.expectedDate DESC");
}

Variant cMembership::ReadDonationRows() {
  if (Int("Id") <= 0) return Variant::Nothing();
  Variant rs = DataSet(DonationRowsSql(Int("Id")));
  if (rs.IsNothing() || rs.IsEmpty()) return Variant::Nothing();
  ado::RowReader rows(rs, false);
  if (rows.AtEnd()) return Variant::Nothing();
  com::Call(rs, "MoveFirst");
  return rs;
}

const com::DispatchTable& cMembership::Table() const {
  using M = cMembership;
  // The record's own members stand between its fields as the interface lists them: IsNew first,
  // IsDirty after ObjectType, Display after Id, the status and its type after StatusChangeDate,
  // State after StatusTypeLoaded, the history entry and the gift figures after HistoryRecord.
  const auto After = [](const char* field, int place) { return SlotAfter(kFields, field, place); };
  static const auto t =
      com::DispatchTable::Build<M>("cMembership")
          .Get("IsNew", &M::IsNew)
          .Get("IsDirty", &M::IsDirty, After("ObjectType", 1))
          .Get("Display", &M::Display, After("Id", 1))
          .Property("FKMembershipStatus", &M::FKMembershipStatus, &M::SetFKMembershipStatus,
                    After("StatusChangeDate", 1))
          .Property("StatusType", &M::StatusType, &M::SetStatusType, After("FKMembershipStatus", 1))
          .Get("State", &M::State, After("StatusTypeLoaded", 1))
          .Get("HistoryEntry", &M::HistoryEntry, After("HistoryRecord", 1))
          .Get("hasDonations", &M::HasDonations, After("HistoryRecord", 2))
          .Get("receivedAmount", &M::ReceivedAmount, After("HistoryRecord", 3))
          .Get("numberDonations", &M::NumberDonations, After("HistoryRecord", 4))
          .Get("averageDonation", &M::AverageDonation, After("HistoryRecord", 5))
          .Get("largestDonation", &M::LargestDonation, After("HistoryRecord", 6))
          .Get("totalPledged", &M::TotalPledged, After("HistoryRecord", 7))
          .Get("firstPledgePayment", &M::FirstPledgePayment, After("HistoryRecord", 8))
          .Get("lastPledgePayment", &M::LastPledgePayment, After("HistoryRecord", 9))
          .Get("nextPaymentDue", &M::NextPaymentDue, After("HistoryRecord", 10))
          .Get("donationRecordSet", &M::DonationRecordSet, After("HistoryRecord", 11))
          .Done();
  return t;
}

void cMemberships::AddKeyed(const Variant& m, std::int32_t id) {
  Variant key(std::to_string(id));
  Add(m, key);
}

std::int32_t cMemberships::CountState(std::int32_t state) const {
  std::int32_t n = 0;
  for (const Variant& v : View())
    if (auto* m = Maybe<cMembership>(v); m && m->State() == state) ++n;
  return n;
}

const com::DispatchTable& cMemberships::Table() const {
  using C = cMemberships;
  static const auto t = com::DispatchTable::Build<C>("cMemberships")
                            .Inherit(KeyedCollection::MembersOf(
                                events::kit::kSortedItemsMember | events::kit::kItemsMember | events::kit::kOrderMembers |
                                    events::kit::kNewEnumName,
                                "cMemberships"))
                            .Get("ActiveMemberships", &C::ActiveMemberships)
                            .Get("PendingMemberships", &C::PendingMemberships)
                            .Get("InactiveMemberships", &C::InactiveMemberships)
                            .Done();
  return t;
}

}  // namespace memberships
