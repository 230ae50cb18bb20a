#include "importhandlers/MembershipHandler.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/Procedures.h"
#include "importhandlers/cMapFields.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/text.h"

namespace bvhandler {

namespace {

constexpr const char* kMembershipTable = "donor_memberships";

void AddMapping(com::Collection& map, cMapFields* item, std::int32_t id, const std::string& name,
                const std::string& type, const std::string& other, const std::string& sourceName) {
  com::ComPtr<cMapFields> made;
  if (!item) {
    made = com::MakeObject<cMapFields>();
    item = made.get();
  }
  item->BenivoId = id;
  item->BenivoName = name;
  item->BenivoType = com::Variant(type).ToInt32();
  item->BenivoOther = other;
  item->SourceName = sourceName;
  if (made) map.Add(com::Variant(static_cast<com::IDispatch*>(made.get())), sourceName);
}

com::Variant SessionValue(const std::string& key) {
  auto app = benivo::RequireApplication();
  return com::Get(com::Get(com::Variant(app.get()), "Session"), "Value", key);
}

// The configuration text as a whole number; an unset or non-numeric value fails the call.
std::int32_t Configuration(const std::string& text) { return com::Variant(text).ToInt32(); }

double OutstandingDues(const com::Variant& context, std::int32_t membershipId) {
  if (membershipId <= 0) return 0;
  DestinationConnection cn(context, State().destinationDsn);
  const com::Variant dues =
      cn.Scalar("SELECT outstandingDues FROM vw_donor_memberships WHERE MembershipId = " + SqlNumber(membershipId));
  return dues.IsEmpty() ? 0 : dues.ToCurrency().scaled / 10000.0;
}

}  // namespace

// ---- levels ----

cMembershipLevelHandler::cMembershipLevelHandler() : MapHandlerBase(&LibraryState::membershipLevels) {}

void cMembershipLevelHandler::Add(std::int32_t id, const std::string& name, const std::string& type,
                                  const std::string& other, const std::string& sourceName) {
  AddMapping(Map(), Find<cMapFields>(sourceName), id, name, type, other, sourceName);
}

com::Variant cMembershipLevelHandler::GetValue(const com::Variant& context, const com::Variant& oSource,
                                               const std::string&, std::int16_t, std::int16_t, const std::string&,
                                               const std::string&, const std::string& sParam3, std::int16_t,
                                               const com::Variant&) {
  if (importMode_ != 3) return {};
  if (sParam3 == "?IGNORE?") return com::Variant(std::int32_t{0});
  CopyDestination(context);
  const com::Variant value = SourceValue(oSource, sParam3);
  if (value.IsNull()) return com::Variant(std::int32_t{0});
  auto* item = Find<cMapFields>(benivo::TrimBlanks(value.ToDisplayString()));
  return com::Variant(item ? item->BenivoId : std::int32_t{0});
}

const com::DispatchTable& cMembershipLevelHandler::Table() const {
  using C = cMembershipLevelHandler;
  static const auto table = com::DispatchTable::Build<C>("cMembershipLevelHandler")
                                .Method("Init", &C::Init)
                                .Method("DoAction", &C::DoAction)
                                .Method("GetValue", &C::GetValue)
                                .Method("Add", &C::Add)
                                .Method("RemoveAll", &C::RemoveAll)
                                .Method("Remove", &C::Remove)
                                .Method("Item", &C::Item, com::DISPID_VALUE)
                                .Get("Count", &C::Count)
                                .Get("MembershipLevelsLoaded", &C::MembershipLevelsLoaded)
                                .NewEnum(&C::NewEnum)
                                .Get("NewEnum", &C::NewEnum)
                                .Method("Reset", &C::Reset)
                                .Done();
  return table;
}

// ---- memberships ----

cMembershipHandler::cMembershipHandler() : MapHandlerBase(&LibraryState::membershipStatuses) {}

void cMembershipHandler::Add(std::int32_t id, const std::string& name, const std::string& type,
                             const std::string& sourceName) {
  AddMapping(Map(), Find<cMapFields>(sourceName), id, name, type, std::string(), sourceName);
}

std::int32_t cMembershipHandler::FindMembership(const com::Variant& context, std::int32_t donorId,
                                                std::int32_t statusType) {
  DestinationConnection cn(context, State().destinationDsn);
  const com::Variant id = cn.Scalar(
      "SELECT donor_memberships.id FROM donor_memberships INNER JOIN donor_list_membership_statuses ON "
      "donor_list_membership_statuses.Id = donor_memberships.FKMembershipStatus WHERE FKDOnorId = " +
      SqlNumber(donorId) + " AND donor_list_membership_statuses.StatusType = " + SqlNumber(statusType));
  return id.IsEmpty() || id.IsNull() ? 0 : id.ToInt32();
}

void cMembershipHandler::InactivateMembership(const com::Variant& context, std::int32_t membershipId) {
  if (membershipId <= 0) return;
  DestinationConnection cn(context, State().destinationDsn);
  const com::Variant inactive =
      cn.Scalar("SELECT TOP 1 id FROM donor_list_membership_statuses WHERE statusType = 3 ORDER BY [Order]");
  const std::int32_t status = inactive.IsNumber() ? inactive.ToInt32() : 3;
  const std::string now = SqlDate(cn, com::Date{benivo::clock::Now()});
  cn.Run("UPDATE donor_memberships SET inactiveDate = " + now + ", statusChangeDate = " + now +
         ", FKMembershipStatus = " + SqlNumber(status) + " WHERE id = " + SqlNumber(membershipId));
}

void cMembershipHandler::OnRowWritten(const com::Variant& context, const com::Variant&, const std::string& tableName) {
  if (!pendingInactivation_ || !com::EqualsNoCase(tableName, kMembershipTable)) return;
  const std::int32_t id = pendingInactivation_;
  pendingInactivation_ = 0;
  CopyDestination(context);
  InactivateMembership(context, id);
}

com::Variant cMembershipHandler::GetValue(const com::Variant& context, const com::Variant& oSource,
                                          const std::string& sHandler, std::int16_t, std::int16_t,
                                          const std::string&, const std::string&, const std::string& sParam3,
                                          std::int16_t, const com::Variant& defaultValue) {
  const std::vector<std::string> parts = SplitHandler(sHandler);
  const std::string selector = parts.size() >= 5 ? com::ToUpper(parts[4]) : std::string();
  if (importMode_ != 3) return selector == "PROCESSMEMBERSHIP" ? com::Variant(true) : com::Variant();
  if (parts.size() < 5) return com::Variant(std::int32_t{1});
  CopyDestination(context);  // every selector reads the destination of this run, not the last one copied
  const std::int32_t donorId = LookupHandler(oSource, "donor_donors", "id", "0").ToInt32();
  // Read for every selector (without the application object every call fails); converted
  // where a selector compares it.
  const std::string configuration = SessionValue("import-membership-config").ToString();
  const bool ignored = sParam3 == "?IGNORE?";
  // The mapped status of the source value: its id and status type, both 0 when not mapped.
  auto status = [&](const com::Variant& value) -> std::pair<std::int32_t, std::int32_t> {
    auto* item = Find<cMapFields>(benivo::TrimBlanks(value.ToDisplayString()));
    return item ? std::pair{item->BenivoId, item->BenivoType} : std::pair{0, 0};
  };
  auto current = [](std::int32_t type) { return type == 1 || type == 2; };

  if (selector == "MEMBERSHIPSTATUS") {
    pendingInactivation_ = 0;  // one that no saved row took belonged to a row that was not written
    if (ignored) return com::Variant(std::int32_t{0});
    const com::Variant value = SourceValue(oSource, sParam3);
    if (value.IsNull()) return com::Variant(std::int32_t{0});
    const auto [id, type] = status(value);
    if (Configuration(configuration) == 1 && current(type)) {
      const std::int32_t earlier = FindMembership(context, donorId, type);
      if (earlier > 0) pendingInactivation_ = earlier;
    }
    return com::Variant(id);
  }
  if (selector == "UPDATEMEMBERSHIPID") {
    if (ignored) return com::Variant(false);
    if (Configuration(configuration) != 2) return defaultValue;
    const com::Variant value = SourceValue(oSource, sParam3);
    if (value.IsNull()) return defaultValue;
    const auto [id, type] = status(value);
    return com::Variant(current(type) ? std::to_string(FindMembership(context, donorId, type)) : std::string("0"));
  }
  if (selector == "PROCESSMEMBERSHIP") {
    if (ignored) return com::Variant(false);
    if (Configuration(configuration) != 0) return com::Variant(true);
    const com::Variant value = SourceValue(oSource, sParam3);
    if (value.IsNull()) return com::Variant(std::string("True"));
    const auto [id, type] = status(value);
    const bool has = current(type) && FindMembership(context, donorId, type) > 0;
    return com::Variant(std::string(has ? "False" : "True"));
  }
  if (selector == "ASSOCIATEOUTSTANDING") {
    if (!ToBoolean(com::Variant(SourceValue(oSource, sParam3).ToString()))) return com::Variant(std::int32_t{0});
    const com::Variant setting = SessionValue("import-membership-association-config");
    const std::int32_t config = setting.IsEmpty() ? 0 : setting.ToInt32();
    // The memberships are looked up only where the configuration reads them.
    auto m1 = [&] { return FindMembership(context, donorId, 1); };
    auto m2 = [&] { return FindMembership(context, donorId, 2); };
    auto pick = [&](std::int32_t first, std::int32_t second) {
      if (first > 0 && second <= 0) return first;
      if (second > 0 && first <= 0) return second;
      if (first > 0 && second > 0) {
        if (OutstandingDues(context, first) > 0) return first;
        if (OutstandingDues(context, second) > 0) return second;
        return first;
      }
      return 0;
    };
    switch (config) {
      case 0: {
        const std::int32_t first = m1();
        return com::Variant(pick(first, m2()));
      }
      case 1: {
        const std::int32_t first = m1();
        return com::Variant(pick(m2(), first));
      }
      case 2: return com::Variant(m1());
      case 3: return com::Variant(m2());
      default: return com::Variant(std::int32_t{0});
    }
  }
  return com::Variant(std::int32_t{1});
}

const com::DispatchTable& cMembershipHandler::Table() const {
  using C = cMembershipHandler;
  static const auto table = com::DispatchTable::Build<C>("cMembershipHandler")
                                .Method("Init", &C::Init)
                                .Method("DoAction", &C::DoAction)
                                .Method("GetValue", &C::GetValue)
                                .Method("OnRowWritten", &C::OnRowWritten)
                                .Method("Add", &C::Add)
                                .Method("RemoveAll", &C::RemoveAll)
                                .Method("Remove", &C::Remove)
                                .Method("Item", &C::Item, com::DISPID_VALUE)
                                .Get("Count", &C::Count)
                                .Get("MembershipStatusesLoaded", &C::MembershipStatusesLoaded)
                                .NewEnum(&C::NewEnum)
                                .Get("NewEnum", &C::NewEnum)
                                .Method("Reset", &C::Reset)
                                .Done();
  return table;
}

}  // namespace bvhandler
