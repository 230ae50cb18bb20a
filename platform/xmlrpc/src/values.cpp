// XML-RPC values, structs and parameter lists.
#include <cmath>
#include <cstdio>

#include "com/error.h"
#include "xmlrpc/request.h"

namespace xmlrpc {

// Keeps each XML-RPC value as a type tag plus the field that belongs to it, and exposes values,
// structs, lists and faults to late-bound callers. The Make functions set the tag together with
// its field, and the getters test the tag before they pick a field, so both sides must change
// together. Structs and lists sit inside a value by pointer, which gives the nesting. Each
// dispatch table is built on the first call and kept in a static.
const com::DispatchTable& Value::Table() const {
  static const auto table = com::DispatchTable::Build<Value>("XMLRPCValue")
      .Get("ValueType", &Value::ValueTypeCode)
      .Get("StringValue", &Value::StringValue, com::DISPID_VALUE)
      .Get("IntegerValue", &Value::IntegerValue)
      .Get("BooleanValue", &Value::BooleanValue)
      .Get("DoubleValue", &Value::DoubleValue)
      .Get("StructValue", &Value::StructValue)
      .Get("ArrayValue", &Value::ArrayValue)
      .Done();
  return table;
}

std::string Value::StringValue() const {
  switch (type) {
    case xrInteger: return std::to_string(integer);
    case xrBoolean: return boolean ? "1" : "0";
    case xrDouble: {
      char out[40];
      // Seventeen significant digits let a double be read back unchanged: 1.5 stays 1.5, while 0.1
      // comes out as 0.10000000000000001.
      std::snprintf(out, sizeof out, "%.17g", real);
      return out;
    }
    case xrStruct:
    // Relies on this call not returning; control would otherwise run on into the default case and
    // hand out the text field.
    case xrArray: com::RaiseTypeMismatch("XMLRPCValue");
    default: return text;
  }
}

std::int32_t Value::IntegerValue() const {
  if (type == xrInteger) return static_cast<std::int32_t>(integer);
  if (type == xrBoolean) return boolean ? 1 : 0;
  // lround takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
  if (type == xrDouble) return static_cast<std::int32_t>(std::lround(real));
  // Strings are converted from their text. A struct or array also gets this far, and raises the
  // type mismatch inside StringValue.
  return com::Variant(StringValue()).ToInt32();
}

bool Value::BooleanValue() const {
  if (type == xrBoolean) return boolean;
  if (type == xrInteger) return integer != 0;
  // A double has no branch of its own and is judged by its text, such as "0.5".
  return com::Variant(StringValue()).ToBool();
}

double Value::DoubleValue() const {
  if (type == xrDouble) return real;
  if (type == xrInteger) return static_cast<double>(integer);
  return com::Variant(StringValue()).ToDouble();
}

com::ComPtr<com::IDispatch> Value::StructValue() const {
  if (type != xrStruct) com::RaiseTypeMismatch("XMLRPCValue");
  return structure;
}

com::ComPtr<com::IDispatch> Value::ArrayValue() const {
  if (type != xrArray) com::RaiseTypeMismatch("XMLRPCValue");
  return array;
}

com::ComPtr<Value> MakeString(std::string text) {
  auto v = com::MakeObject<Value>();
  v->type = xrString;
  v->text = std::move(text);
  return v;
}

com::ComPtr<Value> MakeInteger(std::int32_t value) {
  auto v = com::MakeObject<Value>();
  v->type = xrInteger;
  v->integer = value;
  return v;
}

com::ComPtr<Value> MakeBoolean(bool value) {
  auto v = com::MakeObject<Value>();
  v->type = xrBoolean;
  v->boolean = value;
  return v;
}

com::ComPtr<Value> MakeDouble(double value) {
  auto v = com::MakeObject<Value>();
  v->type = xrDouble;
  v->real = value;
  return v;
}

com::ComPtr<Value> MakeStruct(com::IDispatch* structure) {
  // The cast gives null for a null pointer as well as for an object of another class, so both
  // raise. The value then points at the caller's struct itself, and members added to it later show
  // here too.
  auto* s = dynamic_cast<Struct*>(structure);
  if (!s) com::RaiseTypeMismatch("XMLRPCStruct");
  auto v = com::MakeObject<Value>();
  v->type = xrStruct;
  v->structure = com::ComPtr<Struct>(s);
  return v;
}

com::ComPtr<Value> MakeArray(com::IDispatch* list) {
  auto* l = dynamic_cast<ParamList*>(list);
  if (!l) com::RaiseTypeMismatch("XMLRPCParams");
  auto v = com::MakeObject<Value>();
  v->type = xrArray;
  v->array = com::ComPtr<ParamList>(l);
  return v;
}

const com::DispatchTable& Struct::Table() const {
  static const auto table = com::DispatchTable::Build<Struct>("XMLRPCStruct")
      .Method("AddString", &Struct::AddString)
      .Method("AddInteger", &Struct::AddInteger)
      .Method("AddBoolean", &Struct::AddBoolean)
      .Method("AddDouble", &Struct::AddDouble)
      .Method("AddStruct", &Struct::AddStruct)
      .Method("AddArray", &Struct::AddArray)
      .Get("Count", &Struct::Count)
      .Method("GetValueByName", &Struct::GetValueByName)
      .Method("Exists", &Struct::Exists)
      .Method("MemberName", &Struct::MemberName)
      .Done();
  return table;
}

com::ComPtr<Value> Struct::GetValueByName(const std::string& name) const {
  // Names are compared exactly, case included, and the first match in member order wins.
  for (const auto& [key, value] : members)
    if (key == name) return value;
  com::Raise(9, "XMLRPCStruct", "The struct has no member \"" + name + "\".");
}

bool Struct::Exists(const std::string& name) const {
  for (const auto& member : members)
    if (member.first == name) return true;
  return false;
}

std::string Struct::MemberName(std::int32_t index) const {
  // Positions start at 1: with five members, 1 reads members[0] and 5 reads members[4], while 0
  // and 6 raise. The test must precede the cast, which would turn a negative index into a huge
  // one.
  if (index < 1 || index > Count()) com::Raise(9, "XMLRPCStruct");
  return members[static_cast<std::size_t>(index - 1)].first;
}

const com::DispatchTable& ParamList::Table() const {
  static const auto table = com::DispatchTable::Build<ParamList>("XMLRPCParams")
      .Method("AddString", &ParamList::AddString)
      .Method("AddInteger", &ParamList::AddInteger)
      .Method("AddBoolean", &ParamList::AddBoolean)
      .Method("AddDouble", &ParamList::AddDouble)
      .Method("AddStruct", &ParamList::AddStruct)
      .Method("AddArray", &ParamList::AddArray)
      .Get("Count", &ParamList::Count)
      .Get("Item", &ParamList::Item, com::DISPID_VALUE)
      .Method("Clear", &ParamList::Clear)
      .Done();
  return table;
}

com::ComPtr<Value> ParamList::Item(std::int32_t position) const {
  // Same 1-based rule as Struct::MemberName.
  if (position < 1 || position > Count()) com::Raise(9, "XMLRPCParams");
  return items[static_cast<std::size_t>(position - 1)];
}

const com::DispatchTable& Fault::Table() const {
  static const auto table = com::DispatchTable::Build<Fault>("XMLRPCFault")
      .Get("faultCode", &Fault::FaultCode)
      .Get("faultString", &Fault::FaultString, com::DISPID_VALUE)
      .Done();
  return table;
}

}  // namespace xmlrpc
