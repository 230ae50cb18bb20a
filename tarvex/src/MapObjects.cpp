/*
 * Gives the objects of an import map the side that scripts and custom handlers see: keyed
 * collections that create fields, sources, parsers, queries and tables, and the objects themselves
 * with members called by name. A call comes in through the dispatch table a class answers from
 * Table, passes a thin method that unwraps variants, checks object types and picks a trace log,
 * and then reaches the typed method or free function that does the work. Statements and record
 * sets are left to functions such as MakeTableQuery, OpenTable and UpdateField. What lasts between
 * calls sits in the objects: a parser's split handler and last Value, a table's RS with its rsOpen
 * mark, a trace's Link to another table's trace.
 */
#include "tarvex/MapObjects.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include "com/strings.h"
#include "tarvex/ContactSources.h"
#include "tarvex/ImportContext.h"
#include "tarvex/Importer.h"
#include "tarvex/RowWriting.h"
#include "tarvex/Statements.h"
#include "tarvex/TraceLog.h"
#include "tarvex/TypeNames.h"
#include "tarvex/Errors.h"
#include "tarvex/HandlerDispatch.h"
#include "tarvex/xAddress.h"
#include "tarvex/xFullName.h"

namespace tarvex {

namespace {
// Turns an optional text argument into plain text: one left out or Empty becomes "", which Append
// takes as "no key". Deref comes first because a script may pass its variable by reference, and
// the tests must see the value behind it.
std::string KeyText(const com::Variant& sKey) {
  const auto& key = sKey.Deref();
  return key.IsMissing() || key.IsEmpty() ? std::string() : key.ToString();
}

// Adds the object under its key, or by position alone when the key is empty. The reference
// returned is to the object itself, not a copy. The caller's ComPtr is gone once its own method
// returns, so from then on the reference relies on the collection holding the object.
template <class T>
T& Append(com::Collection& list, com::ComPtr<T> item, const std::string& sKey) {
  com::Variant v(static_cast<com::IDispatch*>(item.get()));
  if (sKey.empty()) list.Add(std::move(v));
  else list.Add(std::move(v), sKey);
  return *item;
}

// Wraps the object an Add has just stored, so that the script gets that same object back and can
// go on filling it.
com::Variant AsVariant(com::IDispatch& item) { return com::Variant(&item); }

// What each keyed collection of the importer answers after its own Add, in this order: Item by
// position or key, Count, Remove and the enumerator NewEnum (the for-each member).
const com::DispatchTable& KeyedMembers() {
  using C = com::Collection;
  // Built on the first call and kept for the life of the process; C++ makes the initialisation of
  // a local static happen once even when threads race for it. The reference handed out therefore
  // stays valid for the tables that inherit from it.
  static const auto table = com::DispatchTable::Build<C>("Collection")
                                .Method("Item", &C::ItemMember, com::DISPID_VALUE)
                                .Get("Count", &C::CountMember)
                                .Method("Remove", &C::RemoveMember)
                                .Get("NewEnum", &C::NewEnumMember, com::DISPID_NEWENUM)
                                .Done();
  return table;
}
}  // namespace

xField& xFields::AddField(const std::string& Name, std::int16_t fldType, std::int16_t iSize, const std::string& Handler,
                          const com::Variant& Value, const std::string& Default, std::int16_t Action,
                          std::int16_t bRequired, const std::string& Operator, const std::string& Logic,
                          bool Condition, const std::string& sKey, const std::string& Handler2) {
  auto field = com::MakeObject<xField>();
  field->Name = Name;
  field->fldType = fldType;
  field->SIZE = iSize;
  field->SetMapValue(Value);
  field->Default = Default;
  field->SetHandler(Handler);
  field->SetHandler2(Handler2);
  field->Action = Action;
  field->Required = bRequired;
  field->Operator = Operator;
  field->Logic = Logic;
  // The flag is kept as a number in the Automation form of a boolean, where true is -1 and not 1.
  field->Condition = Condition ? -1 : 0;
  return Append(*this, field, sKey);
}

// The entry a script's Add reaches. sKey and Handler2 may be left out and then become empty texts
// through KeyText, so a field without a key is added by position.
com::Variant xFields::AddMember(const std::string& Name, std::int16_t fldType, std::int16_t iSize,
                                const std::string& Handler, const com::Variant& Value, const std::string& Default,
                                std::int16_t Action, std::int16_t bRequired, const std::string& Operator,
                                const std::string& Logic, bool Condition, const com::Variant& sKey,
                                const com::Variant& Handler2) {
  return AsVariant(AddField(Name, fldType, iSize, Handler, Value.Deref(), Default, Action, bRequired, Operator, Logic,
                            Condition, KeyText(sKey), KeyText(Handler2)));
}

// The collection's own Add is the one member that differs between the collections; the rest comes
// from KeyedMembers.
const com::DispatchTable& xFields::Table() const {
  static const auto table = com::DispatchTable::Build<xFields>("xFields")
                                .Method("Add", &xFields::AddMember)
                                .Inherit(KeyedMembers())
                                .Done();
  return table;
}

xSource& xSources::AddSource(const std::string& Name, std::int16_t xType, const std::string& sFolder,
                             const std::string& Destination, const std::string& Query, const std::string& KeyField,
                             const std::string& sKey) {
  auto source = com::MakeObject<xSource>();
  source->Name = Name;
  source->xType = xType;
  source->SubFolder = sFolder;
  source->Destination = Destination;
  source->Query = Query;
  // The key is kept in the object as well as in the collection, since the source's own Key member
  // answers from this copy.
  source->Key = sKey;
  // SetKeyField runs even for an empty text, which marks the key field as given: NumKeyField then
  // answers -1 for this source, where one that never had the call answers 0.
  source->SetKeyField(KeyField);
  return Append(*this, source, sKey);
}

com::Variant xSources::AddMember(const std::string& Name, std::int16_t xType, const std::string& sFolder,
                                 const std::string& Destination, const std::string& Query,
                                 const std::string& KeyField, const com::Variant& sKey) {
  return AsVariant(AddSource(Name, xType, sFolder, Destination, Query, KeyField, KeyText(sKey)));
}

const com::DispatchTable& xSources::Table() const {
  static const auto table = com::DispatchTable::Build<xSources>("Sources")
                                .Method("Add", &xSources::AddMember)
                                .Inherit(KeyedMembers())
                                .Done();
  return table;
}

xParser& xParsers::AddParser(const std::string& Name, std::int16_t fldType, const std::string& Handler,
                             const std::string& Default, const std::string& sKey) {
  auto parser = com::MakeObject<xParser>();
  parser->Name = Name;
  parser->ParseType = fldType;
  // Name has to be set before this line: SetHandler parses the handler at once and passes Name
  // along to the parse.
  parser->SetHandler(Handler);
  parser->Default = Default;
  return Append(*this, parser, sKey);
}

com::Variant xParsers::AddMember(const std::string& Name, std::int16_t fldType, const std::string& Handler,
                                 const std::string& Default, const com::Variant& sKey) {
  return AsVariant(AddParser(Name, fldType, Handler, Default, KeyText(sKey)));
}

const com::DispatchTable& xParsers::Table() const {
  static const auto table = com::DispatchTable::Build<xParsers>("xParsers")
                                .Method("Add", &xParsers::AddMember)
                                .Inherit(KeyedMembers())
                                .Done();
  return table;
}

xQuery& xQueries::AddQuery(const std::string& Name, const std::string& sType, const std::string& Table,
                           const std::string& Query, const std::string& sKey) {
  auto query = com::MakeObject<xQuery>();
  query->Query = Query;
  query->TableName = Table;
  query->Name = Name;
  // The type is not stored as text. SetQueryType reduces it to the mark that decides which
  // connection the query runs on.
  query->SetQueryType(sType);
  return Append(*this, query, sKey);
}

com::Variant xQueries::AddMember(const std::string& Name, const std::string& sType, const std::string& Table,
                                 const std::string& Query, const com::Variant& sKey) {
  return AsVariant(AddQuery(Name, sType, Table, Query, KeyText(sKey)));
}

const com::DispatchTable& xQueries::Table() const {
  static const auto table = com::DispatchTable::Build<xQueries>("xQueries")
                                .Method("Add", &xQueries::AddMember)
                                .Inherit(KeyedMembers())
                                .Done();
  return table;
}

// The whole text is put in upper case, parameters included, so anything compared with the parsed
// parts must be in upper case too. Parsing follows at once, which keeps parse_ in step with
// handler_.
void xParser::SetHandler(const std::string& text) {
  handler_ = com::ToUpper(text);
  ParseHandlerMember();
}

// Splits the stored handler into parse_ again. Scripts reach it as ParseHandler; assigning Name
// does not parse by itself, so a parse that should carry a new Name needs this call.
void xParser::ParseHandlerMember() { ParseParserHandler(handler_, parse_, Name); }

// The members a custom handler or a script reads by name.
const com::DispatchTable& xCondition::Table() const {
  using C = xCondition;
  // COM_FIELD takes the builder as an argument and cannot be chained, so the table is put together
  // in a lambda that is run once to initialise the static.
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xCondition");
    b.Get("cFields", &C::cFieldsObject).PutRef("cFields", &C::SetFields);
    COM_FIELD(b, C, "defaction", defaction);
    COM_FIELD(b, C, "Action", Action);
    return b.Done();
  }();
  return table;
}

