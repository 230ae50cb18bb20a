// The grant, its collection and the search criteria (see grantsdata/Grant.h).
#include "grantsdata/Grant.h"

#include "ado/row_reader.h"
#include "com/late.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "procedures/common.h"

namespace grants {

using com::Variant;

namespace {

using kit::FieldDef;
using kit::FieldType;

// Names for the two bare flags of a FieldDef: the third entry false for a field outside change
// tracking, the fourth true for a read-only one. Id has both.
constexpr bool kUntracked = false, kReadOnly = true;

// The stored columns, in the order of the row; the audit columns never mark the grant changed.
constexpr FieldDef kGrantFields[] = {{"Id", FieldType::Int32, kUntracked, kReadOnly},
                                     {"FKDonorId", FieldType::Int32},
                                     {"Name", FieldType::Text},
                                     {"Description", FieldType::Text},
                                     {"FKGrantType", FieldType::Int32},
                                     {"FKGrantStatus", FieldType::Int32},
                                     {"dueDate", FieldType::Date},
                                     {"submittedDate", FieldType::Date},
                                     {"expectedResponseDate", FieldType::Date},
                                     {"responseDate", FieldType::Date},
                                     {"responseReason", FieldType::Text},
                                     {"FKGrantManager", FieldType::Int32},
                                     {"FKGrantWriter", FieldType::Int32},
                                     {"FKGrantRating", FieldType::Int32},
                                     {"FKGrantTarget", FieldType::Int32},
                                     {"requestedAmount", FieldType::Currency},
                                     {"awardedAmount", FieldType::Currency},
                                     {"FKFund", FieldType::Int32},
                                     {"FKCampaign", FieldType::Int32},
                                     {"FKAppeal", FieldType::Int32},
                                     {"CreateUser", FieldType::Int32, kUntracked},
                                     {"CreateDate", FieldType::Date, kUntracked},
                                     {"LastUpdateUser", FieldType::Int32, kUntracked},
                                     {"LastUpdateDate", FieldType::Date, kUntracked}};
// The zero-based place of FKGrantStatus in kGrantFields (Id is 0, FKGrantType 4). Changed compares
// against it, so a column added, removed or moved ahead of the status must be matched here, or the
// type lookup would hang on another field.
constexpr std::size_t kStatusField = 5;

}  // namespace

// Types outside 3 to 6 fall to open, including the 0 of a grant whose status or type was not
// found. So 3 gives 2, 5 gives 3, and 0 or 7 gives 1. The collection's counts and the search's
// State condition both rest on this mapping.
std::int32_t StateOfStatusType(std::int32_t statusType) {
  if (statusType == 3) return 2;
  if (statusType >= 4 && statusType <= 6) return 3;
  return 1;
}

cGrant::cGrant() : FieldRecord("cGrant", kGrantFields) {}

// The flag goes on with the type, so a loader can give the type first and then write FKGrantStatus
// without a query. GetGrantsBySearch turns the flag off again afterwards, so that a later change
// of status is looked up.
void cGrant::SetStatusType(const Variant& v) {
  statusType_ = v.Deref().ToInt32();
  statusTypeLoaded_ = true;
}

// Keeps the type in step with the status: a write of FKGrantStatus runs one query, other fields
// cost nothing. The flag is not cleared here, so while it is on every write of the status leaves
// the type as it stands, until SetStatusTypeLoaded(false).
void cGrant::Changed(std::size_t index) {
  if (index != kStatusField || statusTypeLoaded_) return;
  // The new status's type, unless a loader gave it already.
  statusType_ = 0;
  // Reads the status back through Field, so it relies on the new value being stored before this
  // hook runs.
  ado::RowReader rows(com::Call(kit::Document(), "GetDataSet",
                                "SELECT StatusType FROM donor_list_grant_statuses WHERE Id= " +
                                    kit::VToSQL(Field("FKGrantStatus"), benivo::icNUMBER)));
  // No recordset, no row or a Null type leaves the 0 set above, so the grant counts as open
  // instead of keeping the old status's state.
  if (rows.HasRecordset() && !rows.AtEnd()) {
    const Variant type = rows.Value(std::size_t{0});
    if (!type.IsNull()) statusType_ = type.ToInt32();
  }
}

// Later reads hand out the same entry, so what a caller has set on it is still there when the
// entry is read again.
Variant cGrant::HistoryEntry() {
  if (!historyEntry_.IsObject())
    historyEntry_ = com::Call(com::Get(com::Get(com::Get(kit::RequireApplication(), "Modules"), "Provider"), "History"),
                              "GetNewHistoryEntry");
  return historyEntry_;
}

// The grant's own members stand where its interface lists them: the status type, its flag and
// the state after FKGrantStatus; the history and the figures after the audit fields.
const com::DispatchTable& cGrant::Table() const {
  using G = cGrant;
  // Gives the slot that lies `place` positions after a stored field: StatusType, StatusTypeLoaded
  // and State take places 1, 2 and 3 after FKGrantStatus. Two members after the same field need
  // different places, and a new one in the middle shifts those behind it.
  const auto after = [](std::string_view field, int place) { return SlotAfter(kGrantFields, field, place); };
  // The stored fields come in through StateMembers; only the grant's own members are listed. The
  // gift figures go through GiftFigure, so reading any of them by name can run the grant's gift
  // statement.
  static const auto t = com::DispatchTable::Build<G>("cGrant")
                            .Inherit(StateMembers())
                            .Property("StatusType", &G::StatusType, &G::SetStatusType, after("FKGrantStatus", 1))
                            .Property("StatusTypeLoaded", &G::StatusTypeLoaded, &G::SetStatusTypeLoaded, after("FKGrantStatus", 2))
                            .Get("State", &G::State, after("FKGrantStatus", 3))
                            .Property("HistoryRecord", &G::HistoryRecord, &G::SetHistoryRecord, after("LastUpdateDate", 1))
                            .Get("HistoryEntry", &G::HistoryEntry, after("LastUpdateDate", 2))
                            .Get("hasDonations", &G::GiftFigure<kHasDonations>, after("LastUpdateDate", 3))
                            .Get("receivedAmount", &G::GiftFigure<kReceived>, after("LastUpdateDate", 4))
                            .Get("numberDonations", &G::GiftFigure<kNumber>, after("LastUpdateDate", 5))
                            .Get("averageDonation", &G::GiftFigure<kAverage>, after("LastUpdateDate", 6))
                            .Get("largestDonation", &G::GiftFigure<kLargest>, after("LastUpdateDate", 7))
                            .Get("totalPledged", &G::GiftFigure<kPledged>, after("LastUpdateDate", 8))
                            .Get("firstPledgePayment", &G::GiftFigure<kFirst>, after("LastUpdateDate", 9))
                            .Get("lastPledgePayment", &G::GiftFigure<kLast>, after("LastUpdateDate", 10))
                            .Get("nextPaymentDue", &G::GiftFigure<kNext>, after("LastUpdateDate", 11))
                            .Get("donationRecordSet", &G::GiftFigure<kRecordSet>, after("LastUpdateDate", 12))
                            .Get("NextTaskString", &G::NextTaskString, after("LastUpdateDate", 13))
                            .Done();
  return t;
}

// Counts afresh on each call and keeps no totals, so a status changed after the grant was added
// shows at once. Grants of types 0, 3, 3 and 5 give 1 open, 2 active and 1 closed.
std::int32_t cGrants::CountState(std::int32_t state) const {
  std::int32_t n = 0;
  // An item that is not a cGrant fails the cast and is passed over.
  for (const Variant& item : View())
    if (auto* g = dynamic_cast<cGrant*>(item.Deref().RawDispatch()); g && g->State() == state) ++n;
  return n;
}

const com::DispatchTable& cGrants::Table() const {
  using C = cGrants;
  // The mask picks which of the base collection's members this class exposes; the three counts are
  // added to them.
  static const auto t = com::DispatchTable::Build<C>("cGrants")
                            .Inherit(KeyedCollection::MembersOf(
                                kit::kSortedItemsMember | kit::kItemsMember | kit::kOrderMembers | kit::kNewEnumName, "cGrants"))
                            .Get("OpenGrants", &C::OpenGrants)
                            .Get("ActiveGrants", &C::ActiveGrants)
                            .Get("ClosedGrants", &C::ClosedGrants)
                            .Done();
  return t;
}

}  // namespace grants
