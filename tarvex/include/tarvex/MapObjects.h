// The importer's object tree, as the map-file loader builds it from the map document:
// sources (xSource) with their fields, parsers, condition, trace, sub-sources, destination
// tables (xTable) and queries (xQuery); tables with their fields, key condition, test and
// trace. Children are made empty on first use, which sets the matching Has... flag; the run
// decides by the flags whether a child exists. Keyed lists compare keys without regard to
// case, keep the map file's order, and refuse a repeated key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/field_object.h"
#include "ado/recordset.h"
#include "tarvex/xField.h"

namespace tarvex {

// A keyed list of the importer's objects of class T, held in a collection of class Items (the
// members callers by name see).
template <class T, class Items = com::Collection>
class KeyedList {
 public:
  // Adds under `key`, or without a key when it is empty; a key already there raises 457.
  T& Add(com::ComPtr<T> item, const std::string& key) {
    com::Variant v(static_cast<com::IDispatch*>(item.get()));
    if (key.empty()) {
      items_->Add(std::move(v));
    } else {
      items_->Add(std::move(v), key);
    }
    return *item;
  }
  std::size_t Count() const { return items_->Count(); }
  T& At(std::size_t position) const { return *static_cast<T*>(items_->Item(position).ToDispatch().get()); }
  T* Find(std::string_view key) const {
    auto* v = items_->Find(key);
    return v ? static_cast<T*>(v->ToDispatch().get()) : nullptr;
  }
  com::ComPtr<com::Collection> Object() const { return items_; }
  Items& List() const { return *items_; }
  // Takes `items` in place of the list held (a caller's own list of the same class).
  void Replace(com::IDispatch* items) {
    auto* list = dynamic_cast<Items*>(items);
    if (!list) com::RaiseTypeMismatch();
    items_ = list;
  }

 private:
  com::ComPtr<Items> items_ = com::MakeObject<Items>();
};

// A child object made on first use. Its "has" flag is either whether the child exists, or
// (kOwnFlag) a flag of its own: set when a read makes the child, left as it is when a caller
// puts another child in, and written without touching the child.
template <class T, bool kOwnFlag = false>
class Child {
 public:
  T& Get() {
    if (!object_) object_ = com::MakeObject<T>(), has_ = true;
    return *object_;
  }
  bool Has() const { return kOwnFlag ? has_ : static_cast<bool>(object_); }
  void Set(com::IDispatch* object) {
    auto* typed = dynamic_cast<T*>(object);
    if (!typed) com::RaiseTypeMismatch();
    object_ = typed;
  }
  com::ComPtr<T> Object() { return com::ComPtr<T>(&Get()); }
  // A caller's Has flag. Without a flag of its own, true makes the child (empty) when there is
  // none and false lets it go.
  void SetHas(bool has) {
    if constexpr (kOwnFlag) has_ = has;
    else if (!has) object_ = nullptr;
    else Get();
  }

