#include "tarvex/HandlerDispatch.h"

#include "com/convert.h"
#include "com/late.h"
#include "com/strings.h"
#include "tarvex/ContactProperties.h"
#include "tarvex/Errors.h"
#include "tarvex/Importer.h"
#include "tarvex/MapObjects.h"
#include "tarvex/TraceLog.h"
#include "tarvex/TypeNames.h"
#include "tarvex/xAddress.h"

namespace tarvex {

namespace {

// A text the map file gives (a static value, a default), told to a caller that asks.
com::Variant MapText(const std::string& text, bool* mapText) {
  if (mapText) *mapText = true;
  return com::Variant(text);
}

com::Variant Column(ado::Recordset& rs, const std::string& name) {
  return NullToEmpty(rs.GetFields()->Item(com::Variant(name))->Value());
}

com::Variant FieldHandler(xSource& source, const std::string& sourceName, const std::string& fieldName,
                          const std::string& defaultValue, bool* mapText = nullptr) {
  if (sourceName == source.Key) {
    if (source.xType == sourceOutlookContacts)
      return com::Variant(GetContactProperty(source.CurContact, GetContactPropertyIndex(fieldName)));
    if (!source.RS) com::RaiseObjectRequired();
    return Column(*source.RS, fieldName);
  }
  if (sourceName.empty() || fieldName.empty() || !source.HasSubSource())
    throw com::ComError::FromNumber(1, "FieldHandler", "SubSource format is invalid or has empty parameters.");
  auto* sub = source.SubSources.Find(sourceName);
  if (!sub) com::Raise(5);
  // A sub-source that presents no row (none matched, or its condition had no value) gives the
  // default, never a row of an earlier record.
  if (!sub->RS || sub->RS->EOF_()) return MapText(defaultValue, mapText);
  return Column(*sub->RS, fieldName);
}

com::Variant CommandHandler(xSource& source, const std::string& text, const HandlerParse& h, const std::string& def,
                            bool* mapText) {
  try {
    switch (h.subType) {
      case commandAuto:
        return MapText(h.param1, mapText);
      case commandNow:
        return com::Variant::FromDate(com::Now());
      case commandStatic:
        return MapText(h.param1, mapText);
      case commandJoin: {
        auto parts = SplitHandlerText(text);
        if (parts.size() < 4) return {};
        std::string joined;
        for (std::size_t i = 3; i < parts.size(); ++i) {
          if (i > 3) joined += ' ';
          joined += FieldHandler(source, parts[2], parts[i], def).ToString();
        }
        return com::Variant(joined);
      }
      case commandIsEmpty: {
        auto parts = SplitHandlerText(text);
        if (parts.size() < 4) com::Raise(9);
        return com::Variant(TrimBlanks(FieldHandler(source, parts[2], parts[3], def).ToString()).empty());
      }
      default:
        return MapText(def, mapText);
    }
  } catch (...) {
    ErrorContext(CaughtError(), "CommandHandler");
  }
}

com::Variant ParserHandler(xSource& source, const std::string& sourceName, const std::string& parserName,
                           const std::string& resultName) {
  try {
    auto missing = "Parser " + parserName + " does not exist in source " + sourceName + ".";
    xSource* owner = &source;
    if (sourceName != source.Key) {
      if (sourceName.empty() || parserName.empty() || !source.HasSubSource()) RaiseError(missing);
      owner = source.SubSources.Find(sourceName);
      if (!owner) RaiseError(missing);
      if (!owner->HasParser()) return {};
    } else if (!source.HasParser()) {
      RaiseError(missing);
    }
    auto* parser = owner->Parsers.Find(parserName);
    if (!parser) RaiseError(missing);
    return com::Call(parser->Obj, "GetValue", resultName);
  } catch (...) {
    ErrorContext(CaughtError(), "ParserHandler");
  }
}

xTable& DestTable(xSource& source, const std::string& name) {
  auto* table = source.DestTables.Find(name);
  if (!table) com::RaiseObjectRequired();
  return *table;
}

com::Variant TableValue(xTable& table, const std::string& fieldName, const std::string& def, bool* mapText) {
  if (!table.HasRecord) return MapText(def, mapText);
  auto* field = table.cFields.Find(fieldName);
  if (!field) com::Raise(5);
  return field->Value;
}

com::Variant RelateHandler(xSource& source, const std::string& tableName, const std::string& fieldName,
                           const std::string& def, bool* mapText) {
  try {
    return TableValue(DestTable(source, tableName), fieldName, def, mapText);
  } catch (...) {
    ErrorContext(CaughtError(), "RelateHandler");
  }
}

com::Variant LookupHandler(xSource& source, const std::string& tableName, const std::string& fieldName,
                           const std::string& def, bool* mapText) {
  try {
    auto& table = DestTable(source, tableName);
    auto word = com::ToLower(fieldName);
    if (word == "hasrecord") return com::Variant(table.HasRecord);
    if (word == "addmode") return com::Variant(table.AddRow);
    return TableValue(table, fieldName, def, mapText);
  } catch (...) {
    ErrorContext(CaughtError(), "LookupHandler");
  }
}

com::Variant QueryHandler(xSource& source, const std::string& queryName, const std::string& fieldName) {
  try {
    auto* query = source.Queries.Find(queryName);
    if (!query) com::Raise(5);
    auto* field = query->cFields.Find(fieldName);
    if (!field) com::Raise(5);
    return field->Value;
  } catch (...) {
    ErrorContext(CaughtError(), "QueryHandler");
  }
}

com::Variant CustomHandler(xSource& source, const std::string& text, const HandlerParse& h, const std::string& def) {
  try {
    auto parts = SplitHandlerText(text);
    if (parts.size() < 2) RaiseError("Custom handler must be specified within handler attribute.");
    auto* context = CurrentImportContext();
    const com::Variant* handler = context ? context->CustomHandlers().Find(parts[1]) : nullptr;
    if (!handler) RaiseError("Custom handler specified does not exist: " + parts[1]);
    com::Variant contextObject(static_cast<com::IDispatch*>(context));
    com::Variant sourceObject(static_cast<com::IDispatch*>(&source));
    return com::Call(*handler, "GetValue", contextObject, sourceObject, text, h.type, h.subType, h.param1, h.param2,
                     h.param3, h.numParam, def);
  } catch (...) {
    ErrorContext(CaughtError(), "CustomHandler");
  }
}

[[noreturn]] void Fail(const std::string& text) {
  throw com::ComError::FromNumber(1, "CallHandler", text + "\r\n");
}

}  // namespace

com::Variant CallHandler(xSource& source, const std::string& text, const HandlerParse& h, const std::string& def,
                         TraceLog* /*trace*/, bool* mapText) {
  if (mapText) *mapText = false;
  switch (h.type) {
    case handlerCommand:
      try {
        return CommandHandler(source, text, h, def, mapText);
      } catch (...) {
        Fail("Command could not be executed: (" + h.param1 + ").");
      }
    case handlerField:
      if (h.param2 == "?IGNORE?") return com::Variant(std::string());
      try {
        return FieldHandler(source, h.param1, h.param2, def, mapText);
      } catch (...) {
        Fail("The '" + h.param2 + "' field was not found, or caused an error in the source data.");
      }
    case handlerParse:
      try {
        return ParserHandler(source, h.param1, h.param2, h.param3);
      } catch (...) {
        Fail("Parser failed: (" + h.param1 + ").");
      }
    case handlerRelate:
      try {
        return RelateHandler(source, h.param1, h.param2, def, mapText);
      } catch (...) {
        Fail("Relate handler failed: (" + h.param1 + ").");
      }
    case handlerQuery:
      try {
        return QueryHandler(source, h.param1, h.param2);
      } catch (...) {
        Fail("Query handler failed: (" + h.param1 + ").");
      }
    case handlerCustom:
      try {
        return CustomHandler(source, text, h, def);
      } catch (...) {
        // A custom handler that fails gives the field an Empty value, without a message: the
        // handlers report what they need to themselves.
        return {};
      }
    case handlerOutlook:
      try {
        return com::Variant(GetContactProperty(source.CurContact, h.numParam));
      } catch (...) {
        Fail("Outlook handler failed: (" + h.param1 + ").");
      }
    case handlerLookup:
      try {
        return LookupHandler(source, h.param1, h.param2, def, mapText);
      } catch (...) {
        Fail("Lookup handler failed for table=" + h.param1 + ", field=" + h.param2 + ".");
      }
    default:
      return MapText(def, mapText);
  }
}

}  // namespace tarvex
