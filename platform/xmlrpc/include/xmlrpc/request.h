// The XML-RPC request object and the values it carries. A caller fills the parameter list
// (strings, numbers, Booleans, structs, arrays), calls `CallMethod` with a method name and
// reads the `Response`: Status 3 with its parameters, 4 with the server's fault, or 5 when the
// answer was no XML-RPC method response (with the parse error in the XML layer's form). A call
// that cannot be delivered raises (the Internet error numbers 12002, 12030, 12152).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/registry.h"

namespace xmlrpc {

enum ValueType : std::int32_t {
  xrEmpty = 0, xrInteger = 1, xrBoolean = 2, xrString = 3, xrDouble = 4, xrDateTime = 5, xrBase64 = 6,
  xrStruct = 7, xrArray = 8,
};
enum ResponseStatus : std::int32_t { rsNone = 0, rsResponse = 3, rsFault = 4, rsNotXmlRpc = 5 };

class Struct;
class ParamList;

// One value; a dateTime and a base64 value keep their text as the answer wrote it.
class Value : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "XMLRPCValue"; }

  ValueType type = xrEmpty;
  std::string text;
  std::int64_t integer = 0;
  double real = 0;
  bool boolean = false;
  com::ComPtr<Struct> structure;
  com::ComPtr<ParamList> array;

  std::int32_t ValueTypeCode() const { return type; }
  std::string StringValue() const;
  std::int32_t IntegerValue() const;
  bool BooleanValue() const;
  double DoubleValue() const;
  com::ComPtr<com::IDispatch> StructValue() const;
  com::ComPtr<com::IDispatch> ArrayValue() const;
};

// Typed values added by the Add… members, shared by structs (with a name) and lists.
com::ComPtr<Value> MakeString(std::string text);
com::ComPtr<Value> MakeInteger(std::int32_t value);
com::ComPtr<Value> MakeBoolean(bool value);
com::ComPtr<Value> MakeDouble(double value);
com::ComPtr<Value> MakeStruct(com::IDispatch* structure);
com::ComPtr<Value> MakeArray(com::IDispatch* list);

class Struct : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "XMLRPCStruct"; }

  std::vector<std::pair<std::string, com::ComPtr<Value>>> members;

  void AddString(const std::string& name, const std::string& value) { members.emplace_back(name, MakeString(value)); }
  void AddInteger(const std::string& name, std::int32_t value) { members.emplace_back(name, MakeInteger(value)); }
  void AddBoolean(const std::string& name, bool value) { members.emplace_back(name, MakeBoolean(value)); }
  void AddDouble(const std::string& name, double value) { members.emplace_back(name, MakeDouble(value)); }
  void AddStruct(const std::string& name, com::IDispatch* value) { members.emplace_back(name, MakeStruct(value)); }
  void AddArray(const std::string& name, com::IDispatch* value) { members.emplace_back(name, MakeArray(value)); }
  std::int32_t Count() const { return static_cast<std::int32_t>(members.size()); }
  // The first member of that name; error 9 when there is none.
  com::ComPtr<Value> GetValueByName(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::string MemberName(std::int32_t index) const;
};

// The parameters of a call or an answer, and an array's items; positions count from 1.
class ParamList : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "XMLRPCParams"; }

  std::vector<com::ComPtr<Value>> items;

  void AddString(const std::string& value) { items.push_back(MakeString(value)); }
  void AddInteger(std::int32_t value) { items.push_back(MakeInteger(value)); }
  void AddBoolean(bool value) { items.push_back(MakeBoolean(value)); }
  void AddDouble(double value) { items.push_back(MakeDouble(value)); }
  void AddStruct(com::IDispatch* value) { items.push_back(MakeStruct(value)); }
  void AddArray(com::IDispatch* value) { items.push_back(MakeArray(value)); }
  std::int32_t Count() const { return static_cast<std::int32_t>(items.size()); }
  com::ComPtr<Value> Item(std::int32_t position) const;
  void Clear() { items.clear(); }
};

class Fault : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "XMLRPCFault"; }
  std::int32_t faultCode = 0;
  std::string faultString;
  std::int32_t FaultCode() const { return faultCode; }
  std::string FaultString() const { return faultString; }
};

class Response : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "XMLRPCResponse"; }

  // Decodes an answer's body.
  void Decode(std::string_view body);

  std::int32_t Status() const { return status_; }
  com::ComPtr<com::IDispatch> GetFault() const { return fault_; }
  com::ComPtr<com::IDispatch> Params() const { return params_; }
  com::ComPtr<com::IDispatch> ParseError() const { return parseError_; }
  std::string Xml() const { return xml_; }

 private:
  std::int32_t status_ = rsNone;
  com::ComPtr<Fault> fault_;
  com::ComPtr<ParamList> params_;
  com::ComPtr<com::IDispatch> parseError_;
  std::string xml_;
};

class Request : public com::Object {
 public:
  Request();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "XMLRPCRequest"; }

  std::string EndPoint() const { return endPoint_; }
  void SetEndPoint(const std::string& url) { endPoint_ = url; }
  std::int32_t Timeout() const { return timeoutMs_; }
  void SetTimeout(std::int32_t ms) { timeoutMs_ = ms; }
  com::ComPtr<com::IDispatch> Params() const { return params_; }
  com::ComPtr<com::IDispatch> CreateStruct() const { return com::MakeObject<Struct>(); }
  com::ComPtr<com::IDispatch> CreateArray() const { return com::MakeObject<ParamList>(); }
  // The call's text, as CallMethod sends it.
  std::string RequestXml(const std::string& methodName) const;
  com::ComPtr<Response> CallMethod(const std::string& methodName);

 private:
  std::string endPoint_;
  std::int32_t timeoutMs_ = 30000;
  com::ComPtr<ParamList> params_;
};

// The call's text for a method and its parameters, and an answer's decoding (the body of
// Response::Decode): the pieces the benchmark measures.
std::string EncodeCall(const std::string& methodName, const ParamList& params);

void RegisterXmlRpcClasses(com::ClassRegistry& registry);

}  // namespace xmlrpc