const com::DispatchTable& xTest::Table() const {
  using C = xTest;
  static const auto table = com::DispatchTable::Build<C>("xTest")
      .Get("cFields", &C::cFieldsObject)
      .PutRef("cFields", &C::SetFields)
      .Done();
  return table;
}

namespace {
// The trace a chain of links ends at, none when a link names no table. A chain longer than the
// source has tables comes back on itself (a table linked to itself, two linked to each other):
// it ends at no trace rather than being followed for ever.
xTrace* LinkedTrace(const xTrace& trace, xSource& source) {
  // Callers come here with a Link that is not empty. The key is copied because the loop replaces
  // it at each step.
  std::string link = trace.Link;
  // The count is just a limit on steps, not an index. With tables A and B linked to each other and
  // a start at A, step 0 finds A and takes "B", step 1 finds B and takes "A", and the loop ends
  // after 2 steps. A chain without a loop visits a table once at most, so the limit never cuts it
  // short.
  for (std::size_t links = 0; links < source.DestTables.Count(); ++links) {
    auto* table = source.DestTables.Find(link);
    if (!table) return nullptr;
    xTrace& linked = table->Trace.Get();
    // A trace without a Link is the end of the chain, and it is what the callers work on. They can
    // call themselves on it once and go no deeper.
    if (linked.Link.empty()) return &linked;
    link = linked.Link;
  }
  return nullptr;
}

// Gets the source behind a script's argument. dynamic_cast answers null for a null pointer as well
// as for an object of another class, so both raise the type mismatch, and the callers can use the
// reference without a test.
xSource& SourceOf(const com::Variant& oSource) {
  auto* source = dynamic_cast<xSource*>(oSource.Deref().RawDispatch());
  if (!source) com::RaiseTypeMismatch("xTrace");
  return *source;
}
}  // namespace

