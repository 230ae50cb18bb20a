// The call's encoding, the answer's decoding (libxml2's tree, read once) and the transport.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "com/error.h"
#include "net/transfer.h"
#include "xml/document.h"
#include "xmlrpc/request.h"

namespace xmlrpc {
namespace {

constexpr std::int32_t kNotMethodResponse = -1;

void Escape(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

void EncodeValue(std::string& out, const Value& v) {
  out += "<value>";
  switch (v.type) {
    case xrInteger: out += "<int>" + std::to_string(v.integer) + "</int>"; break;
    case xrBoolean: out += v.boolean ? "<boolean>1</boolean>" : "<boolean>0</boolean>"; break;
    case xrDouble: {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", v.real);
      out += std::string("<double>") + text + "</double>";
      break;
    }
    case xrDateTime: out += "<dateTime.iso8601>"; Escape(out, v.text); out += "</dateTime.iso8601>"; break;
    case xrBase64: out += "<base64>"; Escape(out, v.text); out += "</base64>"; break;
    case xrStruct:
      out += "<struct>";
      for (const auto& [name, member] : v.structure->members) {
        out += "<member><name>";
        Escape(out, name);
        out += "</name>";
        EncodeValue(out, *member);
        out += "</member>";
      }
      out += "</struct>";
      break;
    case xrArray:
      out += "<array><data>";
      for (const auto& item : v.array->items) EncodeValue(out, *item);
      out += "</data></array>";
      break;
    default: out += "<string>"; Escape(out, v.text); out += "</string>";
  }
  out += "</value>";
}

bool Named(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

const xmlNode* FirstElement(const xmlNode* parent) {
  for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return c;
  return nullptr;
}

const xmlNode* NextElement(const xmlNode* n) {
  for (n = n->next; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) return n;
  return nullptr;
}

std::string TextOf(const xmlNode* n) {
  std::string out;
  for (const xmlNode* c = n->children; c; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      out += reinterpret_cast<const char*>(c->content);
  return out;
}

struct Shape : std::runtime_error {
  using std::runtime_error::runtime_error;
};

com::ComPtr<Value> DecodeValue(const xmlNode* value) {
  if (!Named(value, "value")) throw Shape("a value was expected");
  const xmlNode* typed = FirstElement(value);
  auto v = com::MakeObject<Value>();
  // A value without a type element is a string.
  if (!typed) {
    v->type = xrString;
    v->text = TextOf(value);
    return v;
  }
  const std::string type = reinterpret_cast<const char*>(typed->name);
  if (type == "string") {
    v->type = xrString;
    v->text = TextOf(typed);
  } else if (type == "int" || type == "i4" || type == "i8") {
    v->type = xrInteger;
    const std::string text = TextOf(typed);
    char* end = nullptr;
    v->integer = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || (end && *end && *end != ' ')) throw Shape("an integer does not read: " + text);
  } else if (type == "boolean") {
    v->type = xrBoolean;
    v->boolean = TextOf(typed) == "1";
  } else if (type == "double") {
    v->type = xrDouble;
    v->real = std::strtod(TextOf(typed).c_str(), nullptr);
  } else if (type == "dateTime.iso8601") {
    v->type = xrDateTime;
    v->text = TextOf(typed);
  } else if (type == "base64") {
    v->type = xrBase64;
    v->text = TextOf(typed);
  } else if (type == "nil") {
    v->type = xrEmpty;
  } else if (type == "struct") {
    v->type = xrStruct;
    v->structure = com::MakeObject<Struct>();
    for (const xmlNode* m = FirstElement(typed); m; m = NextElement(m)) {
      if (!Named(m, "member")) throw Shape("a struct member was expected");
      const xmlNode* name = FirstElement(m);
      if (!Named(name, "name")) throw Shape("a member name was expected");
      v->structure->members.emplace_back(TextOf(name), DecodeValue(NextElement(name)));
    }
  } else if (type == "array") {
    v->type = xrArray;
    v->array = com::MakeObject<ParamList>();
    const xmlNode* data = FirstElement(typed);
    if (!Named(data, "data")) throw Shape("an array's data was expected");
    for (const xmlNode* item = FirstElement(data); item; item = NextElement(item))
      v->array->items.push_back(DecodeValue(item));
  } else {
    throw Shape("an unknown type: " + type);
  }
  return v;
}

com::ComPtr<Value> Member(const Struct& s, const char* name) {
  for (const auto& [key, value] : s.members)
    if (key == name) return value;
  return {};
}

}  // namespace

std::string EncodeCall(const std::string& methodName, const ParamList& params) {
  std::string out = "<?xml version=\"1.0\"?>\n<methodCall><methodName>";
  Escape(out, methodName);
  out += "</methodName><params>";
  for (const auto& item : params.items) {
    out += "<param>";
    EncodeValue(out, *item);
    out += "</param>";
  }
  out += "</params></methodCall>\n";
  return out;
}

const com::DispatchTable& Response::Table() const {
  static const auto table = com::DispatchTable::Build<Response>("XMLRPCResponse")
      .Get("Status", &Response::Status)
      .Get("Fault", &Response::GetFault)
      .Get("Params", &Response::Params)
      .Get("ParseError", &Response::ParseError)
      .Get("Xml", &Response::Xml)
      .Done();
  return table;
}

void Response::Decode(std::string_view body) {
  xml_ = std::string(body);
  status_ = rsNotXmlRpc;
  params_ = com::MakeObject<ParamList>();
  fault_ = com::MakeObject<Fault>();
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, "UTF-8",
                    XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!doc) {
    // The XML layer's document tells what is wrong the way every caller reads it.
    auto dom = com::MakeObject<xml::Document>();
    dom->LoadXml(body);
    parseError_ = dom->parseError();
    return;
  }
  try {
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!Named(root, "methodResponse")) throw Shape("the root element is not methodResponse");
    const xmlNode* part = FirstElement(root);
    if (Named(part, "fault")) {
      const auto value = DecodeValue(FirstElement(part));
      if (value->type != xrStruct) throw Shape("a fault is a struct");
      if (auto code = Member(*value->structure, "faultCode")) fault_->faultCode = code->IntegerValue();
      if (auto text = Member(*value->structure, "faultString")) fault_->faultString = text->StringValue();
      status_ = rsFault;
      return;
    }
    if (!Named(part, "params")) throw Shape("params or a fault were expected");
    for (const xmlNode* p = FirstElement(part); p; p = NextElement(p)) {
      if (!Named(p, "param")) throw Shape("a param was expected");
      params_->items.push_back(DecodeValue(FirstElement(p)));
    }
    status_ = rsResponse;
  } catch (const Shape& e) {
    params_->items.clear();
    auto error = com::MakeObject<xml::ParseError>();
    error->errorCode = kNotMethodResponse;
    error->reason = std::string("The answer is not an XML-RPC method response: ") + e.what() + ".";
    parseError_ = error;
  } catch (const com::ComError& e) {
    params_->items.clear();
    auto error = com::MakeObject<xml::ParseError>();
    error->errorCode = kNotMethodResponse;
    error->reason = "The answer is not an XML-RPC method response: " + e.description();
    parseError_ = error;
  }
}

Request::Request() : params_(com::MakeObject<ParamList>()) {}

const com::DispatchTable& Request::Table() const {
  static const auto table = com::DispatchTable::Build<Request>("XMLRPCRequest")
      .Property("EndPoint", &Request::EndPoint, &Request::SetEndPoint)
      .Property("Timeout", &Request::Timeout, &Request::SetTimeout)
      .Get("Params", &Request::Params)
      .Method("CreateStruct", &Request::CreateStruct)
      .Method("CreateArray", &Request::CreateArray)
      .Method("RequestXml", &Request::RequestXml)
      .Method("CallMethod", &Request::CallMethod)
      .Done();
  return table;
}

std::string Request::RequestXml(const std::string& methodName) const { return EncodeCall(methodName, *params_); }

com::ComPtr<Response> Request::CallMethod(const std::string& methodName) {
  net::Request request;
  request.method = "POST";
  request.url = endPoint_;
  request.headers = {{"Content-Type", "text/xml"}};
  request.body = EncodeCall(methodName, *params_);
  net::TransferOptions options;
  options.agent = "Benivo XML-RPC";
  options.receiveTimeout = std::chrono::milliseconds(timeoutMs_);
  options.connectTimeout = std::chrono::milliseconds(timeoutMs_);
  net::Response answer;
  try {
    answer = net::Fetch(request, options);
  } catch (const net::NetError& e) {
    com::Raise(static_cast<std::int32_t>(0x80070000u + (e.TimedOut() ? 12002u : 12030u)), "XMLRPCRequest",
               std::string("The call to ") + endPoint_ + " could not be made: " + e.what());
  }
  if (answer.status != 200)
    com::Raise(static_cast<std::int32_t>(0x80070000u + 12152u), "XMLRPCRequest",
               "The server answered " + std::to_string(answer.status) + " " + answer.statusText + ".");
  auto response = com::MakeObject<Response>();
  response->Decode(answer.body);
  return response;
}

void RegisterXmlRpcClasses(com::ClassRegistry& registry) {
  registry.Register("QVXMLRPC_1_12.XMLRPCRequest", com::MakeGuid("9E4F2B71-3C8A-4D15-B6E0-7A1D52C94F38"),
                    [] { return com::ComPtr<com::IUnknown>(com::MakeObject<Request>()); });
}

}  // namespace xmlrpc

BV_EXPORT_CLASSES(xmlrpc::RegisterXmlRpcClasses)
