#include "tarvex/xField.h"

#include "com/strings.h"
#include "tarvex/ContactProperties.h"
#include "tarvex/Errors.h"
#include "tarvex/HandlerDispatch.h"
#include "tarvex/InlineFunctions.h"
#include "tarvex/TraceLog.h"
#include "tarvex/TypeNames.h"

namespace tarvex {

void xField::SetHandler(const std::string& text) {
  handler_ = ParseInLineFunc(text, HandlerFunc);
  ParseHandler(handler_, parse_, Name, handler_);
}

void xField::SetHandler2(const std::string& text) {
  handler2_ = ParseInLineFunc(text, HandlerFunc);
  ParseHandler(handler2_, parse2_, Name, handler_);
}

void xField::SetValue(const com::Variant& value) { Value = ConvertValue(value.Deref(), fldType); }
void xField::SetMapValue(const com::Variant& value) { Value = ConvertValue(value.Deref(), fldType, TextForm::map); }

namespace {

// What the inline functions ask of the field: its handler again, warnings, the contact.
class FieldInlineHost : public InlineHost {
 public:
  FieldInlineHost(xSource& source, TraceLog& trace, const std::string& handlerText)
      : source_(source), trace_(trace), handlerText_(handlerText) {}
  com::Variant CallHandler(const HandlerParse& handler, const std::string& defaultValue, bool* mapText) override {
    return tarvex::CallHandler(source_, handlerText_, handler, defaultValue, &trace_, mapText);
  }
  void TraceWarning(const std::string& message) override { trace_.TraceWarning(0, message); }
  bool IsMailingAddress(const std::string& handlerFunc) override { return tarvex::IsMailingAddress(source_, handlerFunc); }