// The text that names the current record. A linked trace takes it from the end of its chain; an
// unlinked one evaluates the field its Key points to. No such field, a failed evaluation and a
// Null value all give an empty text.
std::string xTrace::Identifier(xSource& source, TraceLog& log) {
  if (!Link.empty()) {
    auto* linked = LinkedTrace(*this, source);
    // An error while the linked trace is evaluated turns into an empty identifier. An error in the
    // trace's own field below is not caught and goes on to the caller.
    try {
      return linked ? linked->Identifier(source, log) : std::string();
    } catch (...) {
      return {};
    }
  }
  auto* field = Fields.Find(Key);
  // The order counts: the field must exist before GetValue is called on it, and Value is looked at
  // once GetValue has answered true for this source.
  if (!field || !field->GetValue(source, log) || field->Value.IsNull()) return {};
  return field->Value.ToString();  // the value as text, a date as the user's settings write it
}

// Follows Link as Identifier does, but reads a stored text and evaluates no field. A chain that
// ends nowhere gives an empty description.
std::string xTrace::DescriptionOf(xSource& source) {
  if (Link.empty()) return Description;
  auto* linked = LinkedTrace(*this, source);
  return linked ? linked->DescriptionOf(source) : std::string();
}

// The trace log a caller gave the object, else the running import's, else `own` (made here)
// outside a run.
TraceLog& CallerTrace(com::ComPtr<TraceLog>& own, const com::Variant& given = com::Variant()) {
  // A null or foreign object fails the cast and falls through to the next choice, so an object
  // whose traceLog was never set needs no special case.
  if (auto* log = dynamic_cast<TraceLog*>(given.RawDispatch())) return *log;
  if (ImportContext* running = CurrentImportContext()) return running->Trace();
  // The new log is stored in the caller's pointer because a reference is returned. The caller must
  // keep `own` alive for as long as it uses the log.
  own = com::MakeObject<TraceLog>();
  return *own;
}

