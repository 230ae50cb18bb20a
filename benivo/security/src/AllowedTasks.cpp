// The zones of the process, their loading, and the allowed-task tables: which operations and
// pages a role (or a custom user) is refused under a security model. A table lists refusals
// only; a key not in it is allowed.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "com/strings.h"
#include "host.h"
#include "security/SecurityProvider.h"
#include "security/Zones.h"
#include "security/modSecurityHelper.h"

namespace benivo::modSecurityHelper {

using namespace security;

namespace {

com::ComPtr<Zones>& CurrentZones() {
  static com::ComPtr<Zones> zones;
  return zones;
}

// The cached tables of IsAllowedForRole: one per role 1 to 4, and the last custom user's.
struct RoleCaches {
  com::ComPtr<com::Collection> byRole[5];
  com::ComPtr<com::Collection> custom;
};
RoleCaches& Caches() {
  static RoleCaches caches;
  return caches;
}

bool Given(const com::Variant& v) { return !(v.IsMissing() || v.IsEmpty() || v.IsNull()); }

}  // namespace

com::ComPtr<Zones> GetZones() {
  auto& zones = CurrentZones();
  if (!zones) zones = com::MakeObject<Zones>();
  return zones;
}

void FireSecurityZonesLoad() {
  CurrentZones() = com::MakeObject<Zones>();
  FireEvent("security-zones-load");
}

std::string OperationTaskKey(const std::string& zoneKey, const std::string& operationKey) {
  return com::ToLower("operation/" + zoneKey + "-" + operationKey);
}

bool CollectionHasKey(const com::Collection& collection, const std::string& key) { return collection.Exists(key); }

com::ComPtr<com::Collection> BuildAllowedTasks(std::int32_t model, std::int32_t forRole, const com::Variant& userIdArg,
                                               const com::Variant& enforceDependencies) {
  auto& provider = Provider();
  if (!provider.GetSignedIn()) Unexpected("Cannot refresh allowed tasks if you're not signed in");
  // An id that is given is converted as it is (Empty is user 0, Null fails); only a missing one
  // stands for the current user. Dependencies are followed only when the caller asks for it.
  const std::int32_t userId = userIdArg.IsMissing() ? provider.GetCurrentUser()->id() : userIdArg.ToInt32();
  const bool enforce = Given(enforceDependencies) && enforceDependencies.ToBool();

  // The stored rights, by "zone/operation" without regard to case.
  // Read under every model, so that a store that cannot answer fails the build under each.
  std::map<std::string, std::int32_t> rights;
  {
    const bool custom = forRole == roleCustom;
    auto rs = DataSet(custom ? "SELECT * FROM INTERNAL_usermap WHERE mapUserId=" + std::to_string(userId)
                             : "SELECT * FROM INTERNAL_rolemap WHERE mapRoleId=" + std::to_string(forRole));
    for (; rs && !rs->EOF_(); rs->MoveNext())
      rights[com::ToLower(Column(*rs, "mapZoneKey").ToDisplayString() + "/" +
                          Column(*rs, "mapOperationKey").ToDisplayString())] =
          custom ? 0 : Column(*rs, "mapRightId").ToInt32();
    if (rs) rs->Close();
  }

  std::vector<com::ComPtr<ZoneOperation>> operations;
  for (const auto& zone : GetZones()->All())
    for (const auto& operation : zone->Operations()->All()) operations.push_back(operation);

  std::vector<ZoneOperation*> refusedInOrder;
  std::set<std::string> refused;
  auto refuse = [&](ZoneOperation& operation) {
    if (refused.insert(operation.FullKey()).second) refusedInOrder.push_back(&operation);
  };
  for (const auto& operation : operations) {
    bool allowed = false;
    switch (model) {
      case securityUsersAndRoles: {
        auto row = rights.find(operation->FullKey());
        if (row != rights.end() && !operation->ReadOnly())
          allowed = row->second == 1;
        else if (!operation->ReadOnly() && forRole == roleCustom)
          allowed = true;
        else
          allowed = operation->DefaultRole() <= forRole;
        break;
      }
      case securityUsers:
        allowed = operation->DefaultRole() < roleAdministrator || forRole == roleAdministrator;
        break;
      case securityProtection: allowed = operation->DefaultRole() < roleAdministrator; break;
      default: allowed = false; break;
    }
    if (!allowed) refuse(*operation);
  }

  if (enforce) {
    // Each operation's dependencies are already transitive, so one pass settles everything;
    // the passes repeat until nothing new is refused all the same, which costs one more pass.
    // An operation's dependencies are read the first time it is looked at while not refused, so
    // one refused before that never has its dependencies resolved.
    std::vector<std::pair<ZoneOperation*, com::ComPtr<com::Collection>>> dependent;
    for (const auto& operation : operations)
      if (!operation->DependencyKeys().empty()) dependent.emplace_back(operation.get(), nullptr);
    for (bool changed = true; changed;) {
      changed = false;
      for (auto& [operation, dependencies] : dependent) {
        if (refused.count(operation->FullKey())) continue;
        if (!dependencies) dependencies = operation->Dependencies();
        for (std::size_t i = 1; i <= dependencies->Count(); ++i)
          if (refused.count(std::string(*dependencies->KeyOf(i)))) {
            refuse(*operation);
            changed = true;
            break;
          }
      }
    }
  }

  auto table = com::MakeObject<com::Collection>();
  for (ZoneOperation* operation : refusedInOrder) {
    const com::Variant item{com::ComPtr<com::IDispatch>(com::ComPtr<ZoneOperation>(operation))};
    table->Add(item, OperationTaskKey(operation->ZoneKey(), operation->Key()));
    for (const auto& task : operation->Tasks()->All())
      if (!table->Exists(task->Key())) table->Add(item, task->Key());
  }
  return table;
}

bool IsAllowedForRole(std::int32_t forRole, const ZoneOperation& operation, std::int32_t userId,
                      const com::Variant& enforceDependencies) {
  com::ComPtr<com::Collection> table;
  auto& caches = Caches();
  if (forRole == roleCustom) {
    caches.custom = BuildAllowedTasks(securityUsersAndRoles, roleCustom, com::Variant(userId), enforceDependencies);
    table = caches.custom;
  } else if (forRole >= roleGuest && forRole <= roleAdministrator) {
    auto& cached = caches.byRole[forRole];
    if (!cached) cached = BuildAllowedTasks(securityUsersAndRoles, forRole, com::Variant(userId), enforceDependencies);
    table = cached;
  } else {
    return true;
  }
  return !table->Exists(OperationTaskKey(operation.ZoneKey(), operation.Key()));
}

void ClearRoleCaches() { Caches() = RoleCaches{}; }

}  // namespace benivo::modSecurityHelper
