#include "tarvex/InlineFunctions.h"

#include "com/convert.h"
#include "com/strings.h"
#include "tarvex/Errors.h"
#include "tarvex/TypeNames.h"

namespace tarvex {

namespace {

std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    auto at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Equal by the language's comparison, or both Null.
bool SameValue(const com::Variant& a, const com::Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return com::VarCompare(a, b) == com::VARCMP_EQ;
}

const std::string& ResultAt(const std::vector<std::string>& results, std::size_t i) {
  if (i >= results.size()) com::Raise(9);  // Subscript out of range
  return results[i];
}

com::Variant ValueMap(const InlineCall& call, com::Variant value) {
  try {
    std::string_view text = call.handlerFunc;
    if (text.starts_with("=")) text.remove_prefix(1);
    auto halves = SplitAt(text, '?');
    if (halves.size() < 2 || halves[1].empty()) RaiseError("Incorrect format for inline function: " + call.handlerFunc);
    auto conditions = SplitAt(halves[0], ':');
    auto results = SplitAt(halves[1], ':');
    // A value the map replaced reads in the map's form; one that no condition matched stays as
    // the source gave it.
    TextForm form = TextForm::regional;
    const auto replace = [&](const std::string& result) {
      value = com::Variant(result);
      form = TextForm::map;
    };
    if (!halves[0].empty() && conditions.size() > 1) {
      for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (conditions[i].empty()) {
          replace(ResultAt(results, i));
          continue;
        }
        if (SameValue(value, ConvertValue(com::Variant(conditions[i]), call.fldType, TextForm::map))) {
          replace(ResultAt(results, i));
          break;
        }
      }
    } else if (SameValue(value, ConvertValue(com::Variant(halves[0]), call.fldType, TextForm::map))) {
      replace(results[0]);
    } else {
      replace(results.size() > 1 ? results[1] : std::string());
    }
    return ConvertValue(value, call.fldType, form);
  } catch (...) {
    ErrorContext(CaughtError(), "InlineFunc");
  }
}

com::Variant MailingAddressTest(const InlineCall& call, InlineHost& host) {
  try {
    auto halves = SplitAt(call.handlerFunc, '?');
    auto results = SplitAt(ResultAt(halves, 1), ':');
    com::Variant value(host.IsMailingAddress(call.handlerFunc) ? results[0]
                                                                : (results.size() > 1 ? results[1] : std::string()));
    return ConvertValue(value, call.fldType, TextForm::map);
  } catch (...) {
    ErrorContext(CaughtError(), "Inline function");
  }
}

com::Variant Plus(const InlineCall& call, const com::Variant& value) {
  std::string_view operand = call.handlerFunc;
  if (operand.starts_with("++")) operand.remove_prefix(2);
  return com::VarAdd(ConvertValue(value, call.fldType), ConvertValue(com::Variant(operand), call.fldType, TextForm::map));
}

com::Variant Concatenate(const InlineCall& call, com::Variant value, InlineHost& host) {
  std::string_view text = call.handlerFunc;
  if (text.starts_with("+")) text.remove_prefix(1);
  std::string joined = value.IsNull() || value.IsEmpty() ? std::string() : value.ToString();
  for (const auto& name : SplitAt(text, '+')) {
    HandlerParse again = call.handler;
    again.param2 = name;
    try {
      auto more = host.CallHandler(again, call.defaultValue, nullptr);
      if (!more.IsNull() && !more.IsEmpty()) joined += more.ToString();
    } catch (...) {
      const com::ComError e = CaughtError();
      host.TraceWarning(e.description());
    }
  }
  return com::Variant(joined);
}

// EVAL(TYPE(handler)==comparand)?result. The inner text starts after "EVAL(" and is the length
// of the whole function text less eight, so it ends before the closing ")" of EVAL only when
// the result is one character long; a longer result leaves that ")" on the comparand. A text
// without its "?" result is malformed.
com::Variant Evaluate(const InlineCall& call, com::Variant value, InlineHost& host) {
  const auto pieces = SplitAt(call.handlerFunc, '?');
  const std::string& head = pieces[0];
  const std::string& outcome = ResultAt(pieces, 1);
  TextForm form = TextForm::regional;  // the map's once its result replaces the value
  auto innerLength = call.handlerFunc.size() > 8 ? call.handlerFunc.size() - 8 : 0;
  std::string inner = head.size() > 5 ? head.substr(5, innerLength) : std::string();
  auto open = inner.find('('), close = inner.find(')');
  if (open != std::string::npos && close != std::string::npos && open < close) {
    std::int16_t type = ParseTypeName(inner.substr(0, open));
    std::string handlerText = inner.substr(open + 1, close - open - 1);
    std::string op = inner.substr(close + 1, 2);
    std::string comparand = close + 3 < inner.size() ? inner.substr(close + 3) : std::string();
    HandlerParse parse;
    ParseHandler(handlerText, parse, call.fieldName, handlerText);
    com::Variant result;
    bool mapText = false;
    try {
      result = host.CallHandler(parse, std::string(), &mapText);
    } catch (...) {
      const com::ComError e = CaughtError();
      host.TraceWarning(e.description());
      result = com::Variant(std::string());
    }
    result = ConvertValue(result, type, mapText ? TextForm::map : TextForm::regional);
    auto target = ConvertValue(com::Variant(comparand), type, TextForm::map);
    if ((op == "==" && SameValue(result, target)) || (op == "!=" && !SameValue(result, target))) {
      value = com::Variant(outcome);
      form = TextForm::map;
    }
  }
  return ConvertValue(value, call.fldType, form);
}

}  // namespace

InlineKind ChooseInlineFunction(const std::string& f) {
  if (com::ToUpper(f).find("[OUTLOOK].[MAILING ADDRESS]") != std::string::npos) return InlineKind::mailingAddress;
  if (f.starts_with("++")) return InlineKind::plus;
  if (f.starts_with("+")) return InlineKind::append;
  if (f.starts_with("EVAL(")) return InlineKind::evaluate;
  return InlineKind::valueMap;
}

com::Variant ApplyInlineFunction(InlineKind kind, const InlineCall& call, com::Variant value, InlineHost& host) {
  switch (kind) {
    case InlineKind::mailingAddress: return MailingAddressTest(call, host);
    case InlineKind::plus: return Plus(call, value);
    case InlineKind::append: return Concatenate(call, value, host);
    case InlineKind::evaluate: return Evaluate(call, value, host);
    default: return ValueMap(call, value);
  }
}

com::Variant ApplyInlineFunction(const InlineCall& call, com::Variant value, InlineHost& host) {
  return ApplyInlineFunction(ChooseInlineFunction(call.handlerFunc), call, value, host);
}

}  // namespace tarvex