// A statement built for a caller by name: a failure comes back behind "MakeQuery".
template <class T, class Make>
bool MakeQueryFor(T& object, const com::Variant& oSource, std::int16_t DBType, Make make,
                  const com::Variant& given = com::Variant()) {
  // Declared outside the try block, so a log made here lives until the statement is built or its
  // error has been passed on.
  com::ComPtr<TraceLog> own;
  try {
    return make(object, SourceOf(oSource), DBType, CallerTrace(own, given));
  } catch (...) {
    // ErrorContext has to leave by an exception: no value is returned after it.
    ErrorContext(CaughtError(), "MakeQuery");
  }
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
    // Description can be written but not read as a property. Reading goes through GetDescription,
    // which needs the source in order to follow Link.
    b.Put("Description", &C::SetDescription);
    b.Get("Fields", &C::FieldsObject).PutRef("Fields", &C::SetFields);
    b.Method("GetIdentifier", &C::GetIdentifier);
    b.Method("GetDescription", &C::GetDescription);
    b.Method("GetDisplay", &C::GetDisplay);
    return b.Done();
  }();
  return table;
}

// Evaluates the field against the given source and answers whether that succeeded. HandlerId is
// accepted from callers and has no effect on the result.
bool xField::GetValueMember(const com::Variant& oSource, const com::Variant& /*HandlerId*/) {
  com::ComPtr<TraceLog> own;
  return GetValue(SourceOf(oSource), CallerTrace(own, traceLog));
}

// A trace log given by a caller, checked as the context checks its own.
static void CheckedTraceLog(com::Variant& to, com::IDispatch* log) {
  // Null passes and clears the log, after which CallerTrace goes back to the running import's. On
  // a mismatch the old log stays, as the assignment is not reached.
  if (log && !dynamic_cast<TraceLog*>(log)) com::RaiseTypeMismatch();
  to = com::Variant(log);
}

void xField::SetTraceLog(com::IDispatch* log) { CheckedTraceLog(traceLog, log); }

void xField::InlineWithSource(InlineKind kind, const com::Variant& oSource) {
  com::ComPtr<TraceLog> own;
  ApplyInline(kind, &SourceOf(oSource), &CallerTrace(own, traceLog));
}

com::Variant xField::ConvertValueMember(const com::Variant& vValue, std::int16_t iType) const {
  return ConvertValue(vValue.Deref(), iType);
}

// Writes the field to the table's current row through UpdateField. An oDest that is no xTable
// raises an error, whereas a failure during the write is put in the trace and answered by the
// return value. A PersistOnly left out counts as false, and oSource is not used.
bool xField::UpdateMember(const com::Variant& oDest, const com::Variant& /*oSource*/, const com::Variant& PersistOnly) {
  auto* table = dynamic_cast<xTable*>(oDest.Deref().RawDispatch());
  if (!table) com::RaiseTypeMismatch("xField");
  const auto& persist = PersistOnly.Deref();
  com::ComPtr<TraceLog> own;
  return UpdateField(*this, *table, !persist.IsMissing() && persist.ToBool(), ImportMode, CallerTrace(own, traceLog));
}

// Runs the handler and keeps the result in Value as well as returning it, so a script can read
// Value afterwards without running the handler again.
com::Variant xParser::Evaluate(xSource& source, TraceLog* trace) {
  Value = CallHandler(source, handler_, parse_, Default, trace);
  return Value;
}

