// The membership statuses and benefits (see memberships/ListManage.h).
#include "memberships/ListManage.h"

#include "Access.h"
#include "com/collection.h"

namespace memberships {

using com::Variant;
using namespace detail;

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

constexpr FieldDef kItemFields[] = {{"Id", FieldType::Int32, false},  {"value", FieldType::Text},
                                    {"description", FieldType::Text}, {"Order", FieldType::Int32},
                                    {"Default", FieldType::Bool},     {"Visible", FieldType::Bool},
                                    {"StatusType", FieldType::Int32}};

constexpr events::kit::ColumnField kStatusColumns[] = {{"Id", "Id"},           {"Value", "value"},
                                                       {"Description", "description"}, {"Order", "Order"},
                                                       {"Default", "Default"}, {"Visible", "Visible"},
                                                       {"StatusType", "StatusType"}};
constexpr std::span<const events::kit::ColumnField> kBenefitColumns(kStatusColumns, 6);

std::vector<com::ComPtr<events::kit::FieldRecord>> Items(const std::string& sql,
                                                         std::span<const events::kit::ColumnField> columns) {
  return events::kit::LoadRecords(sql, columns, [] {
    return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cFieldItem>().get());
  });
}

Variant One(const std::string& table, const Variant& id, std::span<const events::kit::ColumnField> columns) {
  auto rows = Items("SELECT * FROM " + table + " WHERE Id = " + Sql(id, kNumber), columns);
  return rows.empty() ? Variant::Nothing() : Variant(rows.front().get());
}

Variant All(const std::string& table, const Variant& includeHidden, std::span<const events::kit::ColumnField> columns) {
  std::string sql = "SELECT * FROM " + table;
  if (!Given(includeHidden) || !includeHidden.Deref().ToBool()) sql += " WHERE [Visible] = " + Sql(Variant(true), kBool);
  auto list = com::MakeObject<com::Collection>();
  for (const auto& item : Items(sql + " ORDER BY [Order], Id", columns)) list->Add(Variant(item.get()));
  return Variant(list.get());
}

// Inserts or updates the item's row of `table` (with its status type when `status`).
bool Save(const std::string& table, const Variant& v, bool status) {
  return Trapped("ListManage:Update:", [&] {
    auto& item = As<cFieldItem>(v, "ListManage");
    if (benivo::TrimBlanks(item.Text("value")).empty()) com::Raise(5, "ListManage", "A name is required");
    Unit unit;
    const std::string common = Sql(item.Field("value"), kText) + ", " + Sql(item.Field("description"), kText) + ", " +
                               Sql(item.Field("Order"), kNumber) + ", " + Sql(item.Field("Default"), kBool) + ", " +
                               Sql(item.Field("Visible"), kBool);
    if (item.IsNew()) {
      Execute("INSERT INTO " + table + " ([Value], Description, [Order], [Default], [Visible]" +
              (status ? ", StatusType" : "") + ") VALUES (" + common +
              (status ? ", " + Sql(item.Field("StatusType"), kNumber) : "") + ")");
      TakeNewKey(item, unit);
    } else {
      Execute("UPDATE " + table + " SET [Value] = " + Sql(item.Field("value"), kText) +
              ", Description = " + Sql(item.Field("description"), kText) + ", [Order] = " +
              Sql(item.Field("Order"), kNumber) + ", [Default] = " + Sql(item.Field("Default"), kBool) +
              ", [Visible] = " + Sql(item.Field("Visible"), kBool) +
              (status ? ", StatusType = " + Sql(item.Field("StatusType"), kNumber) : "") +
              " WHERE Id = " + Num(item.Int("Id")));
    }
    com::ComPtr<cFieldItem> held(&item);
    unit.AfterCommit([held] {
      held->SetIsNew(Variant(false));
      held->SetIsDirty(Variant(false));
    });
    unit.Commit();
  });
}

}  // namespace

cFieldItem::cFieldItem() : FieldRecord("cFieldItem", kItemFields) { Store("Visible", Variant(true)); }

const com::DispatchTable& cFieldItem::Table() const {
  static const auto t = com::DispatchTable::Build<cFieldItem>("cFieldItem")
                            .Get("IsNew", &cFieldItem::IsNew)
                            .Get("IsDirty", &cFieldItem::IsDirty)
                            .Done();
  return t;
}

Variant ListManage::GetMembershipStatus(const Variant& StatusId) {
  return One("donor_list_membership_statuses", StatusId, kStatusColumns);
}
Variant ListManage::GetMembershipStatuses(const Variant& IncludeHidden) {
  return All("donor_list_membership_statuses", IncludeHidden, kStatusColumns);
}
Variant ListManage::GetMembershipBenefit(const Variant& BenefitId) {
  return One("donor_list_membership_benefits", BenefitId, kBenefitColumns);
}
Variant ListManage::GetMembershipBenefits(const Variant& IncludeHidden) {
  return All("donor_list_membership_benefits", IncludeHidden, kBenefitColumns);
}
bool ListManage::UpdateMembershipStatus(const Variant& Item) { return Save("donor_list_membership_statuses", Item, true); }
bool ListManage::UpdateMembershipBenefit(const Variant& Item) {
  return Save("donor_list_membership_benefits", Item, false);
}

Variant ListManage::GetNewFieldItem() {
  auto item = com::MakeObject<cFieldItem>();
  item->SetIsNew(Variant(true));
  return Variant(item.get());
}

std::string ListManage::StatusValue(std::int32_t id) {
  const Variant v = Scalar("SELECT [Value] FROM donor_list_membership_statuses WHERE Id = " + Num(id));
  return v.IsEmpty() || v.IsNull() ? std::string() : v.ToDisplayString();
}

const com::DispatchTable& ListManage::Table() const {
  using M = ListManage;
  static const auto t = com::DispatchTable::Build<M>("ListManage")
                            .Method("GetMembershipStatus", &M::GetMembershipStatus)
                            .Method("GetMembershipStatuses", &M::GetMembershipStatuses)
                            .Method("GetMembershipBenefit", &M::GetMembershipBenefit)
                            .Method("GetMembershipBenefits", &M::GetMembershipBenefits)
                            .Method("UpdateMembershipStatus", &M::UpdateMembershipStatus)
                            .Method("UpdateMembershipBenefit", &M::UpdateMembershipBenefit)
                            .Method("GetNewFieldItem", &M::GetNewFieldItem)
                            .Done();
  return t;
}

}  // namespace memberships
