// Results and result values.
#include "Result.h"

#include "Library.h"
#include "com/error.h"
#include "com/late.h"

namespace connect {
namespace {

// Source of error 1001 for both path queries, XPathCount included.
constexpr const char* kXPathSource = "Connect.ResultValue.XPath";
// The response's status after an answer; every other status is read as a fault.
constexpr std::int32_t kAnswered = 3;

bool Given(const com::Variant& v) { return !v.IsMissing(); }

// The path is the path queries' one required argument: without it the call fails as a member
// called without an argument it needs, before the value is looked at.
void RequirePath(const com::Variant& path) {
  if (!Given(path)) throw com::ComError(com::DISP_E_PARAMNOTOPTIONAL);
}

}  // namespace

const com::DispatchTable& ResultValue::Table() const {
  static const auto table = com::DispatchTable::Build<ResultValue>("ResultValue")
      .Get("Raw", &ResultValue::Raw, com::DISPID_VALUE)
      .Get("XmlDocument", &ResultValue::XmlDocument)
      .Method("XPathCount", &ResultValue::XPathCount)
      .Method("XPath", &ResultValue::XPath)
      .Done();
  return table;
}

void ResultValue::Load(const std::string& raw) {
  raw_ = raw;
  // Each load makes a new document, so one handed out earlier through XmlDocument keeps its
  // content. NewXmlDocument raises error 91 when no application is stored.
  document_ = NewXmlDocument();
  // The outcome of the parse is not looked at here; it stays in the document, where ParseErrorCode
  // finds it later. Text that is no XML is therefore a valid payload until a path query is made.
  com::Call(document_, "LoadXml", raw);
}

// Needs a loaded document, which is why RequireXml tests document_ first.
std::int32_t ResultValue::ParseErrorCode() const {
  return com::Get(com::Get(document_, "parseError"), "ErrorCode").ToInt32();
}

// A value that holds no document (a cleared result's) has nothing to look in: the object
// error, before any lookup. A payload that did not parse is the library's error 1001.
void ResultValue::RequireXml() const {
  if (!document_) com::Raise(91, "Connect.ResultValue");
  if (ParseErrorCode() != 0) RaiseError(1001, kXPathSource);
}

// There is no default to fall back on here: an error raised by the lookup, such as one for a bad
// expression, goes on to the caller, unlike in XPath.
std::int32_t ResultValue::XPathCount(const com::Variant& path) const {
  RequirePath(path);
  RequireXml();
  return com::Get(com::Call(document_, "selectNodes", path), "length").ToInt32();
}

com::Variant ResultValue::XPath(const com::Variant& path, const com::Variant& name, const com::Variant& defaultValue,
                                const com::Variant& dataType) const {
  // Both checks stand before the try block. Inside it their errors would be caught and turned into
  // the default value.
  RequirePath(path);
  RequireXml();
  const com::Variant fallback = Given(defaultValue) ? defaultValue.Deref() : com::Variant(std::string());
  try {
    const com::Variant node = com::Call(document_, "selectSingleNode", path);
    if (!node.IsObject() || node.IsNothing()) return fallback;
    // An empty name counts as none, so the node's text is read and no attribute is looked up.
    const bool byName = Given(name) && !name.Deref().ToDisplayString().empty();
    const com::Variant value = byName ? com::Call(node, "getAttribute", name.Deref()) : com::Get(node, "Text");
    // An attribute that is absent or empty, and an element without text, all give the default,
    // before any conversion is tried.
    if (value.IsNull() || value.IsEmpty() || (value.IsString() && value.RawString().empty())) return fallback;
    if (!Given(dataType)) return value;
    // With data type 3 the text "7" comes back as the VT_I4 value 7; with 9, which is not in the
    // list, the default comes back.
    const std::int32_t code = dataType.Deref().ToInt32();
    switch (code) {
      case com::VT_I2: case com::VT_I4: case com::VT_R4: case com::VT_R8: case com::VT_CY: case com::VT_DATE:
      case com::VT_BSTR: case com::VT_BOOL:
        return value.ChangeType(static_cast<com::VARTYPE>(code));
      default:
        return fallback;
    }
  } catch (const com::ComError&) {
    // Bad expressions and failed conversions end here: "seven" asked for as type 5 gives the
    // default.
    return fallback;
  }
}

const com::DispatchTable& Result::Table() const {
  static const auto table = com::DispatchTable::Build<Result>("Result")
      .Method("Clear", &Result::Clear)
      .Get("Value", &Result::Value, com::DISPID_VALUE)
      .Get("Service", &Result::Service)
      .Get("ErrorSource", &Result::GetErrorSource)
      .Get("ErrorCode", &Result::ErrorCode)
      .Get("ErrorMessage", &Result::ErrorMessage)
      .Get("Failed", &Result::Failed)
      .Done();
  return table;
}

void Result::Clear() {
  // A new value object replaces the old one, so a caller who still holds the earlier value keeps
  // its text and document.
  value_ = com::MakeObject<ResultValue>();
  service_.clear();
  errorSource_.clear();
  errorCode_.clear();
  errorMessage_.clear();
}

// Only the space character counts as blank: "   " is no failure, while "0" and " x " are.
bool Result::Failed() const { return errorCode_.find_first_not_of(' ') != std::string::npos; }

void Result::SetValue(const std::string& raw) {
  // The new value is loaded aside and stored last, so an error raised by Load leaves the present
  // value in place.
  auto value = com::MakeObject<ResultValue>();
  value->Load(raw);
  value_ = value;
}

void Result::SetResponse(const com::Variant& response) {
  // Clearing first lets the early returns below leave nothing of an earlier answer behind.
  Clear();
  const std::int32_t status = com::Get(response, "Status").ToInt32();
  if (status != kAnswered) {
    const com::Variant fault = com::Get(response, "Fault");
    // A fault fills only code and message; value, service and error source stay empty.
    errorCode_ = com::Get(fault, "faultCode").ToDisplayString();
    errorMessage_ = com::Get(fault, "faultString").ToDisplayString();
    return;
  }
  const com::Variant params = com::Get(response, "Params");
  const auto unexpected = [&] {
    errorCode_ = "-1";
    errorMessage_ = "Unexpected type returned";
  };
  if (com::Get(params, "Count").ToInt32() > 1) return unexpected();
  const com::Variant first = com::Get(params, "Item", 1);
  if (com::Get(first, "ValueType").ToInt32() != 7) return unexpected();
  const com::Variant members = com::Get(first, "StructValue");
  // The count must match exactly: structs of four or six members are refused alike.
  if (com::Get(members, "Count").ToInt32() != 5) return unexpected();
  // Members are fetched by name, so their order in the struct does not matter. An error raised on
  // the way leaves this method; Method::Execute turns it into a run-time error result.
  auto text = [&](const char* member) {
    return com::Get(com::Call(members, "GetValueByName", member), "StringValue").ToDisplayString();
  };
  // The payload is kept whatever the error code says, so a failed answer can still carry a value.
  SetValue(text("Value"));
  service_ = text("Service");
  errorSource_ = text("ErrorSource");
  errorCode_ = text("ErrorCode");
  errorMessage_ = text("ErrorMessage");
}

void Result::SetRuntimeError(std::int32_t number, const std::string& description, const std::string& source,
                             const std::string& where) {
  Clear();
  // The number is written in signed decimal: 0x80070057 gives "RuntimeError.-2147024809".
  errorCode_ = "RuntimeError." + std::to_string(number);
  errorMessage_ = description;
  errorSource_ = source;
  service_ = where;
}

void Result::SetXmlParseError(const com::Variant& parseError, const std::string& where) {
  Clear();
  errorCode_ = "XmlParseError." + std::to_string(com::Get(parseError, "ErrorCode").ToInt32());
  errorMessage_ = com::Get(parseError, "reason").ToDisplayString();
  // The error source here is the XML text the parser complained about, not the name of a class.
  errorSource_ = com::Get(parseError, "srcText").ToDisplayString();
  service_ = where;
}

}  // namespace connect
