/*
 * Represents a tax group as a collection of lines that name sales tax items, and derives its rate
 * and tax from them. The lines hold names, so each sum looks up the member items again and follows
 * their present rates. The collection may be missing after a caller sets it to Nothing: GroupLines
 * creates a new one, while HeldLines reads a missing one as empty. Reading a record clears the
 * collection and adds a line for each member; writing sends the names alone.
 */
#include "tandrel/items/ItemSalesTaxGroup.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/items/ItemSalesTax.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListItems = 4;
constexpr std::int32_t kErrQuantityNotOne = static_cast<std::int32_t>(0x8004044Fu);

// The member's tax item. A member whose item nothing answers to stops the sum, as any unset
// object would; one that names an item of another kind has no tax to give.
ItemSalesTax& MemberTax(const itemGroupLine& line, com::ComPtr<qcListObject>& hold) {
  // The caller's pointer holds the looked-up item, because the function returns a bare reference
  // into it. A line without a name skips the look-up and ends in error 91 like one that finds
  // nothing.
  hold = line.Item().empty() ? com::ComPtr<qcListObject>() : line.ItemRef()->Object();
  if (!hold) com::Raise(91, "ItemSalesTaxGroup", "Object variable or With block variable not set");
  // The cast tells a tax item from any other kind the look-up may return.
  auto* tax = dynamic_cast<ItemSalesTax*>(hold.get());
  if (!tax) RaiseLibraryError("ItemSalesTaxGroup", "Sales tax item " + line.Item() + " not found");
  return *tax;
}
}  // namespace

ItemSalesTaxGroup::ItemSalesTaxGroup() : lines_(com::MakeObject<itemGroupLines>()) {}

void ItemSalesTaxGroup::SetDescription(const std::string& value) { description_ = value; }

com::ComPtr<itemGroupLines> ItemSalesTaxGroup::GroupLines() {
  if (!lines_) lines_ = com::MakeObject<itemGroupLines>();
  return lines_;
}

// The group shares the caller's collection and does not copy it, so later changes by either side
// are seen by both.
void ItemSalesTaxGroup::SetGroupLines(const com::ComPtr<itemGroupLines>& lines) { lines_ = lines; }

void ItemSalesTaxGroup::SetGroupLinesMember(const com::Variant& lines) {
  // Nothing leaves the group without a collection until the getter makes a new one.
  if (lines.IsNothing()) return SetGroupLines(nullptr);
  auto* held = dynamic_cast<itemGroupLines*>(lines.ToDispatch().get());
  if (!held) com::RaiseObjectRequired("Tandrel50");
  SetGroupLines(com::ComPtr<itemGroupLines>(held));
}

// Const readers use this to walk the lines without creating a collection. The static empty vector
// gives the returned reference something lasting to refer to.
const std::vector<com::ComPtr<itemGroupLine>>& ItemSalesTaxGroup::HeldLines() const {
  static const std::vector<com::ComPtr<itemGroupLine>> none;
  return lines_ ? lines_->Lines() : none;
}

// The members' rates summed as currency adds (an overflow, not a wrapped number, beyond its
// range); 0 for a group without members.
com::Currency ItemSalesTaxGroup::TaxRate() const {
  return SumOfLines(
      HeldLines(),
      [](const itemGroupLine& line) {
        // The pointer lives to the end of the lambda, long enough for the rate to be copied out.
        com::ComPtr<qcListObject> hold;
        return MemberTax(line, hold).TaxRate();
      },
      "ItemSalesTaxGroup");
}

// Applies the summed rate once: 200 at members of 5 and 3.25 is 200 times 0.0825, or 16.5.
// CalculateMemberTaxes brings each member's tax to currency before adding, so the two can differ
// in the last decimals.
com::Currency ItemSalesTaxGroup::CalculateTax(com::Currency amount) {
  const double rate = CurrencyToDouble(TaxRate()) / 100.0;
  return TaxAsCurrency(CurrencyToDouble(amount) * rate, "ItemSalesTaxGroup");
}

