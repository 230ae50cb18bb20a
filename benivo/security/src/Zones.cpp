// The zones tree: zones, operations, tasks and dependencies.
#include "security/Zones.h"

#include <limits>
#include <set>
#include <utility>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "host.h"
#include "security/SecurityProvider.h"
#include "security/modSecurityHelper.h"

namespace benivo {

using namespace security;

namespace {

template <class T>
com::ComPtr<T> As(const com::Variant& v) {
  return com::ComPtr<T>(dynamic_cast<T*>(v.ToDispatch().get()));
}

template <class T>
com::Variant Dispatch(const com::ComPtr<T>& object) {
  return com::Variant(com::ComPtr<com::IDispatch>(object));
}

std::string KeyText(const com::Variant& key) { return com::ToLower(key.ToDisplayString()); }

}  // namespace

// ---- ZoneTask / ZoneTasks ----

const com::DispatchTable& ZoneTask::Table() const {
  static const auto table = com::DispatchTable::Build<ZoneTask>("ZoneTask")
      .Get("Key", &ZoneTask::Key)
      .Get("Name", &ZoneTask::Name)
      .Get("Module", &ZoneTask::Module)
      .Done();
  return table;
}

const com::DispatchTable& ZoneTasks::Table() const {
  static const auto table = com::DispatchTable::Build<ZoneTasks>("ZoneTasks")
      .Method("Add", &ZoneTasks::Add)
      .Get("Count", &ZoneTasks::Count)
      .Get("Item", &ZoneTasks::Item)
      .Get("ItemByKey", &ZoneTasks::ItemByKey, com::DISPID_VALUE)
      .Get("NewEnum", &ZoneTasks::NewEnum, com::DISPID_NEWENUM)
      .Done();
  return table;
}

com::ComPtr<ZoneTask> ZoneTasks::Add(const std::string& module, const std::string& name) {
  const std::string m = com::ToLower(module), n = com::ToLower(name);
  const std::string key = m + "/" + n;
  if (const com::Variant* found = items_->Find(key)) return As<ZoneTask>(*found);
  auto task = com::MakeObject<ZoneTask>(m, n);
  items_->Add(Dispatch(task), key);
  return task;
}

com::Variant ZoneTasks::ItemByKey(const com::Variant& key) const { return items_->Item(KeyText(key)); }

std::vector<com::ComPtr<ZoneTask>> ZoneTasks::All() const {
  std::vector<com::ComPtr<ZoneTask>> all;
  all.reserve(items_->Count());
  for (const auto& item : items_->Items()) all.push_back(As<ZoneTask>(item));
  return all;
}

// ---- the keyed list with its sort array ----

com::Variant SortedKeyedList::ItemByKey(const com::Variant& key) const { return items_->Item(KeyText(key)); }

com::Variant SortedKeyedList::SortedItems() const {
  return com::Variant(com::SafeArray::FromVector(sorted_, 1));
}

void SortedKeyedList::Sort(const com::Variant& column) {
  if (sorted_.empty()) return;
  const std::string name = column.ToDisplayString();
  std::vector<std::pair<std::string, com::Variant>> keyed;
  keyed.reserve(sorted_.size());
  for (const auto& item : sorted_) keyed.emplace_back(com::ToUpper(com::Get(item, name).ToDisplayString()), item);
  // The middle element is the pivot of each range, as the sort always did; equal keys keep no
  // particular order.
  auto sort = [&](auto& self, std::ptrdiff_t low, std::ptrdiff_t high) -> void {
    if (low >= high) return;
    std::swap(keyed[static_cast<std::size_t>(low)], keyed[static_cast<std::size_t>((low + high) / 2)]);
    const std::string pivot = keyed[static_cast<std::size_t>(low)].first;
    std::ptrdiff_t last = low;
    for (std::ptrdiff_t i = low + 1; i <= high; ++i)
      if (com::CompareBinary(keyed[static_cast<std::size_t>(i)].first, pivot) < 0)
        std::swap(keyed[static_cast<std::size_t>(++last)], keyed[static_cast<std::size_t>(i)]);
    std::swap(keyed[static_cast<std::size_t>(low)], keyed[static_cast<std::size_t>(last)]);
    self(self, low, last - 1);
    self(self, last + 1, high);
  };
  sort(sort, 0, static_cast<std::ptrdiff_t>(keyed.size()) - 1);
  for (std::size_t i = 0; i < keyed.size(); ++i) sorted_[i] = keyed[i].second;
}

std::int32_t SortedKeyedList::EncodeOrder(const com::Variant& order) const {
  // Omitted or 0 (Empty reads as 0): unordered, after the ordered ones in the order of adding.
  // Null is no number: the conversion's "Invalid use of Null", and nothing is added.
  if (order.IsNull()) com::RaiseInvalidUseOfNull("Benivo.Zones");
  const std::int32_t n = order.IsMissing() ? 0 : order.ToInt32();
  if (n == 0) return 9000000 + Count();
  // The stored number is a Long: an order too large for it is an overflow, not a wrapped number.
  const std::int64_t stored = std::int64_t{n} + 1000000;
  if (stored > std::numeric_limits<std::int32_t>::max()) com::RaiseOverflow("Benivo.Zones");
  return static_cast<std::int32_t>(stored);
}

void SortedKeyedList::Append(const com::Variant& item, const std::string& key) {
  items_->Add(item, key);
  sorted_.push_back(item);
}

// ---- ZoneOperation / ZoneOperations ----

const com::DispatchTable& ZoneOperation::Table() const {
  static const auto table = com::DispatchTable::Build<ZoneOperation>("ZoneOperation")
      .Get("Key", &ZoneOperation::Key)
      .Get("Name", &ZoneOperation::Name)
      .Get("Order", &ZoneOperation::Order)
      .Get("DefaultRole", &ZoneOperation::DefaultRole)
      .Get("Tasks", &ZoneOperation::Tasks)
      .Get("ZoneKey", &ZoneOperation::ZoneKey)
      .Get("ReadOnly", &ZoneOperation::ReadOnly)
      .Method("IsAllowedForRole", &ZoneOperation::IsAllowedForRole)
      .Method("AllowForRole", &ZoneOperation::AllowForRole)
      .Method("AddDependency", &ZoneOperation::AddDependency)
      .Get("Dependencies", &ZoneOperation::Dependencies)
      .Done();
  return table;
}

com::ComPtr<ZoneTasks> ZoneOperation::Tasks() {
  if (!tasks_) tasks_ = com::MakeObject<ZoneTasks>();
  return tasks_;
}

bool ZoneOperation::IsAllowedForRole(std::int32_t forRole, std::int32_t userId,
                                     const com::Variant& enforceDependencies) {
  return modSecurityHelper::IsAllowedForRole(forRole, *this, userId,
                                             enforceDependencies.IsMissing() ? com::Variant(true) : enforceDependencies);
}

void ZoneOperation::AllowForRole(std::int32_t forRole, bool permit) {
  auto current = Provider().GetCurrentUser();
  if (!current || current->Role() != roleAdministrator) AccessDenied();
  const std::string role = std::to_string(forRole);
  const std::string operation = TextLiteral(key_), zone = TextLiteral(zoneKey_);
  // Both statements or neither: a role never loses its row without getting the new one.
  InTransaction([&] {
    Run("DELETE FROM INTERNAL_rolemap WHERE mapRoleId=" + role + " AND mapOperationKey=" + operation +
        " AND mapZoneKey=" + zone);
    Run("INSERT INTO INTERNAL_rolemap (mapRightId, mapOperationKey, mapZoneKey, mapRoleId) VALUES (" +
        std::string(permit ? "1" : "0") + ", " + operation + ", " + zone + ", " + role + ")");
  });
}

void ZoneOperation::AddDependency(const com::Variant& zoneKey, const com::Variant& operationKey) {
  const std::string key = KeyText(zoneKey) + "/" + KeyText(operationKey);
  for (const auto& existing : dependencies_)
    if (existing == key) com::Raise(457, "Benivo.ZoneOperation", "This key is already associated with an element of this collection");
  dependencies_.push_back(key);
}

com::ComPtr<com::Collection> ZoneOperation::Dependencies() const {
  auto result = com::MakeObject<com::Collection>();
  auto zones = modSecurityHelper::GetZones();
  // Each dependency in the order added, followed at once by its own dependencies; an operation
  // already listed (or this one, on a cycle) is not followed again, so every reachable operation
  // is listed once and the walk ends.
  std::set<std::string> seen = {FullKey()};
  auto follow = [&](auto& self, const ZoneOperation& from) -> void {
    for (const auto& key : from.dependencies_) {
      if (seen.count(key)) continue;
      const auto slash = key.find('/');
      auto zone = zones->Lookup(key.substr(0, slash));
      auto operation = zone ? zone->Operations()->Lookup(key.substr(slash + 1)) : nullptr;
      if (!operation) com::Raise(5, "Benivo.ZoneOperation", "Invalid procedure call or argument");
      seen.insert(key);
      result->Add(Dispatch(operation), key);
      self(self, *operation);
    }
  };
  follow(follow, *this);
  return result;
}

const com::DispatchTable& ZoneOperations::Table() const {
  static const auto table = com::DispatchTable::Build<ZoneOperations>("ZoneOperations")
      .Method("Add", &ZoneOperations::Add)
      .Get("Count", &ZoneOperations::Count)
      .Get("Item", &ZoneOperations::Item)
      .Get("ItemByKey", &ZoneOperations::ItemByKey, com::DISPID_VALUE)
      .Get("NewEnum", &ZoneOperations::NewEnum, com::DISPID_NEWENUM)
      .Get("ZoneKey", &ZoneOperations::ZoneKey)
      .Get("SortedItems", &ZoneOperations::SortedItems)
      .Method("Sort", &ZoneOperations::Sort)
      .Done();
  return table;
}

com::ComPtr<ZoneOperation> ZoneOperations::Add(const com::Variant& name, const com::Variant& key,
                                               const com::Variant& defaultRole, const com::Variant& readOnly,
                                               const com::Variant& order) {
  const std::string k = KeyText(key);
  if (auto existing = Lookup(k)) return existing;
  // Left out, each takes its default; given, each converts (Empty reads as 0 and False, Null
  // fails with Invalid use of Null and adds nothing), as the order does.
  const std::int32_t role = defaultRole.IsMissing() ? std::int32_t{roleNone} : defaultRole.ToInt32();
  const bool fixed = !readOnly.IsMissing() && readOnly.ToBool();
  auto operation = com::MakeObject<ZoneOperation>(name.ToDisplayString(), k, EncodeOrder(order), role, fixed, zoneKey_);
  Append(Dispatch(operation), k);
  return operation;
}

com::ComPtr<ZoneOperation> ZoneOperations::Lookup(const std::string& key) const {
  const com::Variant* found = Find(key);
  return found ? As<ZoneOperation>(*found) : nullptr;
}

std::vector<com::ComPtr<ZoneOperation>> ZoneOperations::All() const {
  std::vector<com::ComPtr<ZoneOperation>> all;
  all.reserve(items().Count());
  for (const auto& item : items().Items()) all.push_back(As<ZoneOperation>(item));
  return all;
}

// ---- Zone / Zones ----

const com::DispatchTable& Zone::Table() const {
  static const auto table = com::DispatchTable::Build<Zone>("Zone")
      .Get("Key", &Zone::Key)
      .Get("Name", &Zone::Name)
      .Get("Order", &Zone::Order)
      .Get("Operations", &Zone::Operations)
      .Done();
  return table;
}

const com::DispatchTable& Zones::Table() const {
  static const auto table = com::DispatchTable::Build<Zones>("Zones")
      .Method("Add", &Zones::Add)
      .Get("Count", &Zones::Count)
      .Get("Item", &Zones::Item)
      .Get("ItemByKey", &Zones::ItemByKey, com::DISPID_VALUE)
      .Get("NewEnum", &Zones::NewEnum, com::DISPID_NEWENUM)
      .Get("SortedItems", &Zones::SortedItems)
      .Method("Sort", &Zones::Sort)
      .Done();
  return table;
}

com::ComPtr<Zone> Zones::Add(const com::Variant& name, const com::Variant& key, const com::Variant& order) {
  const std::string k = KeyText(key);
  if (auto existing = Lookup(k)) return existing;
  auto zone = com::MakeObject<Zone>(name.ToDisplayString(), k, EncodeOrder(order));
  Append(Dispatch(zone), k);
  return zone;
}

com::ComPtr<Zone> Zones::Lookup(const std::string& key) const {
  const com::Variant* found = Find(key);
  return found ? As<Zone>(*found) : nullptr;
}

std::vector<com::ComPtr<Zone>> Zones::All() const {
  std::vector<com::ComPtr<Zone>> all;
  all.reserve(items().Count());
  for (const auto& item : items().Items()) all.push_back(As<Zone>(item));
  return all;
}

}  // namespace benivo