bool xParser::Execute(xSource& source, TraceLog* trace) {
  try {
    // Comes before the kind is looked at, so Value is fresh for this record even when the parser
    // is of a kind that answers false.
    Evaluate(source, trace);
    // The kind decides before the value is read as text: a parser of another kind answers
    // false whatever its value, and a value that is no text fails with the new parts object
    // already in place of the last record's.
    if (ParseType == 1) {
      auto address = com::MakeObject<xAddress>();
      // Obj shares the object with the local pointer: the parts that Parse fills in below are the
      // ones a script reads through Obj.
      Obj = com::Variant(static_cast<com::IDispatch*>(address.get()));
      std::string text = LiteralText(Value);
      return address->Parse(text);
    }
    if (ParseType == 3) {
      auto name = com::MakeObject<xFullName>();
      Obj = com::Variant(static_cast<com::IDispatch*>(name.get()));
      std::string text = LiteralText(Value);
      return name->Parse(text);
    }
    // Obj is left as it was for other kinds. False here means that there was nothing to take
    // apart, not that the handler failed, since an error would have been raised.
    return false;
  } catch (...) {
    ErrorContext(CaughtError(), "Executing parser");
  }
}

// Execute and GetValue both run the handler. GetValue stops at the value, while Execute goes on to
// split it into parts; calling both evaluates the handler twice.
bool xParser::ExecuteMember(const com::Variant& oSource) {
  com::ComPtr<TraceLog> own;
  return Execute(SourceOf(oSource), &CallerTrace(own));
}

com::Variant xParser::GetValueMember(const com::Variant& oSource) {
  com::ComPtr<TraceLog> own;
  return Evaluate(SourceOf(oSource), &CallerTrace(own));
}

const com::DispatchTable& xParser::Table() const {
  using C = xParser;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xParser");
    b.Method("Execute", &C::ExecuteMember);
    b.Method("GetValue", &C::GetValueMember);
    // The parts object is set, never let.
    b.Get("Obj", &C::template Read<&C::Obj>).PutRef("Obj", &C::SetObj);
    b.Property("Handler", &C::Handler, &C::SetHandler);
    b.Property("HandlerParam1", &C::Param1, &C::SetParam1);
    b.Property("HandlerParam2", &C::Param2, &C::SetParam2);
    b.Property("HandlerParam3", &C::Param3, &C::SetParam3);
    b.Property("nParam1", &C::NumParam, &C::SetNumParam);
    b.Property("HandlerType", &C::Type, &C::SetType);
    b.Property("HandlerSubType", &C::SubType, &C::SetSubType);
    COM_FIELD(b, C, "Value", Value);
    b.PutRef("Value", &C::SetValueObject);
    COM_FIELD(b, C, "ParseType", ParseType);
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "Default", Default);
    b.Method("ParseHandler", &C::ParseHandlerMember);
    return b.Done();
  }();
  return table;
}

// "SOURCE" in any mix of cases puts the query on the input connection. Any other text leaves the
// mark as it is, so a later call does not take a query off the source.
void xQuery::SetQueryType(const std::string& text) {
  if (com::ToUpper(text) == "SOURCE") onSource_ = true;
}

bool xQuery::ExecuteMember(const com::Variant& inCN, const com::Variant& outCN, const com::Variant& oSource,
                           std::int16_t DBType) {
  // One of the two connections is picked and checked; the other is not looked at and may be
  // anything. For a query marked "source" inCN must be an open library connection object,
  // otherwise outCN.
  auto* connection = dynamic_cast<ado::Connection*>((onSource_ ? inCN : outCN).Deref().RawDispatch());
  if (!connection) com::RaiseTypeMismatch("xQuery");
  com::ComPtr<TraceLog> own;
  // The fields are filled in either way: from the first row, or from their Default texts when no
  // statement could be built or the set is empty. An empty set still answers true; no statement
  // answers false.
  return ExecuteQuery(*this, connection, SourceOf(oSource), DBType, CallerTrace(own));
}

bool xQuery::MakeQueryMember(const com::Variant& oSource, std::int16_t DBType) {
  return MakeQueryFor(*this, oSource, DBType, MakeNamedQuery);
}