 private:
  com::ComPtr<T> object_;
  bool has_ = false;
};

// The base of the tree's classes: their plain members are their automation properties.
template <class C>
class MapObject : public com::FieldObject<C> {
 public:
  using com::FieldObject<C>::Assign;
  static void Assign(std::int16_t& to, const com::Variant& v) { to = v.ToInt16(); }
};

class xParser;
class xQuery;
class xSource;

// The importer's keyed collections for callers by name. Add makes an item, sets its members from
// the arguments in the order given (which shows: a value is converted by the type already set, a
// handler refused names the field), adds it under sKey when that is not empty and answers it; a
// key already there raises and adds nothing. Item with a key that is not there raises.
class xFields : public com::Collection {
 public:
  xField& AddField(const std::string& Name, std::int16_t fldType, std::int16_t iSize, const std::string& Handler,
                   const com::Variant& Value, const std::string& Default, std::int16_t Action, std::int16_t bRequired,
                   const std::string& Operator, const std::string& Logic, bool Condition, const std::string& sKey,
                   const std::string& Handler2);
  com::Variant AddMember(const std::string& Name, std::int16_t fldType, std::int16_t iSize, const std::string& Handler,
                         const com::Variant& Value, const std::string& Default, std::int16_t Action,
                         std::int16_t bRequired, const std::string& Operator, const std::string& Logic, bool Condition,
                         const com::Variant& sKey, const com::Variant& Handler2);
  const com::DispatchTable& Table() const override;
};

class xSources : public com::Collection {
 public:
  xSource& AddSource(const std::string& Name, std::int16_t xType, const std::string& sFolder,
                     const std::string& Destination, const std::string& Query, const std::string& KeyField,
                     const std::string& sKey);
  com::Variant AddMember(const std::string& Name, std::int16_t xType, const std::string& sFolder,
                         const std::string& Destination, const std::string& Query, const std::string& KeyField,
                         const com::Variant& sKey);
  const com::DispatchTable& Table() const override;
};

class xParsers : public com::Collection {
 public:
  xParser& AddParser(const std::string& Name, std::int16_t fldType, const std::string& Handler,
                     const std::string& Default, const std::string& sKey);
  com::Variant AddMember(const std::string& Name, std::int16_t fldType, const std::string& Handler,
                         const std::string& Default, const com::Variant& sKey);
  const com::DispatchTable& Table() const override;
};

class xQueries : public com::Collection {
 public:
  xQuery& AddQuery(const std::string& Name, const std::string& sType, const std::string& Table,
                   const std::string& Query, const std::string& sKey);
  com::Variant AddMember(const std::string& Name, const std::string& sType, const std::string& Table,
                         const std::string& Query, const com::Variant& sKey);
  const com::DispatchTable& Table() const override;
};

// The filter of a source's or query's rows, or a table's key condition.
class xCondition : public MapObject<xCondition> {
 public:
  std::int16_t Action = 0;     // 1 ADD, 2 UPDATE
  std::int16_t defaction = 0;  // the same values
  KeyedList<xField, xFields> cFields;
  com::ComPtr<com::Collection> cFieldsObject() const { return cFields.Object(); }
  void SetFields(com::IDispatch* fields) { cFields.Replace(fields); }
  const com::DispatchTable& Table() const override;
};

// The comparisons that decide whether a table is written for a record.
class xTest : public MapObject<xTest> {
 public:
  KeyedList<xField, xFields> cFields;
  com::ComPtr<com::Collection> cFieldsObject() const { return cFields.Object(); }
  void SetFields(com::IDispatch* fields) { cFields.Replace(fields); }
  const com::DispatchTable& Table() const override;
};

// How a record or a source row is named in the record log.
class xTrace : public MapObject<xTrace> {
 public:
  std::string Key, Description, Link, Update;
  KeyedList<xField, xFields> Fields;
  com::ComPtr<com::Collection> FieldsObject() const { return Fields.Object(); }
  void SetFields(com::IDispatch* fields) { Fields.Replace(fields); }
  // The identifier of `source`'s current record: the value of the field named by Key, or a
  // linked table's identifier (empty when the link names no table or its trace fails).
  std::string Identifier(xSource& source, TraceLog& log);
  // Description, or a linked table's.
  std::string DescriptionOf(xSource& source);
  // The same for callers by name (the running import's trace log takes the warnings).
  std::string GetIdentifier(const com::Variant& oSource);
  com::Variant GetDescription(const com::Variant& oSource);
  std::string GetDisplay(const com::Variant& /*oSource*/) const { return "GetDisplayValue"; }
  void SetDescription(const std::string& text) { Description = text; }
  const com::DispatchTable& Table() const override;
};

// A named parser: splits one composite value (1 an address, 3 a full name).
class xParser : public MapObject<xParser> {
 public:
  std::string Name, Default;
  std::int16_t ParseType = 0;
  com::Variant Value;  // the handler's value at the last Execute or GetValue
  com::Variant Obj;    // the address or full-name parser of the current record
  std::string Handler() const { return handler_; }
  // Stores the text upper-cased and parses it at once (a "{" is part of the text).
  void SetHandler(const std::string& text);
  void ParseHandlerMember();
  const HandlerParse& Parse() const { return parse_; }
  // The handler's value for the current record of `source`, kept in Value; then, for an address
  // or a full name, a new parser object in Obj that has split it (its answer is the result). Any
  // other kind answers false and keeps Obj. `trace` (or the running import's) takes warnings.
  bool Execute(xSource& source, TraceLog* trace);
  com::Variant Evaluate(xSource& source, TraceLog* trace);
  bool ExecuteMember(const com::Variant& oSource);
  com::Variant GetValueMember(const com::Variant& oSource);
  std::string Param1() const { return parse_.param1; }
  void SetParam1(const std::string& v) { parse_.param1 = v; }
  std::string Param2() const { return parse_.param2; }
  void SetParam2(const std::string& v) { parse_.param2 = v; }
  std::string Param3() const { return parse_.param3; }
  void SetParam3(const std::string& v) { parse_.param3 = v; }
  std::int16_t NumParam() const { return parse_.numParam; }
  void SetNumParam(std::int16_t v) { parse_.numParam = v; }
  std::int16_t Type() const { return parse_.type; }
  void SetType(std::int16_t v) { parse_.type = v; }
  std::int16_t SubType() const { return parse_.subType; }
  void SetSubType(std::int16_t v) { parse_.subType = v; }
  void SetObj(com::IDispatch* obj) { Obj = com::Variant(obj); }
  void SetValueObject(com::IDispatch* value) { Value = com::Variant(value); }
  const com::DispatchTable& Table() const override;

