/*
 * Holds the component lines of group and assembly items and converts them to and from XML. A line
 * pairs a quantity with a reference to an item, and its setters work only while the line is in the
 * new state. The collection makes lines through Add or takes finished ones through Append, and
 * finds them by position. ReadLine builds a line from an element without storing it, and WriteLine
 * picks its tags by the type of the owning item.
 */
#include "tandrel/items/itemGroupLine.h"

#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "KeyedLookup.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/qcBase.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kListItems = 4;
// The item type for which WriteLine switches to the assembly tags; any other type gets the group
// tags.
constexpr std::int32_t kAssembly = 11;
}  // namespace

// The reference is created here, so SetItem can use it without a null test. Starting in the new
// state is what lets Add and ReadLine fill the line.
itemGroupLine::itemGroupLine() : item_(com::MakeObject<qcListObjectRef>()), state_(qoObjectStateNew) {
  item_->SetList(kListItems);
}

// Created on first use; later calls return the same object, so errors collected on a line stay
// with it.
com::ComPtr<qcErrors> itemGroupLine::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Setters call this before they touch anything, so a refused change leaves the old value in place.
void itemGroupLine::Guard() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "itemGroupLine", "Field cannot be modified");
}

void itemGroupLine::SetQuantity(float value) {
  Guard();
  quantity_ = value;
}

void itemGroupLine::SetItem(const std::string& name) {
  Guard();
  item_->SetFullName(name);
}

const com::DispatchTable& itemGroupLine::Table() const {
  using L = itemGroupLine;
  static const auto table = com::DispatchTable::Build<L>("itemGroupLine")
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Property("UserData", &L::UserData, &L::SetUserData)
                                .Property("Quantity", &L::Quantity, &L::SetQuantity)
                                .Get("ItemRef", &L::ItemRef)
                                .Property("Item", &L::Item, &L::SetItem)
                                .Done();
  return table;
}

// The returned line is the one stored, so a later change to it shows up in the collection.
com::ComPtr<itemGroupLine> itemGroupLines::Add(float Quantity, const std::string& ItemRef) {
  auto line = com::MakeObject<itemGroupLine>();
  line->SetQuantity(Quantity);
  line->SetItem(ItemRef);
  lines_.push_back(line);
  return line;
}

bool itemGroupLines::ItemExists(const com::Variant& vntIndexKey) const {
  return HasPosition(vntIndexKey, lines_.size());
}

com::ComPtr<itemGroupLine> itemGroupLines::Item(const com::Variant& vntIndexKey) const {
  // The vector does not check its index, so LocatePosition must return a zero-based position below
  // the size or raise.
  return lines_[LocatePosition(vntIndexKey, lines_.size())];
}

com::ComPtr<com::IEnumVARIANT> itemGroupLines::NewEnum() const { return EnumOfLines(lines_); }

bool itemGroupLines::Validate(itemGroupLine& line) {
  line.Errors()->Clear();
  return true;
}

bool itemGroupLines::ValidateMember(const com::Variant& line) {
  auto* member = dynamic_cast<itemGroupLine*>(line.ToDispatch().get());
  if (!member) com::RaiseObjectRequired("Tandrel50");
  return Validate(*member);
}

void itemGroupLines::Remove(const com::Variant& vntIndexKey) {
  // Later lines move up by one: after removing the first of three, the old second line is first.
  // Remove several from the end backwards.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(LocatePosition(vntIndexKey, lines_.size())));
}

// For type 11, item "Bolt" and quantity 2 this writes an ItemInventoryAssemblyLine holding an
// ItemInventoryRef with FullName Bolt, then Quantity; the reference goes first.
void itemGroupLines::WriteLine(const itemGroupLine& line, xmlBldr& b, std::int32_t itemType) {
  const bool assembly = itemType == kAssembly;
  const char* tag = assembly ? "ItemInventoryAssemblyLine" : "ItemGroupLine";
  const char* ref = assembly ? "ItemInventoryRef" : "ItemRef";
  b.OpenAggregateOnly(tag);
  // Without an item name the whole reference is left out, so no empty FullName is written.
  if (!line.Item().empty()) {
    b.OpenAggregateOnly(ref);
    b.CreateElement("FullName", line.Item());
    b.EndAggregate(ref);
  }
  // A quantity of 0 is not written, so a zero and an unset quantity give the same XML.
  if (line.Quantity() != 0) b.CreateElement("Quantity", QuantityToXml(line.Quantity()));
  b.EndAggregate(tag);
}

com::ComPtr<itemGroupLine> itemGroupLines::ReadLine(const xml::Node& element) {
  auto line = com::MakeObject<itemGroupLine>();
  for (auto c = element.firstChild(); c; c = c->nextSibling()) {
    // Skips text nodes, such as the white space between elements, and comments.
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    if (name == "Quantity") {
      std::string text = c->text();
      line->SetQuantity(XmlToSingle(text));
    } else if (name == "ItemRef" || name == "ItemInventoryRef") {
      // Accepts the reference tags of both line kinds, so reading needs no item type. The
      // reference loads itself from the element instead of going through SetItem.
      line->ItemRef()->FromDom(*c);
    }
  }
  return line;
}

// Takes a line that is already built, such as one from ReadLine, and returns the new count.
std::int32_t itemGroupLines::Append(const com::ComPtr<itemGroupLine>& line) {
  lines_.push_back(line);
  return Count();
}

const com::DispatchTable& itemGroupLines::Table() const {
  using L = itemGroupLines;
  static const auto table = com::DispatchTable::Build<L>("itemGroupLines")
                                .Method("Add", &L::Add)
                                .Get("ItemExists", &L::ItemExists)
                                .Method("Item", &L::Item, com::DISPID_VALUE)
                                .Get("Count", &L::Count)
                                .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                                .Method("Validate", &L::ValidateMember)
                                .Method("Remove", &L::Remove)
                                .Done();
  return table;
}

}  // namespace tandrel