const com::DispatchTable& xQuery::Table() const {
  using C = xQuery;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xQuery");
    b.Method("Execute", &C::ExecuteMember);
    b.Method("MakeQuery", &C::MakeQueryMember);
    COM_FIELD(b, C, "Name", Name);
    b.Put("QueryType", &C::SetQueryType);
    COM_FIELD(b, C, "Table", TableName);
    b.Get("cFields", &C::cFieldsObject).PutRef("cFields", &C::SetFields);
    COM_FIELD(b, C, "Query", Query);
    b.Get("Condition", &C::ConditionObject).PutRef("Condition", &C::SetCondition);
    return b.Done();
  }();
  return table;
}

// As with sources, the key goes both into the object and into the collection. It is also the name
// by which a trace's Link finds the table.
xTable& xTables::NewTable(const std::string& Name, const std::string& desc, bool Enabled, const std::string& sKey,
                     bool UpdateOnly) {
  auto table = com::MakeObject<xTable>();
  table->Name = Name;
  table->Key = sKey;
  table->desc = desc;
  table->isEnabled = Enabled;
  table->UpdateOnly = UpdateOnly;
  return Append(*this, table, sKey);
}

com::Variant xTables::AddTable(const std::string& Name, const std::string& desc, const com::Variant& Enabled,
                               const com::Variant& sKey, const com::Variant& UpdateOnly) {
  // UpdateOnly is optional, and IsMissing is tested first so that ToBool is never asked to convert
  // an argument that was not given. Enabled is converted as it comes.
  const auto& updateOnly = UpdateOnly.Deref();
  return AsVariant(NewTable(Name, desc, Enabled.Deref().ToBool(), KeyText(sKey),
                       !updateOnly.IsMissing() && updateOnly.ToBool()));
}

// A text key that is not in the collection answers Nothing, so a script can test for a table
// without trapping an error. Positions skip that test and go straight to Lookup.
com::Variant xTables::ItemOf(const com::Variant& vntIndexKey) const {
  const com::Variant& index = vntIndexKey.Deref();
  if (index.IsString() && !Exists(index.RawString())) return com::Variant::Nothing();
  return Lookup(index);
}

const com::DispatchTable& xTables::Table() const {
  static const auto table = com::DispatchTable::Build<xTables>("xTables")
                                .Method("Add", &xTables::AddTable)
                                .Get("Item", &xTables::ItemOf, com::DISPID_VALUE)
                                .Inherit(KeyedMembers())
                                .Done();
  return table;
}

// A caller's CloseRs marks the set closed and keeps it: the next OpenRS opens the same set
// again (its connection was closed under it, as a compaction does).
void xTable::CloseRsMember() { rsOpen = false; }

bool xTable::OpenRSMember(const com::Variant& cn, const com::Variant& oSource, std::int16_t DBType) {
  auto* connection = dynamic_cast<ado::Connection*>(cn.Deref().RawDispatch());
  if (!connection) com::RaiseTypeMismatch("xTable");
  com::ComPtr<TraceLog> own;
  // OpenTable keeps an add-only set open from call to call and sets AddRow to tell whether a row
  // is added or updated. Errors in opening are traced and answered with false; the type checks
  // above raise. ImportMode decides whether AddNew is really called.
  return OpenTable(*this, *connection, SourceOf(oSource), DBType, ImportMode, CallerTrace(own, traceLog));
}

bool xTable::MakeQueryMember(const com::Variant& oSource, std::int16_t DBType) {
  return MakeQueryFor(*this, oSource, DBType, MakeTableQuery, traceLog);
}

// A record set given by a caller; anything else is refused.
static ado::Recordset* GivenRecordset(com::IDispatch* rs) {
  // Null is let through and clears the member. The cast result is also null for a foreign object,
  // so rs itself is tested to tell the two apart.
  auto* set = dynamic_cast<ado::Recordset*>(rs);
  if (rs && !set) com::RaiseTypeMismatch();
  return set;
}

// Swaps the pointer without closing the former set and without touching rsOpen. While rsOpen is
// false, OpenTable opens its query on the very object given here.
void xTable::SetRS(com::IDispatch* rs) { RS = GivenRecordset(rs); }