 private:
  std::string handler_;
  HandlerParse parse_;
};

// A named query run for every record, on the source (QueryType SOURCE) or the destination.
class xQuery : public MapObject<xQuery> {
 public:
  std::string Name, TableName, Query;
  KeyedList<xField, xFields> cFields;
  com::ComPtr<com::Collection> cFieldsObject() const { return cFields.Object(); }
  Child<xCondition> Condition;
  com::ComPtr<ado::Recordset> RS;  // kept open between records, opened again for each
  bool OnSource() const { return onSource_; }  // type SOURCE: runs on the input connection
  // "SOURCE" (any case) makes the query run on the input; any other text leaves it as it was.
  void SetQueryType(const std::string& text);
  bool ExecuteMember(const com::Variant& inCN, const com::Variant& outCN, const com::Variant& oSource,
                     std::int16_t DBType);
  bool MakeQueryMember(const com::Variant& oSource, std::int16_t DBType);
  com::Variant ConditionObject() { return com::Variant(static_cast<com::IDispatch*>(Condition.Object().get())); }
  void SetCondition(com::IDispatch* condition) { Condition.Set(condition); }
  void SetFields(com::IDispatch* fields) { cFields.Replace(fields); }
  const com::DispatchTable& Table() const override;

 private:
  bool onSource_ = false;
};

// A destination table written from a source.
class xTable : public MapObject<xTable> {
 public:
  std::string Name, desc, Key, Query, Destination;
  std::int16_t xType = 0;  // stored and answered only
  bool isEnabled = true;
  bool UpdateOnly = false;
  std::int32_t ImportMode = 0;
  bool HasRecord = false;
  bool AddRow = false;
  com::ComPtr<ado::Recordset> RS;
  bool rsOpen = false;     // RS was opened and not marked closed since
  bool addOnly = false;    // the open RS matches no row: every record adds one
  std::int32_t rowsHeld = 0;  // rows the open add-only RS has added (and so holds)
  KeyedList<xField, xFields> cFields;
  // The fields' list read by name counts as configured; one a caller puts in does not. Fields
  // added in code (the loader's) count while nobody has read or replaced the list.
  com::ComPtr<com::Collection> cFieldsObject() {
    if (!fieldsTouched_) fieldsTouched_ = hasFields_ = true;
    return cFields.Object();
  }
  bool HasFields() const { return fieldsTouched_ ? hasFields_ : cFields.Count() > 0; }
  // A caller's key condition is used as given.
  Child<xCondition> Condition;
  Child<xTest, true> Test;
  Child<xTrace, true> Trace;
  // The operations for callers by name (the running import's trace log takes the warnings).
  void CloseRsMember();
  bool OpenRSMember(const com::Variant& cn, const com::Variant& oSource, std::int16_t DBType);
  bool MakeQueryMember(const com::Variant& oSource, std::int16_t DBType);
  com::Variant RSObject() const { return com::Variant(static_cast<com::IDispatch*>(RS.get())); }
  com::Variant ConditionObject() { return com::Variant(static_cast<com::IDispatch*>(Condition.Object().get())); }
  com::Variant TestObject() { return com::Variant(static_cast<com::IDispatch*>(Test.Object().get())); }
  com::Variant TraceObject() { return com::Variant(static_cast<com::IDispatch*>(Trace.Object().get())); }
  bool HasTrace() const { return Trace.Has(); }
  bool HasTest() const { return Test.Has(); }
  void SetHasTrace(bool has) { Trace.SetHas(has); }
  void SetHasTest(bool has) { Test.SetHas(has); }
  void SetRS(com::IDispatch* rs);
  void SetFields(com::IDispatch* fields) {
    if (!fieldsTouched_) hasFields_ = HasFields(), fieldsTouched_ = true;
    cFields.Replace(fields);
  }
  void SetCondition(com::IDispatch* condition) { Condition.Set(condition); }
  void SetTest(com::IDispatch* test) { Test.Set(test); }
  void SetTrace(com::IDispatch* trace) { Trace.Set(trace); }
  // The trace log a caller gives the table (write only); without one, the running import's.
  void SetTraceLog(com::IDispatch* log);
  com::Variant traceLog;
  bool AddRowMember() const { return AddRow; }
  const com::DispatchTable& Table() const override;

