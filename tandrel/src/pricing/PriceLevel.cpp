/*
 * Reads price levels and their per-item custom prices from the package's XML, writes the short add
 * and answer forms, and names the members late binders can call. A level reads itself field by
 * field: its own fields are stored directly, and a per-item aggregate goes to the level's list,
 * which builds a line, lets it read itself and then files it under its item's name. That list does
 * not exist until the first per-item aggregate arrives, so a level read without custom prices
 * holds a null list. Neither written form carries the prices, and asking for a modify request
 * raises an error.
 */
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/pricing/PriceLevels.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListItems = 4;
}  // namespace

levelPerItem::levelPerItem() : itemRef_(com::MakeObject<qcListObjectRef>()) { itemRef_->SetList(kListItems); }

// Both price elements land in the same member, and the percent flag tells them apart. The flag is
// set here and not reset, so a line should be read once; `AddFromDom` makes a new line for each
// aggregate.
void levelPerItem::FromDom(const xml::Node& node) {
  for (auto c = node.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    if (name == "ItemRef") {
      itemRef_->FromDom(*c);
    } else if (name == "CustomPrice" || name == "CustomPricePercent") {
      // The text goes through the scaled integer of a currency before it becomes a float, so
      // digits finer than that scale are lost. With COM's scale of 10000, "12.5" becomes 125000
      // and then 12.5.
      customPrice_ = static_cast<float>(static_cast<double>(XmlToCurrency(text).scaled) / com::Currency::kScale);
      if (name == "CustomPricePercent") isPercent_ = true;
    } else {
      // An element not known here is traced and passed over, so it does not stop the rest of the
      // line from loading.
      TraceUnknownField("levelPerItem", "Unknown Field: " + name);
    }
  }
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view klevelPerItemOrder[] = {
    "ObjectState", "UserData", "ItemRef", "Item", "CustomPrice", "CustomPriceIsPercent"};
}  // namespace

const com::DispatchTable& levelPerItem::Table() const {
  using L = levelPerItem;
  static const auto table = MembersInOrder(
      "levelPerItem",
      com::DispatchTable::Build<L>("levelPerItem")
          .Get("ObjectState", &L::ObjectState)
          .Property("UserData", &L::UserData, &L::SetUserData)
          .Get("ItemRef", &L::ItemRef)
          .Get("Item", &L::Item)
          .Get("CustomPrice", &L::CustomPrice)
          .Get("CustomPriceIsPercent", &L::CustomPriceIsPercent)
          .Done(),
      klevelPerItemOrder);
  return table;
}

com::ComPtr<levelPerItem> levelsPerItem::AddFromDom(const xml::Node& node) {
  auto price = com::MakeObject<levelPerItem>();
  // The line must be read before it is added, because its key is the item name found in the XML.
  price->FromDom(node);
  const com::Variant item{com::ComPtr<com::IDispatch>(price)};
  // Without an item name there is no key to file the line under, so it goes in unkeyed and an item
  // name will not find it.
  if (price->Item().empty()) Add(item);
  else Add(item, price->Item());  // a second price for the item raises 457
  return price;
}

bool levelsPerItem::ItemExists(const com::Variant& vntIndexKey) const {
  // The look-up signals a missing key by raising, which is turned into false here. Exceptions
  // other than `ComError` still reach the caller.
  try {
    Lookup(vntIndexKey);
    return true;
  } catch (const com::ComError&) {
    return false;
  }
}

com::ComPtr<levelPerItem> levelsPerItem::ItemAt(const com::Variant& vntIndexKey) const {
  // An entry that is not a `levelPerItem` would come back as a null pointer, since the cast does
  // not raise.
  return com::ComPtr<levelPerItem>(dynamic_cast<levelPerItem*>(Lookup(vntIndexKey).ToDispatch().get()));
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view klevelsPerItemOrder[] = {
    "ItemExists", "Item", "Count", "NewEnum", "Remove"};
}  // namespace