 private:
  xSource& source_;
  TraceLog& trace_;
  const std::string& handlerText_;
};

// The inline functions that read nothing of a record have no record to read.
class NoRecordHost : public InlineHost {
 public:
  com::Variant CallHandler(const HandlerParse&, const std::string&, bool*) override { com::RaiseObjectRequired("TARVEX_1_1_59.xField"); }
  void TraceWarning(const std::string&) override {}
  bool IsMailingAddress(const std::string&) override { com::RaiseObjectRequired("TARVEX_1_1_59.xField"); }
};

// The number of characters of a UTF-8 text, and its first `count` characters.
std::size_t Characters(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
std::string FirstCharacters(std::string_view s, std::size_t count) {
  std::size_t seen = 0, at = 0;
  for (; at < s.size(); ++at)
    if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80 && seen++ == count) break;
  return std::string(s.substr(0, at));
}

}  // namespace

void xField::ApplyInline(InlineKind kind, xSource* source, TraceLog* trace) {
  const InlineCall call{HandlerFunc, fldType, parse_, Default, Name};
  if (source && trace) {
    FieldInlineHost host(*source, *trace, handler_);
    Value = ApplyInlineFunction(kind, call, Value, host);
  } else {
    NoRecordHost host;
    Value = ApplyInlineFunction(kind, call, Value, host);
  }
}

void xField::ParseHandlerMember(std::string& sHandler, std::int16_t& sHandlerType, std::int16_t& sHandlerSubType,
                                std::string& sHandlerParam1, std::string& sHandlerParam2, std::string& sHandlerParam3,
                                std::int16_t& snParam1) {
  HandlerParse parse{sHandlerType, sHandlerSubType, sHandlerParam1, sHandlerParam2, sHandlerParam3, snParam1};
  // What the parse set before a failure reaches the caller too.
  auto giveBack = [&] {
    sHandlerType = parse.type, sHandlerSubType = parse.subType, snParam1 = parse.numParam;
    sHandlerParam1 = parse.param1, sHandlerParam2 = parse.param2, sHandlerParam3 = parse.param3;
  };
  try {
    ParseHandler(sHandler, parse, Name, handler_);
  } catch (...) {
    giveBack();
    throw;
  }
  giveBack();
}

bool xField::GetValue(xSource& source, TraceLog& trace) {
  try {
    SourceValue = com::Variant();
    if (Action != 1) {
      bool mapText = false;
      SourceValue = CallHandler(source, handler_, parse_, Default, &trace, &mapText);
      Value = ConvertValue(SourceValue, fldType, mapText ? TextForm::map : TextForm::regional);
      if (!HandlerFunc.empty()) {
        FieldInlineHost host(source, trace, handler_);
        Value = ApplyInlineFunction({HandlerFunc, fldType, parse_, Default, Name}, Value, host);
      }
    }
    if (SIZE > 0 && !Value.IsNull()) {
      auto text = LiteralText(Value);
      if (Characters(text) > static_cast<std::size_t>(SIZE)) {
        trace.TraceWarning(0, "Field " + Name + " truncated. Value: " + MaskForLog(Name, text));
        Value = com::Variant(FirstCharacters(text, static_cast<std::size_t>(SIZE)));
      }
    }
    return true;
  } catch (...) {
    const com::ComError e = CaughtError();
    trace.TraceWarning(0, "GetValue Error - " + std::string(kRecordNotImported) + e.description());
    Value = com::Variant(std::string());
    return false;
  }
}

const com::DispatchTable& xField::Table() const {
  using C = xField;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xField");
    using S = std::string;
    using I = std::int16_t;
    COM_FIELD(b, C, "ImportMode", ImportMode);
    b.PutRef("TraceLog", &C::SetTraceLog);
    COM_FIELD(b, C, "HandlerFunc", HandlerFunc);
    COM_FIELD(b, C, "SIZE", SIZE);
    COM_FIELD(b, C, "Required", Required);
    b.Method("GetValue", &C::GetValueMember);
    b.Method("Update", &C::UpdateMember);
    COM_FIELD(b, C, "Default", Default);
    COM_FIELD(b, C, "Condition", Condition);
    COM_FIELD(b, C, "Action", Action);
    COM_FIELD(b, C, "Logic", Logic);
    COM_FIELD(b, C, "Operator", Operator);
    b.Property("Handler", &C::Handler, &C::SetHandler);
    b.Property("Handler2", &C::Handler2, &C::SetHandler2);
    b.Property("HandlerParam1", &C::ParseResult<&C::parse_, S, &HandlerParse::param1>,
               &C::SetParseResult<&C::parse_, S, &HandlerParse::param1>);
    b.Property("HandlerParam2", &C::ParseResult<&C::parse_, S, &HandlerParse::param2>,
               &C::SetParseResult<&C::parse_, S, &HandlerParse::param2>);
    b.Property("HandlerParam3", &C::ParseResult<&C::parse_, S, &HandlerParse::param3>,
               &C::SetParseResult<&C::parse_, S, &HandlerParse::param3>);
    b.Property("Handler2Param1", &C::ParseResult<&C::parse2_, S, &HandlerParse::param1>,
               &C::SetParseResult<&C::parse2_, S, &HandlerParse::param1>);
    b.Property("Handler2Param2", &C::ParseResult<&C::parse2_, S, &HandlerParse::param2>,
               &C::SetParseResult<&C::parse2_, S, &HandlerParse::param2>);
    b.Property("Handler2Param3", &C::ParseResult<&C::parse2_, S, &HandlerParse::param3>,
               &C::SetParseResult<&C::parse2_, S, &HandlerParse::param3>);
    b.Property("nParam1", &C::ParseResult<&C::parse_, I, &HandlerParse::numParam>,
               &C::SetParseResult<&C::parse_, I, &HandlerParse::numParam>);
    b.Property("HandlerType", &C::ParseResult<&C::parse_, I, &HandlerParse::type>,
               &C::SetParseResult<&C::parse_, I, &HandlerParse::type>);
    b.Property("Handler2Type", &C::ParseResult<&C::parse2_, I, &HandlerParse::type>,
               &C::SetParseResult<&C::parse2_, I, &HandlerParse::type>);
    b.Property("HandlerSubType", &C::ParseResult<&C::parse_, I, &HandlerParse::subType>,
               &C::SetParseResult<&C::parse_, I, &HandlerParse::subType>);
    b.Property("Handler2SubType", &C::ParseResult<&C::parse2_, I, &HandlerParse::subType>,
               &C::SetParseResult<&C::parse2_, I, &HandlerParse::subType>);
    b.Property("Value", &C::template Read<&C::Value>, &C::SetValue);
    COM_FIELD(b, C, "fldType", fldType);
    COM_FIELD(b, C, "Name", Name);
    b.Method("ParseHandler", &C::ParseHandlerMember);
    b.Method("ConvertValue", &C::ConvertValueMember);
    b.Method("ParseInLineFunc", &C::ParseInLineFuncMember);
    b.Method("InlineFunc", &C::InlineFuncMember);
    b.Method("InlineFunc_Outlook", &C::InlineOutlookMember);
    b.Method("InlinePlus", &C::InlinePlusMember);
    b.Method("InlineAdd", &C::InlineAddMember);
    b.Method("InlineEval", &C::InlineEvalMember);
    return b.Done();
  }();
  return table;
}

}  // namespace tarvex
