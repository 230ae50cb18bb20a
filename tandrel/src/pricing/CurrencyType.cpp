#include "com/convert.h"
#include "com/dispatch.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/pricing/CurrencyTypes.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
// The leading number of the text, rounded half to even (the display settings come as text).
std::int16_t LeadingInt16(const std::string& text) {
  return static_cast<std::int16_t>(com::RoundHalfEven(LeadingValue(text)));
}
}  // namespace

bool CurrencyType::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  // The rates are read as single numbers, every digit the package sends kept.
  if (name == "ExchangeRate") exchangeRate_ = XmlToSingle(text);
  else if (name == "EMURate") emuRate_ = XmlToSingle(text);
  else if (name == "Symbol") symbol_ = text;
  else if (name == "Code") code_ = text;
  else if (name == "IsEmu") isEmu_ = XmlToBool(text);
  else if (name == "Country") country_ = text;
  else if (name == "CurrencyHotKey") hotKey_ = text;
  else if (name == "SymbolPos") symbolPos_ = LeadingInt16(text);
  else if (name == "DecimalPlaces") decimalPlaces_ = LeadingInt16(text);
  else if (name == "DecimalSep") decimalSep_ = text;
  else if (name == "ThousandSep") thousandSep_ = text;
  else return ReadShared(name, field);
  return true;
}

void CurrencyType::CheckFields() {
  if (Name().empty()) Errors()->Add(kErrNameNull, "Name", "Name cannot be null");
}

std::int32_t CurrencyType::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  return 0;
}

std::int32_t CurrencyType::XMLQueryRs(xmlBldr& b) {
  WriteAnswerHead(b, false);
  WriteUserData(b);
  return 0;
}

std::int32_t CurrencyType::XMLModify(xmlBldr&) { RaiseLibraryError("Currency", "XMLModify not supported"); }

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kCurrencyTypeOrder[] = {
    "ObjectState", "IsActive", "Errors", "UserData", "ListID", "TimeCreated", "TimeModified", "Name",
    "CollectionKey", "FullName", "ExchangeRate", "Symbol", "Code", "IsEmu", "Country", "EMURate",
    "CurrencyHotKey", "SymbolPos", "DecimalSep", "DecimalPlaces", "ThousandSep", "Validate"};
}  // namespace

const com::DispatchTable& CurrencyType::Table() const {
  using C = CurrencyType;
  static const auto table = MembersInOrder(
      "CurrencyType",
      com::DispatchTable::Build<C>("CurrencyType")
          // An ordinary member here: a currency has no default member.
          .Get("Name", &C::Name)
          .Get("TimeCreated", &C::TimeCreatedText)
          .Get("TimeModified", &C::TimeModifiedText)
          .Get("ExchangeRate", &C::ExchangeRate)
          .Get("EMURate", &C::EMURate)
          .Get("Symbol", &C::Symbol)
          .Get("Code", &C::Code)
          .Get("IsEmu", &C::IsEmu)
          .Get("Country", &C::Country)
          .Get("CurrencyHotKey", &C::CurrencyHotKey)
          .Get("SymbolPos", &C::SymbolPos)
          .Get("DecimalPlaces", &C::DecimalPlaces)
          .Get("DecimalSep", &C::DecimalSep)
          .Get("ThousandSep", &C::ThousandSep)
          // The edit sequence is the library's own: no caller reads it.
          .Inherit(MembersLess("CurrencyType", FlatMembers(), {"EditSequence"}))
          .Done(),
      kCurrencyTypeOrder);
  return table;
}

com::ComPtr<CurrencyType> CurrencyTypes::Add(const std::string& Name, bool IsActive) {
  auto currency = com::MakeObject<CurrencyType>();
  RequireMaster();
  currency->SetName(Name);
  currency->SetIsActive(IsActive);
  AddNew(currency);
  return currency;
}

// `Item` and the enumerator under ordinary numbers: this list has no default member.
namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kCurrencyTypesOrder[] = {
    "Item", "Add", "Delete", "Errors", "ItemExists", "Count", "NewEnum", "Remove", "Clear", "GetAll",
    "GetActive", "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch", "GetByDateSpan",
    "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& CurrencyTypes::Table() const {
  using C = CurrencyTypes;
  static const auto table = MembersInOrder(
      "CurrencyTypes",
      com::DispatchTable::Build<C>("CurrencyTypes")
          .Method("Item", &C::ItemMember)
          .Get("NewEnum", &C::NewEnum)
          .Method("Add", &C::AddMember)
          // The enumerator is called by name: the collection has no for-each member.
          .Inherit(MembersLess("CurrencyTypes", qcList::ListMembers(), {"NewEnum"}))
          .Done(),
      kCurrencyTypesOrder);
  return table;
}

}  // namespace tandrel
