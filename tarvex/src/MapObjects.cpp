#include "tarvex/MapObjects.h"

#include "ado/recordset.h"

#include "com/strings.h"

namespace tarvex {

void xParser::SetHandler(const std::string& text) {
  handler_ = ParseInLineFunc(text, handlerFunc_);
  ParseHandler(handler_, parse_, Name, handler_);
}

// The members a custom handler or a script reads by name.
const com::DispatchTable& xCondition::Table() const {
  using C = xCondition;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xCondition");
    COM_FIELD(b, C, "Action", Action);
    COM_FIELD(b, C, "defaction", defaction);
    b.Get("cFields", &C::cFieldsObject);
    return b.Done();
  }();
  return table;
}

const com::DispatchTable& xTest::Table() const {
  using C = xTest;
  static const auto table = com::DispatchTable::Build<C>("xTest").Get("cFields", &C::cFieldsObject).Done();
  return table;
}

const com::DispatchTable& xTrace::Table() const {
  using C = xTrace;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xTrace");
    COM_FIELD(b, C, "Key", Key);
    COM_FIELD(b, C, "Link", Link);
    COM_FIELD(b, C, "Update", Update);
    b.Get("Fields", &C::FieldsObject);
    return b.Done();
  }();
  return table;
}

const com::DispatchTable& xParser::Table() const {
  using C = xParser;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xParser");
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "ParseType", ParseType);
    COM_FIELD(b, C, "Default", Default);
    b.Get("Handler", &C::Handler);
    return b.Done();
  }();
  return table;
}

bool xQuery::OnSource() const { return com::ToUpper(QueryType) == "SOURCE"; }

const com::DispatchTable& xQuery::Table() const {
  using C = xQuery;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xQuery");
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "QueryType", QueryType);
    COM_FIELD(b, C, "Table", TableName);
    COM_FIELD(b, C, "Query", Query);
    b.Get("cFields", &C::cFieldsObject);
    return b.Done();
  }();
  return table;
}

const com::DispatchTable& xTable::Table() const {
  using C = xTable;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xTable");
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "desc", desc);
    COM_FIELD(b, C, "isEnabled", isEnabled);
    COM_FIELD(b, C, "UpdateOnly", UpdateOnly);
    COM_FIELD(b, C, "HasRecord", HasRecord);
    b.Get("cFields", &C::cFieldsObject);
    return b.Done();
  }();
  return table;
}

com::Variant xSource::GetRS() const {
  return com::Variant(static_cast<com::IDispatch*>(RS.get()));
}

const com::DispatchTable& xSource::Table() const {
  using C = xSource;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xSource");
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "Key", Key);
    COM_FIELD(b, C, "KeyField", KeyField);
    COM_FIELD(b, C, "xType", xType);
    COM_FIELD(b, C, "Range", Range);
    b.Get("cFields", &C::cFieldsObject);
    b.Get("DestTables", &C::DestTablesObject);
    COM_FIELD(b, C, "SubFolder", SubFolder);
    b.Get("ResItems", &C::ResItemsObject);
    b.Get("CurContact", &C::GetCurContact);
    b.Get("RS", &C::GetRS);
    return b.Done();
  }();
  return table;
}

}  // namespace tarvex
