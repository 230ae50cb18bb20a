#include "tarvex/HandlerText.h"

#include "com/strings.h"
#include "tarvex/ContactProperties.h"
#include "tarvex/Errors.h"

namespace tarvex {

namespace {

void NeedParts(const std::vector<std::string>& parts, std::size_t count, std::string_view message) {
  if (parts.size() < count) RaiseError(message);
}

// An Outlook handler, for a field and a named parser alike: the sub-type is taken before the
// property is looked for, so a text without the property keeps it.
void ParseOutlook(const std::vector<std::string>& parts, HandlerParse& out) {
  out.type = handlerOutlook;
  NeedParts(parts, 2, "Syntax for outlook handler is 'outlook::contacts::<property>'.");
  if (parts[1] == "CONTACTS") out.subType = outlookContacts;
  NeedParts(parts, 3, "Syntax for outlook handler is 'outlook::contacts::<property>'.");
  out.param1 = com::ToUpper(parts[2]);
  out.numParam = GetContactPropertyIndex(out.param1);
}

void ParseCommand(const std::vector<std::string>& parts, std::string& handler, HandlerParse& out,
                  std::string_view fieldName, std::string_view fieldHandler) {
  NeedParts(parts, 2, "Syntax for command handler is 'command::<type>'.");
  auto word = com::ToUpper(parts[1]);
  if (word == "AUTO") {
    out.subType = commandAuto;
    out.param1 = parts.size() > 2 ? com::ToUpper(parts[2]) : "1";
  } else if (word == "NOW") {
    out.subType = commandNow;
  } else if (word == "JOIN" || word == "ISEMPTY") {
    out.subType = word == "JOIN" ? commandJoin : commandIsEmpty;
    handler = std::string(fieldHandler);
  } else if (word == "STATIC") {
    out.subType = commandStatic;
    NeedParts(parts, 3, "Syntax for command handler is 'command::static::<value>'.");
    out.param1 = parts[2];
  } else {
    RaiseError("Command Handler: type is not recognized: " + parts[1] + " name: " + std::string(fieldName));
  }
}

}  // namespace

std::vector<std::string> SplitHandlerText(std::string_view text) {
  std::vector<std::string> parts;
  for (;;) {
    auto at = text.find("::");
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 2);
  }
}

std::string ParseInLineFunc(std::string_view text, std::string& handlerFunc) {
  auto open = text.find('{');
  if (open == std::string_view::npos) return std::string(text);
  auto close = text.find('}');
  if (close != std::string_view::npos && close < open)
    RaiseError("Incorrect format for inline function: " + std::string(text));
  handlerFunc = std::string(text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  return std::string(text.substr(0, open));
}

void ParseHandler(std::string& handler, HandlerParse& out, std::string_view fieldName, std::string_view fieldHandler) {
  if (handler.empty()) return;
  const std::string part = handler;
  try {
    auto parts = SplitHandlerText(part);
    auto kind = com::ToUpper(parts[0]);
    auto upper = [&](std::size_t i) { return com::ToUpper(parts[i]); };
    if (kind == "OUTLOOK") {
      ParseOutlook(parts, out);
    } else if (kind == "COMMAND") {
      out.type = handlerCommand;
      ParseCommand(parts, handler, out, fieldName, fieldHandler);
    } else if (kind == "FIELD" || kind == "PARSE") {
      out.type = kind == "FIELD" ? handlerField : handlerParse;
      NeedParts(parts, kind == "FIELD" ? 3 : 4, "Syntax for field handler is 'field::table::<fieldname>'.");
      out.param1 = upper(1);
      out.param2 = upper(2);
      if (kind == "PARSE") out.param3 = upper(3);
    } else if (kind == "RELATE") {
      out.type = handlerRelate;
      NeedParts(parts, 3, "Syntax for field handler is 'relate::table::<fieldname>'.");
      out.param1 = upper(1);
      out.param2 = upper(2);
    } else if (kind == "QUERY") {
      out.type = handlerQuery;
      NeedParts(parts, 3, "Syntax for field handler is 'QUERY::<query>::<fieldname>'.");
      out.param1 = upper(1);
      out.param2 = upper(2);
    } else if (kind == "CUSTOM") {
      out.type = handlerCustom;
      NeedParts(parts, 2, "Syntax for custom handler is 'custom::<name>'.");
      out.param1 = parts[1];
      out.param2 = parts.size() > 2 ? upper(2) : std::string();
      out.param3 = parts.size() > 3 ? upper(3) : std::string();
    } else if (kind == "LOOKUP") {
      out.type = handlerLookup;
      NeedParts(parts, 3, "Syntax for field handler is 'lookup::<tablename>::<fieldname>'.");
      out.param1 = upper(1);
      out.param2 = upper(2);
    } else {
      RaiseError("Handler type is not recognized: value='" + parts[0] + "' name='" + std::string(fieldName) + "'");
    }
  } catch (...) {
    ErrorContext(CaughtError(), "Parsing handler: value='" + part + "'");
  }
}

void ParseParserHandler(const std::string& handler, HandlerParse& out, std::string_view parserName) {
  try {
    auto parts = SplitHandlerText(handler);
    const auto& kind = parts[0];
    const std::string name(parserName);
    if (kind == "OUTLOOK") {
      ParseOutlook(parts, out);
    } else if (kind == "COMMAND") {
      out.type = handlerCommand;
      NeedParts(parts, 2, "Syntax for command handler is 'command::<type>'.");
      const auto& word = parts[1];
      if (word == "AUTO") {
        out.subType = commandAuto;
        out.param1 = parts.size() > 2 ? parts[2] : "1";
      } else if (word == "NOW") {
        out.subType = commandNow;
      } else if (word == "JOIN") {
        out.subType = commandJoin;
      } else if (word == "ISEMPTY") {
        out.subType = commandIsEmpty;
      } else {
        RaiseError("Command Handler: type is not recognized: " + word + " name: " + name);
      }
    } else if (kind == "FIELD" || kind == "RELATE") {
      out.type = kind == "FIELD" ? handlerField : handlerRelate;
      NeedParts(parts, 3, kind == "FIELD" ? "Syntax for field handler is 'field::table::<fieldname>'."
                                          : "Syntax for field handler is 'relate::table::<fieldname>'.");
      out.param1 = parts[1];
      out.param2 = parts[2];
    } else if (kind == "PARSE") {
      NeedParts(parts, 2, "Syntax for field handler is 'field::table::<fieldname>'.");
      if (parts[1] != "ADDRESS") RaiseError("Parser: " + parts[1] + " not implemented.");
      NeedParts(parts, 3, "Syntax for field handler is 'field::table::<fieldname>'.");
      out.type = handlerParse;
      out.subType = 1;
      out.param1 = parts[2];
    } else if (kind == "QUERY") {
      out.type = handlerQuery;
    } else if (kind == "CUSTOM") {
      out.type = handlerCustom;
    } else {
      RaiseError("Handler type is not recognized: " + kind + " name: " + name);
    }
  } catch (...) {
    ErrorContext(CaughtError(), "ParseHandler");
  }
}

}  // namespace tarvex
