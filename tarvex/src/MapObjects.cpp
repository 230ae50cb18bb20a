#include "tarvex/MapObjects.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include "com/strings.h"
#include "tarvex/ImportContext.h"
#include "tarvex/Importer.h"
#include "tarvex/RowWriting.h"
#include "tarvex/Statements.h"
#include "tarvex/TraceLog.h"
#include "tarvex/TypeNames.h"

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

namespace {
xTrace* LinkedTrace(const xTrace& trace, xSource& source) {
  auto* table = source.DestTables.Find(trace.Link);
  return table ? &table->Trace.Get() : nullptr;
}

xSource& SourceOf(const com::Variant& oSource) {
  auto* source = dynamic_cast<xSource*>(oSource.Deref().RawDispatch());
  if (!source) com::RaiseTypeMismatch("xTrace");
  return *source;
}
}  // namespace

std::string xTrace::Identifier(xSource& source, TraceLog& log) {
  if (!Link.empty()) {
    auto* linked = LinkedTrace(*this, source);
    try {
      return linked ? linked->Identifier(source, log) : std::string();
    } catch (const com::ComError&) {
      return {};
    }
  }
  auto* field = Fields.Find(Key);
  if (!field || !field->GetValue(source, log) || field->Value.IsNull()) return {};
  return LiteralText(field->Value);
}

std::string xTrace::DescriptionOf(xSource& source) {
  if (Link.empty()) return Description;
  auto* linked = LinkedTrace(*this, source);
  return linked ? linked->DescriptionOf(source) : std::string();
}

// The trace log of the running import, or `own` (made here) outside a run.
TraceLog& CallerTrace(com::ComPtr<TraceLog>& own) {
  if (ImportContext* running = CurrentImportContext()) return running->Trace();
  own = com::MakeObject<TraceLog>();
  return *own;
}

std::string xTrace::GetIdentifier(const com::Variant& oSource) {
  com::ComPtr<TraceLog> own;
  return Identifier(SourceOf(oSource), CallerTrace(own));
}

com::Variant xTrace::GetDescription(const com::Variant& oSource) { return com::Variant(DescriptionOf(SourceOf(oSource))); }

const com::DispatchTable& xTrace::Table() const {
  using C = xTrace;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xTrace");
    COM_FIELD(b, C, "Key", Key);
    COM_FIELD(b, C, "Link", Link);
    COM_FIELD(b, C, "Update", Update);
    b.Put("Description", &C::SetDescription);
    b.Get("Fields", &C::FieldsObject);
    b.Method("GetIdentifier", &C::GetIdentifier);
    b.Method("GetDescription", &C::GetDescription);
    b.Method("GetDisplay", &C::GetDisplay);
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

com::Variant xTables::AddTable(const std::string& Name, const std::string& desc, const com::Variant& Enabled,
                               const com::Variant& sKey, const com::Variant& UpdateOnly) {
  auto table = com::MakeObject<xTable>();
  table->Name = Name;
  table->Key = sKey.Deref().IsMissing() ? std::string() : sKey.Deref().ToString();
  table->desc = desc;
  table->isEnabled = Enabled.Deref().ToBool();
  table->UpdateOnly = !UpdateOnly.Deref().IsMissing() && UpdateOnly.Deref().ToBool();
  com::Variant item(static_cast<com::IDispatch*>(table.get()));
  if (table->Key.empty()) Add(item);
  else Add(item, table->Key);
  return item;
}

com::Variant xTables::ItemOf(const com::Variant& vntIndexKey) const {
  const com::Variant& index = vntIndexKey.Deref();
  if (index.IsString() && !Exists(index.RawString())) return com::Variant::Nothing();
  return Lookup(index);
}

const com::DispatchTable& xTables::Table() const {
  static const auto table = com::DispatchTable::Build<xTables>("xTables")
                                .Method("Add", &xTables::AddTable)
                                .Get("Item", &xTables::ItemOf, com::DISPID_VALUE)
                                .Inherit(com::Collection::Members())
                                .Done();
  return table;
}

void xTable::CloseRsMember() { CloseTable(*this); }

bool xTable::OpenRSMember(const com::Variant& cn, const com::Variant& oSource, std::int16_t DBType) {
  auto* connection = dynamic_cast<ado::Connection*>(cn.Deref().RawDispatch());
  if (!connection) com::RaiseTypeMismatch("xTable");
  com::ComPtr<TraceLog> own;
  return OpenTable(*this, *connection, SourceOf(oSource), DBType, ImportMode, CallerTrace(own));
}

bool xTable::MakeQueryMember(const com::Variant& oSource, std::int16_t DBType) {
  com::ComPtr<TraceLog> own;
  return MakeTableQuery(*this, SourceOf(oSource), DBType, CallerTrace(own));
}

const com::DispatchTable& xTable::Table() const {
  using C = xTable;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xTable");
    COM_FIELD(b, C, "ImportMode", ImportMode);
    COM_FIELD(b, C, "desc", desc);
    COM_FIELD(b, C, "isEnabled", isEnabled);
    COM_FIELD(b, C, "HasRecord", HasRecord);
    COM_FIELD(b, C, "xType", xType);
    COM_FIELD(b, C, "Destination", Destination);
    b.Method("CloseRs", &C::CloseRsMember);
    b.Method("OpenRS", &C::OpenRSMember);
    b.Method("MakeQuery", &C::MakeQueryMember);
    b.Get("RS", &C::RSObject);
    COM_FIELD(b, C, "Query", Query);
    b.Get("cFields", &C::cFieldsObject);
    b.Get("Condition", &C::ConditionObject);
    b.Get("Test", &C::TestObject);
    b.Get("Trace", &C::TraceObject);
    b.Get("HasTrace", &C::HasTrace);
    b.Get("HasTest", &C::HasTest);
    b.Get("AddRow", &C::AddRowMember);
    COM_FIELD(b, C, "UpdateOnly", UpdateOnly);
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "Key", Key);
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