const com::DispatchTable& levelsPerItem::Table() const {
  using L = levelsPerItem;
  // `Item` is the default member and `NewEnum` serves for-each. There is no late-bound add: lines
  // come from the package's XML.
  static const auto table = MembersInOrder(
      "levelsPerItem",
      com::DispatchTable::Build<L>("levelsPerItem")
          .Get("ItemExists", &L::ItemExists)
          .Method("Item", &L::ItemAt, com::DISPID_VALUE)
          .Get("Count", &L::CountMember)
          .Get("NewEnum", &L::NewEnumMember, com::DISPID_NEWENUM)
          .Method("Remove", &L::RemoveMember)
          .Done(),
      klevelsPerItemOrder);
  return table;
}

// Every reading starts the level's custom prices afresh: a price the package no longer holds
// must not linger from the reading before.
void PriceLevel::FromDom(const xml::Node& obj) {
  // Dropped before the base class reads, since `ReadField` appends to whatever list it finds.
  perItem_ = nullptr;
  FlatListElement::FromDom(obj);
}

bool PriceLevel::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  if (name == "PriceLevelType") {
    type_ = text;
  } else if (name == "PriceLevelFixedPercentage") {
    // The figure stays in percent points: "-10.5" is kept as -10.5, not as -0.105.
    fixedPercentage_ = static_cast<float>(static_cast<double>(XmlToCurrency(text).scaled) / com::Currency::kScale);
  } else if (name == "PriceLevelPerItemRet") {
    // Made for the first aggregate; later ones in the same reading join the same list.
    if (!perItem_) perItem_ = com::MakeObject<levelsPerItem>();
    perItem_->AddFromDom(field);
  } else {
    return ReadShared(name, field);
  }
  return true;
}

// Type, fixed percentage and per-item prices are left out, so a level written this way carries
// just its name and active state.
std::int32_t PriceLevel::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  return 0;
}

std::int32_t PriceLevel::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("FullName", FullName());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  WriteUserData(b);
  return 0;
}

// Raising here keeps a changed level from being passed over in silence.
std::int32_t PriceLevel::XMLModify(xmlBldr&) { RaiseLibraryError("PriceLevel", "XMLModify not allowed"); }

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kPriceLevelOrder[] = {
    "ObjectState", "UserData", "ListID", "Name", "CollectionKey", "Errors", "IsActive", "TimeCreated",
    "TimeModified", "EditSequence", "FullName", "Sublevel", "PriceLevelType", "PriceLevelFixedPercentage",
    "PriceLevelsPerItem", "Validate"};
}  // namespace

const com::DispatchTable& PriceLevel::Table() const {
  using P = PriceLevel;
  static const auto table = MembersInOrder(
      "PriceLevel",
      com::DispatchTable::Build<P>("PriceLevel")
          .Get("PriceLevelType", &P::PriceLevelType)
          .Get("PriceLevelFixedPercentage", &P::PriceLevelFixedPercentage)
          .Get("PriceLevelsPerItem", &P::PriceLevelsPerItem)
          .Inherit(FlatMembers())
          .Done(),
      kPriceLevelOrder);
  return table;
}

com::ComPtr<PriceLevel> PriceLevels::Add(const std::string& Name, bool IsActive) {
  auto level = com::MakeObject<PriceLevel>();
  // Name and active state are set before the list receives the level, so a setter that raises
  // leaves the list as it was.
  level->SetName(Name);
  level->SetIsActive(IsActive);
  AddNew(level);
  return level;
}

// Queries only: the list answers no add, delete or commit late bound.
namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kPriceLevelsOrder[] = {
    "Item", "Errors", "ItemExists", "Count", "NewEnum", "Remove", "Clear", "GetAll", "GetActive",
    "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch", "GetByDateSpan"};
}  // namespace

const com::DispatchTable& PriceLevels::Table() const {
  using C = PriceLevels;
  static const auto table = MembersInOrder(
      "PriceLevels",
      com::DispatchTable::Build<C>("PriceLevels")
          .Method("GetByNameRange", &C::GetByNameRangeMember)
          .Method("GetByNameMatch", &C::GetByNameMatchMember)
          .Method("GetByDateSpan", &C::GetByDateSpanMember)
          .Inherit(qcList::Members())
          .Done(),
      kPriceLevelsOrder);
  return table;
}

}  // namespace tandrel