com::Currency ItemSalesTaxGroup::CalculateMemberTaxes(com::Currency amount) {
  return SumOfLines(
      HeldLines(),
      [amount](const itemGroupLine& line) {
        com::ComPtr<qcListObject> hold;
        return MemberTax(line, hold).CalculateTax(amount);
      },
      "ItemSalesTaxGroup");
}

// Matches the group's own name or a direct member's, by exact, case-sensitive comparison.
bool ItemSalesTaxGroup::ContainsTax(const std::string& taxCode) {
  if (Name() == taxCode) return true;
  for (const auto& line : HeldLines())
    if (line->Item() == taxCode) return true;
  return false;
}

void ItemSalesTaxGroup::FromDom(const xml::Node& obj) {
  // ReadField appends, so without this a second read would list the members twice.
  GroupLines()->Clear();
  qcItem::FromDom(obj);
}

bool ItemSalesTaxGroup::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "ItemDesc") {
    description_ = field.text();
  } else if (name == "ItemSalesTaxRef") {
    auto ref = com::MakeObject<qcListObjectRef>();
    ref->SetList(kListItems);
    ref->FromDom(field);
    // Quantity 1 is what CheckFields demands of every line. Only the full name goes on from the
    // temporary reference.
    GroupLines()->Add(1.0f, ref->FullName());
  } else if (IsHierarchyField(name)) {
    return true;  // a tax group has none
  } else {
    return qcItem::ReadField(name, field);
  }
  return true;
}

void ItemSalesTaxGroup::CheckFields() {
  CheckName(31);
  // Each offending line gets its own error, so one check can report several.
  for (const auto& line : HeldLines())
    if (line->Quantity() != 1) Errors()->Add(kErrQuantityNotOne, line->Item(), "Quantity must be 1 for sales tax group lines");
  // From qbXML 3.0 the package takes a group only with a member.
  if (HeldLines().empty() && VersionAtLeast(30000))
    Errors()->Add(kErrLibrary, Name(), "A sales tax group needs at least one sales tax item.");
}

void ItemSalesTaxGroup::WriteMembers(xmlBldr& b) const {
  for (const auto& line : HeldLines()) {
    b.OpenAggregateOnly("ItemSalesTaxRef");
    b.CreateElement("FullName", line->Item());
    b.EndAggregate("ItemSalesTaxRef");
  }
}

std::int32_t ItemSalesTaxGroup::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  b.CreateElement("ItemDesc", description_);
  WriteMembers(b);
  return 0;
}

std::int32_t ItemSalesTaxGroup::XMLModify(xmlBldr&) { RaiseLibraryError("ItemSalesTaxGroup", "XMLModify not supported"); }

std::int32_t ItemSalesTaxGroup::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  b.CreateElement("ItemDesc", description_);
  WriteMembers(b);
  qcItem::WriteUserData(b);
  return 0;
}

const com::DispatchTable& ItemSalesTaxGroup::Table() const {
  using S = ItemSalesTaxGroup;
  // Automation callers of CalculateTax get the sum of the members' taxes, not the method of that
  // name in this class.
  static const auto table = MembersInOrder(
      "ItemSalesTaxGroup",
      com::DispatchTable::Build<S>("ItemSalesTaxGroup")
          .Get("Name", &S::Name, com::DISPID_VALUE)  // the default member
          .Property("Description", &S::Description, &S::SetDescription)
          .Property("GroupLines", &S::GroupLines, &S::SetGroupLinesMember)
          .Get("TaxRate", &S::TaxRate)
          .Method("CalculateTax", &S::CalculateMemberTaxes)
          .Inherit(Members())
          .Inherit(TaxMembers<S>())
          .Done(),
      item_orders::kSalesTaxGroup);
  return table;
}

}  // namespace tandrel