void xTable::SetTraceLog(com::IDispatch* log) { CheckedTraceLog(traceLog, log); }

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
    b.Get("RS", &C::RSObject).PutRef("RS", &C::SetRS);
    COM_FIELD(b, C, "Query", Query);
    b.Get("cFields", &C::cFieldsObject).PutRef("cFields", &C::SetFields);
    b.Get("Condition", &C::ConditionObject).PutRef("Condition", &C::SetCondition);
    b.Get("Test", &C::TestObject).PutRef("Test", &C::SetTest);
    b.Get("Trace", &C::TraceObject).PutRef("Trace", &C::SetTrace);
    b.Property("HasTrace", &C::HasTrace, &C::SetHasTrace);
    b.Property("HasTest", &C::HasTest, &C::SetHasTest);
    // Read-only for scripts, as the value is the outcome of the last OpenTable.
    b.Get("AddRow", &C::AddRowMember);
    COM_FIELD(b, C, "UpdateOnly", UpdateOnly);
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "Key", Key);
    b.PutRef("TraceLog", &C::SetTraceLog);
    return b.Done();
  }();
  return table;
}

void xSource::SetRS(com::IDispatch* rs) { RS = GivenRecordset(rs); }

// Recurse is optional and counts as false when left out.
std::int32_t xSource::GetContactSetMember(const com::Variant& olNS, const com::Variant& Recurse) {
  const auto& recurse = Recurse.Deref();
  return GetContactSet(*this, olNS.Deref(), !recurse.IsMissing() && recurse.ToBool());
}

std::int32_t xSource::RecursiveScanMember(const com::Variant& olFolder, const std::string& sFilter) {
  return RecursiveScanOutlookFolder(*this, olFolder.Deref(), sFilter);
}

com::Variant xSource::GetRS() const {
  return com::Variant(static_cast<com::IDispatch*>(RS.get()));
}

// Sets the fields of all destination tables to Null, so that a value from one record cannot turn
// up in the next. The source's own cFields are not touched. Positions in these collections start
// at 1.
void xSource::ResetTableValues() {
  for (std::size_t t = 1; t <= DestTables.Count(); ++t) {
    auto& fields = DestTables.At(t).cFields;
    for (std::size_t f = 1; f <= fields.Count(); ++f) fields.At(f).SetValue(com::Variant::Null());
  }
}

void xSource::SetKeyField(const std::string& text) {
  KeyField = text;
  // Tells an empty key field that was given from one never given, which the text alone cannot do.
  keyFieldSet = true;
}

// The names are the text split at ";"; an empty text counts -1 names, a source never given one 0.
std::int16_t xSource::NumKeyField() const {
  if (!keyFieldSet) return 0;
  if (KeyField.empty()) return -1;
  // One name plus one for each ";": "ID;Name" counts 2, and "ID;" also counts 2, the second name
  // being empty.
  std::int16_t n = 1;
  for (char c : KeyField) n += c == ';';
  return n;
}

// Positions start at 0 here, unlike in the collections. A negative one raises an error and one
// past the last name gives an empty text, which covers the counts 0 and -1 as well.
std::string xSource::GetKeyField(std::int16_t i) const {
  if (i < 0) com::Raise(9);
  if (i >= NumKeyField()) return {};
  std::size_t at = 0;
  // Steps past one ";" per round; the count test above guarantees that each one is found. In
  // "ID;Name;Zip" with i = 1, `at` becomes 3, the next ";" is at 7, and 4 characters give "Name".
  // For the last name find answers npos, and substr cuts the huge length at the end of the text.
  for (std::int16_t k = 0; k < i; ++k) at = KeyField.find(';', at) + 1;
  return KeyField.substr(at, KeyField.find(';', at) - at);
}

// Keeps the text and reads the bounds from it. "5-20" gives BeginRecord 5 and EndRecord 20, "5"
// changes the first alone and "-20" the second alone; an empty text leaves both as they were.
void xSource::SetRangeMember(const std::string& text) {
  Range = text;
  SetRange(*this, text);
}

// The limit is a text in the map's form, as ImportMaxText writes it, whatever the regional settings.
void xSource::SetImportMaxText(const std::string& text) {
  // Works for as long as the object lives, so it must stand before the conversion and keep its
  // name: an unnamed temporary would end at once.
  TextFormScope mapForm(TextForm::map);
  ImportMax = com::Variant(text).ToInt32();
}

