// The call's encoding, the answer's decoding (libxml2's parser events, no tree) and the transport.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "com/error.h"
#include "net/transfer.h"
#include "xml/document.h"
#include "xmlrpc/request.h"

namespace xmlrpc {
namespace {

// Marks an answer that is well-formed XML of the wrong shape, for which the XML layer has no parse
// error of its own.
constexpr std::int32_t kNotMethodResponse = -1;

// Escapes element content only; quotes stay as they are, so the result must not be used inside an
// attribute. A carriage return has to go out as a character reference because an XML parser turns
// a literal CR LF into LF: "a\r\nb" is written as a&#13;, a line feed and b.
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

// Appends one value and calls itself for struct members and array items. The type decides which
// field is read, so a struct or array value must have its pointer set. A value of type xrEmpty
// takes the default branch and goes out as a string.
void EncodeValue(std::string& out, const Value& v) {
  out += "<value>";
  switch (v.type) {
    case xrInteger: out += "<int>" + std::to_string(v.integer) + "</int>"; break;
    case xrBoolean: out += v.boolean ? "<boolean>1</boolean>" : "<boolean>0</boolean>"; break;
    case xrDouble: {
      char text[40];
      // Seventeen significant digits are enough to read back the same double: 0.1 is written as
      // 0.10000000000000001. The longest result is 24 characters, well within the buffer.
      std::snprintf(text, sizeof text, "%.17g", v.real);
      out += std::string("<double>") + text + "</double>";
      break;
    }
    case xrDateTime: out += "<dateTime.iso8601>"; Escape(out, v.text); out += "</dateTime.iso8601>"; break;
    case xrBase64: out += "<base64>"; Escape(out, v.text); out += "</base64>"; break;
    case xrStruct:
      out += "<struct>";
      // Members are written in the order they were added, and repeated names are all kept.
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

// The answer read in one pass of the parser's events (no tree is built): a stack of the
// elements open, the value each one is filling, and the text of the element being read.
class Decoder {
 public:
  enum Kind { kResponse, kParams, kParam, kFault, kValue, kTyped, kStruct, kMember, kName, kArray, kData };
  // The frames from a kValue down to its kTyped, kStruct, kArray and kData share one Value object,
  // so what an inner element fills in is already there when the value element closes.
  struct Frame {
    Kind kind;
    com::ComPtr<Value> value;  // kValue, kTyped, kStruct, kArray, kData
    std::string name;          // kMember: the member's name
    bool typed = false;        // kValue: a type element was met
  };

  std::vector<Frame> stack;
  // Holds the text of the innermost element only; Start and End both clear it.
  std::string text;
  std::string problem;  // the answer's shape is wrong
  bool malformed = false;
  bool sawRoot = false;
  // Not owned: Decode points it at the response's list before parsing begins.
  ParamList* params = nullptr;
  com::ComPtr<Value> faultValue;
  bool isFault = false;

  // Checks an opening element against its parent and pushes a frame. For
  // <param><value><int>5</int></value></param> it pushes kParam, kValue and kTyped; End then reads
  // 5 into the value at </int> and moves that value to params at </value>.
  void Start(const char* element) {
    const Kind parent = stack.empty() ? kResponse : stack.back().kind;
    auto push = [&](Kind kind, com::ComPtr<Value> value = {}) { stack.push_back({kind, std::move(value), {}, false}); };
    auto is = [&](const char* name) { return std::strcmp(element, name) == 0; };
    // Drops what was collected before the child, such as the line break and indentation between
    // <value> and <int>.
    text.clear();
    if (stack.empty()) {
      if (sawRoot || !is("methodResponse")) return Fail("the root element is not methodResponse");
      sawRoot = true;
      return push(kResponse);
    }
    switch (parent) {
      case kResponse:
        if (is("params")) return push(kParams);
        if (is("fault")) return isFault = true, push(kFault);
        return Fail("params or a fault were expected");
      case kParams:
        if (is("param")) return push(kParam);
        return Fail("a param was expected");
      case kParam: case kFault: case kMember: case kData:
        if (is("value")) {
          auto v = com::MakeObject<Value>();
          // In XML-RPC a value without a type element is a string; a type element that follows
          // replaces this.
          v->type = xrString;
          return push(kValue, std::move(v));
        }
        if (parent == kMember && is("name")) return push(kName);
        return Fail("a value was expected");
      case kValue: {
        // This reference points into the stack's own storage, which a push may move. The value is
        // therefore handed to push as a copy, and frame is not used afterwards.
        Frame& frame = stack.back();
        if (frame.typed) return Fail("a value holds one type element");
        frame.typed = true;
        Value& v = *frame.value;
        if (is("struct")) {
          v.type = xrStruct;
          v.structure = com::MakeObject<Struct>();
          return push(kStruct, frame.value);
        }
        if (is("array")) {
          v.type = xrArray;
          v.array = com::MakeObject<ParamList>();
          return push(kArray, frame.value);
        }
        if (is("string")) v.type = xrString;
        else if (is("int") || is("i4") || is("i8")) v.type = xrInteger;
        else if (is("boolean")) v.type = xrBoolean;
        else if (is("double")) v.type = xrDouble;
        else if (is("dateTime.iso8601")) v.type = xrDateTime;
        else if (is("base64")) v.type = xrBase64;
        else if (is("nil")) v.type = xrEmpty;
        else return Fail(std::string("an unknown type: ") + element);
        return push(kTyped, frame.value);
      }
      case kStruct:
        if (is("member")) return push(kMember);
        return Fail("a struct member was expected");
      case kArray:
        if (is("data")) return push(kData, stack.back().value);
        return Fail("an array's data was expected");
      default:
        return Fail("a value's text holds no elements");
    }
  }

  // Closes the innermost frame and hands its result to the parent. The frame is moved out before
  // the pop, so stack.back() is the parent from there on.
  void End() {
    if (stack.empty()) return;
    Frame frame = std::move(stack.back());
    stack.pop_back();
    switch (frame.kind) {
      case kTyped: Finish(*frame.value); break;
      // A name is accepted only inside a member, so the frame below is that member's.
      case kName: stack.back().name = std::move(text); break;
      case kValue: {
        // With a type element the value was filled when that element closed; without one the
        // collected text is the string itself.
        if (!frame.typed) frame.value->text = std::move(text);
        Frame& parent = stack.back();
        if (parent.kind == kParam) params->items.push_back(std::move(frame.value));
        else if (parent.kind == kFault) faultValue = std::move(frame.value);
        else if (parent.kind == kData) parent.value->array->items.push_back(std::move(frame.value));
        else stack.back().value = std::move(frame.value);  // a member's value
        break;
      }
      case kMember: {
        if (!frame.value) return Fail("a struct member without a value");
        // The name and value may come in either order, since both wait in the member's frame until
        // it closes. The frame below is the struct's, and its value holds the member list.
        stack.back().value->structure->members.emplace_back(std::move(frame.name), std::move(frame.value));
        break;
      }
      default: break;
    }
    text.clear();
  }

  // The parser may deliver one text in several pieces, for example around an entity, so they are
  // appended. The characters are not null-terminated, hence the length. Text elsewhere, such as
  // indentation between members, is ignored.
  void Text(const char* chars, int length) {
    const Kind kind = stack.empty() ? kResponse : stack.back().kind;
    if (kind == kTyped || kind == kName || (kind == kValue && !stack.back().typed))
      text.append(chars, static_cast<std::size_t>(length));
  }

  // Keeps the first reason. Once it is set the callbacks stop calling Start, End and Text, so the
  // stack is no longer maintained.
  void Fail(const std::string& why) {
    if (problem.empty()) problem = why;
  }

 private:
  // Turns the text of a closed type element into the field its type uses. An integer must be
  // followed by the end of the text or a space: 12abc stops at the a and fails the whole answer. A
  // Boolean is true for the text 1 alone.
  void Finish(Value& v) {
    switch (v.type) {
      case xrInteger: {
        char* end = nullptr;
        v.integer = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || (end && *end && *end != ' ')) Fail("an integer does not read: " + text);
        break;
      }
      case xrBoolean: v.boolean = text == "1"; break;
      case xrDouble: v.real = std::strtod(text.c_str(), nullptr); break;
      case xrEmpty: break;
      default: v.text = std::move(text);
    }
  }
};

// The parser is created without user data, in which case libxml2 passes its own context to the
// callbacks. The decoder is therefore reached through _private.
Decoder& DecoderOf(void* context) {
  return *static_cast<Decoder*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void OnStart(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
             const xmlChar**) {
  // After a wrong shape the parse goes on only to learn whether the text is well-formed.
  Decoder& d = DecoderOf(ctx);
  // The local name alone is passed on, so a namespace prefix on an element makes no difference.
  if (d.problem.empty()) d.Start(reinterpret_cast<const char*>(local));
}
void OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Decoder& d = DecoderOf(ctx);
  if (d.problem.empty()) d.End();
}
void OnText(void* ctx, const xmlChar* chars, int length) {
  Decoder& d = DecoderOf(ctx);
  if (d.problem.empty()) d.Text(reinterpret_cast<const char*>(chars), length);
}
// Only the fact of an error is noted; the message is left to the second parse that Decode makes
// for such an answer.
void OnError(void* ctx, const char*, ...) { DecoderOf(ctx).malformed = true; }

// The first member with the name wins, and a null pointer means there is none.
com::ComPtr<Value> Member(const Struct& s, const char* name) {
  for (const auto& [key, value] : s.members)
    if (key == name) return value;
  return {};
}

}  // namespace

// The params element is written even when the list is empty.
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

// Starts from rsNotXmlRpc, so an early return already leaves the right status; rsFault and
// rsResponse are set only after all checks have passed. The parameter list and the fault are
// created up front, so after a decode neither is null, whatever the outcome.
void Response::Decode(std::string_view body) {
  xml_ = std::string(body);
  status_ = rsNotXmlRpc;
  params_ = com::MakeObject<ParamList>();
  fault_ = com::MakeObject<Fault>();
  Decoder decoder;
  decoder.params = params_.get();
  xmlSAXHandler handler{};
  // Without this mark libxml2 takes the handler for a SAX1 one and does not call the
  // namespace-aware element callbacks.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = OnStart;
  handler.endElementNs = OnEnd;
  handler.characters = OnText;
  // CDATA sections count as ordinary text, so a string may arrive in either form.
  handler.cdataBlock = OnText;
  handler.error = OnError;
  handler.fatalError = OnError;
  bool parsed = false;
  if (xmlParserCtxtPtr ctx = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr)) {
    ctx->_private = &decoder;
    xmlCtxtUseOptions(ctx, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // The body goes in as one chunk with the final flag set, which makes the parser report an
    // answer that ends too early.
    const int rc = xmlParseChunk(ctx, body.data(), static_cast<int>(body.size()), 1);
    parsed = rc == 0 && !decoder.malformed && ctx->wellFormed;
    xmlFreeParserCtxt(ctx);
  }
  // The text is XML but not a method response. Parameters gathered before the problem was met are
  // dropped, so that a caller does not take part of an answer for the whole.
  if (parsed && (!decoder.problem.empty() || !decoder.sawRoot)) {
    params_->items.clear();
    auto error = com::MakeObject<xml::ParseError>();
    error->errorCode = kNotMethodResponse;
    error->reason = "The answer is not an XML-RPC method response: " +
                    (decoder.problem.empty() ? std::string("it is empty") : decoder.problem) + ".";
    parseError_ = error;
    return;
  }
  if (!parsed) {
    // The XML layer's document tells what is wrong the way every caller reads it.
    params_->items.clear();
    // The body is parsed a second time only on this path, so a good answer does not pay for
    // building a tree.
    auto dom = com::MakeObject<xml::Document>();
    dom->LoadXml(body);
    parseError_ = dom->parseError();
    return;
  }
  if (decoder.isFault) {
    // The members are read through the value's structure, which exists only for a struct; a fault
    // holding anything else counts as no method response.
    if (!decoder.faultValue || decoder.faultValue->type != xrStruct) {
      auto error = com::MakeObject<xml::ParseError>();
      error->errorCode = kNotMethodResponse;
      error->reason = "The answer is not an XML-RPC method response: a fault is a struct.";
      parseError_ = error;
      return;
    }
    try {
      if (auto code = Member(*decoder.faultValue->structure, "faultCode")) fault_->faultCode = code->IntegerValue();
      if (auto text = Member(*decoder.faultValue->structure, "faultString")) fault_->faultString = text->StringValue();
    } catch (const com::ComError&) {
      // A fault code that is no number keeps 0; its text still tells.
    }
    status_ = rsFault;
    return;
  }
  status_ = rsResponse;
}

// The list exists from the start and is not replaced or emptied by CallMethod: a second call sends
// the same parameters again unless the caller clears them.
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

// Raises when no answer arrives or its HTTP status is not 200. Otherwise it returns a Response
// even for a fault or an unreadable body, so callers must look at Status before using the
// parameters.
com::ComPtr<Response> Request::CallMethod(const std::string& methodName) {
  net::Request request;
  request.method = "POST";
  request.url = endPoint_;
  request.headers = {{"Content-Type", "text/xml"}};
  request.body = EncodeCall(methodName, *params_);
  net::TransferOptions options;
  options.agent = "Benivo XML-RPC";
  // The one timeout is applied to connecting and to receiving separately, so a whole call can last
  // longer than the number set.
  options.receiveTimeout = std::chrono::milliseconds(timeoutMs_);
  options.connectTimeout = std::chrono::milliseconds(timeoutMs_);
  net::Response answer;
  try {
    answer = net::Fetch(request, options);
  } catch (const net::NetError& e) {
    // The Internet error number is put into a Win32 HRESULT: 12002 becomes 0x80072EE2 for a
    // timeout, and 12030 becomes 0x80072EFE for any other network failure. The sum is made
    // unsigned because it does not fit a signed 32-bit integer.
    com::Raise(static_cast<std::int32_t>(0x80070000u + (e.TimedOut() ? 12002u : 12030u)), "XMLRPCRequest",
               std::string("The call to ") + endPoint_ + " could not be made: " + e.what());
  }
  // Other success codes are refused as well, so a 204 raises just as a 500 does, and the body is
  // not looked at.
  if (answer.status != 200)
    com::Raise(static_cast<std::int32_t>(0x80070000u + 12152u), "XMLRPCRequest",
               "The server answered " + std::to_string(answer.status) + " " + answer.statusText + ".");
  auto response = com::MakeObject<Response>();
  response->Decode(answer.body);
  return response;
}

// Only the request can be created by name. Its structs and arrays come from CreateStruct and
// CreateArray, and a response comes from CallMethod. The factory makes a new request each time, so
// callers share no parameters.
void RegisterXmlRpcClasses(com::ClassRegistry& registry) {
  registry.Register("QVXMLRPC_1_12.XMLRPCRequest", com::MakeGuid("9E4F2B71-3C8A-4D15-B6E0-7A1D52C94F38"),
                    [] { return com::ComPtr<com::IUnknown>(com::MakeObject<Request>()); });
}

}  // namespace xmlrpc

BV_EXPORT_CLASSES(xmlrpc::RegisterXmlRpcClasses)