 private:
  bool fieldsTouched_ = false, hasFields_ = false;
};

// A source's destination tables for callers by name: Add makes a table from its properties, and
// Item with a key no table has answers Nothing.
class xTables : public com::Collection {
 public:
  xTable& NewTable(const std::string& Name, const std::string& desc, bool Enabled, const std::string& sKey,
                   bool UpdateOnly);
  com::Variant AddTable(const std::string& Name, const std::string& desc, const com::Variant& Enabled,
                        const com::Variant& sKey, const com::Variant& UpdateOnly);
  com::Variant ItemOf(const com::Variant& vntIndexKey) const;
  const com::DispatchTable& Table() const override;
};

// Source kinds.
enum SourceKind : std::int16_t { sourceTable = 1, sourceQuery = 2, sourceOutlookContacts = 10 };

// One source of records, or a sub-source that follows its parent's record.
class xSource : public MapObject<xSource> {
 public:
  std::string Name, Key, KeyField, SubFolder, Destination, Query, Range;
  std::int16_t xType = sourceTable;
  std::int32_t ImportMax = 0;  // the most records read; 0 no limit
  std::int32_t BeginRecord = 0, EndRecord = 0;  // the range of records imported; 0 not set
  com::ComPtr<ado::Recordset> RS;  // positioned on the current record
  KeyedList<xField, xFields> cFields;
  KeyedList<xParser, xParsers> Parsers;
  // A child read while unset is made and marks the source as having one; one a caller puts in
  // leaves the flag as it was, and a flag written keeps the child.
  Child<xCondition, true> Condition;
  Child<xTrace, true> Trace;
  KeyedList<xSource, xSources> SubSources;
  KeyedList<xTable, xTables> DestTables;
  KeyedList<xQuery, xQueries> Queries;
  // A contact folder source: the item sets of its folder (and sub-folders), and the safe
  // contact item on the contact being imported.
  com::ComPtr<com::Collection> ResItems;
  com::Variant CurContact;
  // A list read by name counts as configured, as the loader's lists do.
  com::ComPtr<com::Collection> cFieldsObject() { return hasField_.Read(), cFields.Object(); }
  com::ComPtr<com::Collection> DestTablesObject() const { return DestTables.Object(); }
  com::ComPtr<com::Collection> ParsersObject() { return hasParser_.Read(), Parsers.Object(); }
  com::ComPtr<com::Collection> SubSourcesObject() { return hasSubSource_.Read(), SubSources.Object(); }
  com::ComPtr<com::Collection> QueriesObject() { return hasQuery_.Read(), Queries.Object(); }
  com::ComPtr<com::Collection> ResItemsObject() const { return ResItems; }
  com::Variant GetCurContact() const { return CurContact; }
  void SetCurContact(const com::Variant& contact) { CurContact = contact; }
  std::int32_t GetContactSetMember(const com::Variant& olNS, const com::Variant& Recurse);
  std::int32_t RecursiveScanMember(const com::Variant& olFolder, const std::string& sFilter);
  void SetRS(com::IDispatch* rs);
  void SetFields(com::IDispatch* items) { hasField_.Given(cFields, items); }
  void SetParsers(com::IDispatch* items) { hasParser_.Given(Parsers, items); }
  void SetSubSources(com::IDispatch* items) { hasSubSource_.Given(SubSources, items); }
  void SetQueries(com::IDispatch* items) { hasQuery_.Given(Queries, items); }
  void SetDestTables(com::IDispatch* items) { DestTables.Replace(items); }
  void SetCondition(com::IDispatch* condition) { Condition.Set(condition); }
  void SetTest(com::IDispatch* test) { Test.Set(test); }
  void SetTrace(com::IDispatch* trace) { Trace.Set(trace); }
  // The record set on the current record, for custom handlers (Nothing before the source opens).
  com::Variant GetRS() const;
  Child<xTest, true> Test;  // kept for callers; the run does not evaluate a source's test
  bool keyFieldSet = false;
  // Every destination table's field values set to Null as their types convert it.
  void ResetTableValues();
  // The members callers by name reach (the running import's trace log takes the warnings).
  void SetKeyField(const std::string& text);
  std::int16_t NumKeyField() const;
  std::string GetKeyField(std::int16_t i) const;
  void SetRangeMember(const std::string& text);
  std::int16_t BeginRecordMember() const { return static_cast<std::int16_t>(BeginRecord); }
  std::int16_t EndRecordMember() const { return static_cast<std::int16_t>(EndRecord); }
  std::string ImportMaxText() const { return std::to_string(ImportMax); }
  void SetImportMaxText(const std::string& text);
  bool OpenRSMember(const com::Variant& cn, const com::Variant& oSource, std::int16_t DBType);
  bool MakeQueryMember(const com::Variant& oSource, std::int16_t DBType);
  com::Variant ConditionObject() { return com::Variant(static_cast<com::IDispatch*>(Condition.Object().get())); }
  com::Variant TestObject() { return com::Variant(static_cast<com::IDispatch*>(Test.Object().get())); }
  com::Variant TraceObject() { return com::Variant(static_cast<com::IDispatch*>(Trace.Object().get())); }
  // Whether a child takes part: the flag a caller wrote, else whether a read made the child (a
  // list: read by name, or given an item before anyone put a list in).
  bool HasField() const { return hasField_.Has(cFields.Count()); }
  bool HasCondition() const { return Condition.Has(); }
  bool HasTest() const { return Test.Has(); }
  bool HasTrace() const { return Trace.Has(); }
  bool HasParser() const { return hasParser_.Has(Parsers.Count()); }
  bool HasQuery() const { return hasQuery_.Has(Queries.Count()); }
  bool HasSubSource() const { return hasSubSource_.Has(SubSources.Count()); }
  void SetHasField(bool has) { hasField_.flag = has; }
  void SetHasCondition(bool has) { Condition.SetHas(has); }
  void SetHasTest(bool has) { Test.SetHas(has); }
  void SetHasTrace(bool has) { Trace.SetHas(has); }
  void SetHasParser(bool has) { hasParser_.flag = has; }
  void SetHasQuery(bool has) { hasQuery_.flag = has; }
  void SetHasSubSource(bool has) { hasSubSource_.flag = has; }
  const com::DispatchTable& Table() const override;

 private:
  // A list's flag: set by the first read of the list the source made, kept when a caller puts
  // a list in, written by a caller. Unset, the list counts while it holds an item (the loader
  // fills its lists in code).
  struct ListFlag {
    std::optional<bool> flag;
    bool made = false;  // read, or put in by a caller
    bool Has(std::size_t count) const { return flag.value_or(count > 0); }
    void Read() {
      if (!made) made = true, flag = true;
    }
    template <class List>
    void Given(List& list, com::IDispatch* items) {
      const bool had = Has(list.Count());
      list.Replace(items);
      flag = had, made = true;
    }
  };
  ListFlag hasField_, hasParser_, hasQuery_, hasSubSource_;
};

}  // namespace tarvex