bool xSource::OpenRSMember(const com::Variant& cn, const com::Variant& oSource, std::int16_t DBType) {
  auto* connection = dynamic_cast<ado::Connection*>(cn.Deref().RawDispatch());
  if (!connection) com::RaiseTypeMismatch("xSource");
  com::ComPtr<TraceLog> own;
  // The final false asks for a keyset set that a script can move about in and update, not the
  // forward-only walk. Without a statement the answer is false and RS is null, so rows of an
  // earlier record are not left behind.
  return OpenSource(*this, *connection, SourceOf(oSource), DBType, CallerTrace(own), false);
}

bool xSource::MakeQueryMember(const com::Variant& oSource, std::int16_t DBType) {
  return MakeQueryFor(*this, oSource, DBType, MakeSourceQuery);
}

const com::DispatchTable& xSource::Table() const {
  using C = xSource;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xSource");
    b.Put("Range", &C::SetRangeMember);
    // The bounds can be read but not assigned; they change through Range, which sets them from one
    // text.
    b.Get("BeginRecord", &C::BeginRecordMember);
    b.Get("EndRecord", &C::EndRecordMember);
    b.Method("GetKeyField", &C::GetKeyField);
    b.Get("NumKeyField", &C::NumKeyField);
    // Written through SetKeyField and not as a plain field, because keyFieldSet has to follow the
    // text for NumKeyField to count correctly.
    b.Property("KeyField", &C::template Read<&C::KeyField>, &C::SetKeyField);
    b.Get("CurContact", &C::GetCurContact).PutRef("CurContact", &C::SetCurContact);
    b.Get("ResItems", &C::ResItemsObject);
    b.Method("RecursiveScanOutlookFolder", &C::RecursiveScanMember);
    b.Method("GetContactSet", &C::GetContactSetMember);
    b.Method("OpenRS", &C::OpenRSMember);
    b.Method("MakeQuery", &C::MakeQueryMember);
    b.Get("RS", &C::GetRS).PutRef("RS", &C::SetRS);
    COM_FIELD(b, C, "Query", Query);
    // Goes through text in both directions, so that the number is read in the map's form and not
    // by the machine's regional settings.
    b.Property("ImportMax", &C::ImportMaxText, &C::SetImportMaxText);
    b.Get("cFields", &C::cFieldsObject).PutRef("cFields", &C::SetFields);
    b.Get("Condition", &C::ConditionObject).PutRef("Condition", &C::SetCondition);
    b.Get("Test", &C::TestObject).PutRef("Test", &C::SetTest);
    b.Get("Trace", &C::TraceObject).PutRef("Trace", &C::SetTrace);
    b.Property("HasTrace", &C::HasTrace, &C::SetHasTrace);
    COM_FIELD(b, C, "Name", Name);
    COM_FIELD(b, C, "Key", Key);
    b.Get("Queries", &C::QueriesObject).PutRef("Queries", &C::SetQueries);
    b.Get("SubSources", &C::SubSourcesObject).PutRef("SubSources", &C::SetSubSources);
    b.Property("HasSubSource", &C::HasSubSource, &C::SetHasSubSource);
    b.Property("HasField", &C::HasField, &C::SetHasField);
    b.Property("HasCondition", &C::HasCondition, &C::SetHasCondition);
    b.Property("HasTest", &C::HasTest, &C::SetHasTest);
    b.Property("HasParser", &C::HasParser, &C::SetHasParser);
    b.Property("HasQuery", &C::HasQuery, &C::SetHasQuery);
    b.Get("Parsers", &C::ParsersObject).PutRef("Parsers", &C::SetParsers);
    b.Get("DestTables", &C::DestTablesObject).PutRef("DestTables", &C::SetDestTables);
    COM_FIELD(b, C, "xType", xType);
    COM_FIELD(b, C, "SubFolder", SubFolder);
    COM_FIELD(b, C, "Destination", Destination);
    b.Method("ResetTableValues", &C::ResetTableValues);
    return b.Done();
  }();
  return table;
}

}  // namespace tarvex
