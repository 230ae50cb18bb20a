// ADODB.Command, Parameters and Parameter: parameterised statements on a connection.
#include "ado/command.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/enum.h"
#include "com/safearray.h"
#include "dialect.h"
#include "engine.h"
#include "object_errors.h"

namespace ado {

using com::Variant;

namespace {
// Marked as never returning, so IndexOf can end its name branch with this call and needs no dummy
// return value.
[[noreturn]] void NotFound(const char* source) {
  detail::RaiseObjectError(adErrItemNotFound, source);
}
}  // namespace

// ---- Parameter ----

Parameter::Parameter(std::string name, std::int32_t type, std::int32_t direction, std::int32_t size, Variant value)
    : name_(std::move(name)), type_(type), direction_(direction), size_(size) {
  // Goes through SetValue rather than the initialiser list because the conversion reads type_,
  // which must already be set.
  SetValue(value);
}

// With adEmpty or adVariant the value is kept as given; with another type it is converted here, so
// a value that cannot be converted fails at the assignment and not later when the command runs.
void Parameter::SetValue(const Variant& v) {
  // A typed parameter holds its value in its type, as the provider will read it.
  value_ = type_ == adEmpty || type_ == adVariant ? v.Deref() : detail::CoerceToType(v, static_cast<DataTypeEnum>(type_));
}

// The table is built on the first call and shared by later calls and other instances, so it must
// hold nothing that belongs to one parameter. DISPID_VALUE makes Value the default member.
const com::DispatchTable& Parameter::Table() const {
  static const auto table = com::DispatchTable::Build<Parameter>("Parameter")
                                .Property("Value", &Parameter::Value, &Parameter::SetValue, com::DISPID_VALUE)
                                .Property("Name", &Parameter::Name, &Parameter::SetName)
                                .Property("Type", &Parameter::Type, &Parameter::SetType)
                                .Property("Direction", &Parameter::Direction, &Parameter::SetDirection)
                                .Property("Size", &Parameter::Size, &Parameter::SetSize)
                                .Get("Attributes", &Parameter::Attributes)
                                .Done();
  return table;
}

// ---- Parameters ----

void Parameters::Append(const Variant& parameter) {
  const Variant& v = parameter.Deref();
  // A value that is no object, Nothing, and an object of another class all end as a null pointer
  // here, so the one check below covers the three cases.
  auto* p = v.IsObject() && !v.IsNothing() ? dynamic_cast<Parameter*>(v.RawDispatch()) : nullptr;
  if (!p) detail::RaiseObjectError(adErrInvalidArgument, "ADODB.Parameters");
  // Holds the caller's own object, not a copy: a value set on it after Append is the one the next
  // run reads. Names are not compared, so two parameters may share one.
  items_.emplace_back(p);
}

// Turns a name or a zero-based number into a position for Item and Delete. A string is looked up
// as a name even if it holds digits, so "2" does not mean the third parameter. Names compare
// without case, and the first match wins.
std::size_t Parameters::IndexOf(const Variant& index) const {
  const Variant& v = index.Deref();
  if (v.IsString()) {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (com::EqualsNoCase(items_[i]->Name(), v.RawString())) return i;
    NotFound("ADODB.Parameters");
  }
  std::int64_t i = v.ToInt64();
  // Tested while the number is still signed, since -1 cast to size_t would become a huge position.
  // With 3 parameters, 0 to 2 pass and 3 raises.
  if (i < 0 || i >= static_cast<std::int64_t>(items_.size())) NotFound("ADODB.Parameters");
  return static_cast<std::size_t>(i);
}

// Later parameters move down by one, which also changes the position at which their values are
// handed to the statement.
void Parameters::Delete(const Variant& index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(IndexOf(index))); }
com::ComPtr<Parameter> Parameters::Item(const Variant& index) const { return items_[IndexOf(index)]; }
com::ComPtr<com::IEnumVARIANT> Parameters::NewEnum() const {
  // The enumerator gets its own list of references, so Append or Delete inside a For Each loop
  // does not disturb the walk.
  std::vector<Variant> v;
  for (const auto& p : items_) v.emplace_back(p);
  return com::MakeSnapshotEnum(std::move(v));
}

const com::DispatchTable& Parameters::Table() const {
  static const auto table = com::DispatchTable::Build<Parameters>("Parameters")
                                .Get("Item", &Parameters::Item, com::DISPID_VALUE)
                                .Get("Count", &Parameters::Count)
                                .Method("Append", &Parameters::Append)
                                .Method("Delete", &Parameters::Delete)
                                .Method("Refresh", &Parameters::Refresh)
                                .NewEnum(&Parameters::NewEnum)
                                .Done();
  return table;
}

// ---- Command ----

Command::Command() : parameters_(com::MakeObject<ado::Parameters>()) {}

Variant Command::ActiveConnection() const { return connection_ ? Variant(connection_) : Variant::Nothing(); }

// Accepts Nothing or Empty to detach, a Connection object to share, or else a connection string,
// for which the command opens a connection of its own.
void Command::SetActiveConnection(const Variant& connection) {
  const Variant& v = connection.Deref();
  if (v.IsNothing() || v.IsEmpty()) { connection_.reset(); return; }
  if (v.IsObject()) {
    Connection* c = AsConnection(v.RawDispatch());
    if (!c) detail::RaiseObjectError(adErrInvalidConnection, "ADODB.Command");
    connection_ = c;
    return;
  }
  auto c = com::MakeObject<Connection>();
  c->Open(v, com::Missing(), com::Missing(), com::Missing());
  // Assigned only after Open has succeeded, so a failed open leaves the command on the connection
  // it had before.
  connection_ = c;
}

void Command::SetCommandTimeout(std::int32_t v) {
  if (v < 0) detail::RaiseObjectError(adErrInvalidArgument, "ADODB.Command");
  timeout_ = v;
}

// The new parameter is not added to the Parameters collection; the caller has to Append it. An
// omitted type becomes adEmpty, which makes SetValue keep the value unconverted.
com::ComPtr<Parameter> Command::CreateParameter(const Variant& name, const Variant& type, const Variant& direction,
                                                const Variant& size, const Variant& value) {
  auto text = [](const Variant& v) { return v.IsMissing() ? std::string() : v.ToString(); };
  auto number = [](const Variant& v, std::int32_t d) { return v.IsMissing() ? d : v.ToInt32(); };
  return com::MakeObject<Parameter>(text(name), number(type, adEmpty), number(direction, adParamInput),
                                    number(size, 0), value.IsMissing() ? Variant() : value.Deref());
}

// Collects the values in the collection's order, which is the order they are bound in. The result
// refers to a member that the next call overwrites, so a caller must not keep it across runs.
const std::vector<Variant>& Command::ParameterValues() {
  // Assigned over the last run's values: their texts' storage is reused, row after row.
  const auto& items = parameters_->items();
  values_.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) values_[i] = items[i]->ValueRef();
  return values_;
}

bool Command::IsTableCommand() const { return type_ == adCmdTable || type_ == adCmdTableDirect; }

// Only a stored procedure's text is changed. With 2 arguments the quoted name is followed by " ?,
// ?"; with none the call ends after the name.
std::string Command::RunText(std::size_t arguments) const {
  if (type_ != adCmdStoredProc) return text_;
  // Both dialects call a stored query or procedure so: "exec [name] ?, ?"; the name is quoted,
  // never taken as statement text.
  std::string call = "exec " + detail::QuoteIdentifier(text_);
  for (std::size_t i = 0; i < arguments; ++i) call += i == 0 ? " ?" : ", ?";
  return call;
}

com::ComPtr<Recordset> Command::Execute(Variant& recordsAffected, const Variant& parameters, const Variant& options) {
  // Checked before Recording because that is called through connection_, which may be null. IsOpen
  // also turns away a session the server has dropped.
  if (!connection_ || !connection_->IsOpen())
    detail::RaiseObjectError(adErrInvalidConnection, "ADODB.Command");
  const Variant& given = parameters.Deref();
  // An array passed to Execute replaces the Parameters collection for this run; the two are not
  // merged.
  const std::vector<Variant>& values = given.IsArray() ? given.RawArray()->items() : ParameterValues();
  std::int32_t opts = options.IsMissing() ? adCmdUnspecified : options.ToInt32();
  return connection_->Recording([&]() -> com::ComPtr<Recordset> {
    detail::Engine& e = connection_->engine();
    // The command's own time-out while it runs, the connection's again after.
    const bool ownTimeout = timeout_ != connection_->CommandTimeout();
    // The engine takes milliseconds, so 30 seconds become 30000. It belongs to the connection and
    // serves its other statements too, hence the restoring on both ways out.
    if (ownTimeout) e.SetBusyTimeout(timeout_ * 1000);
    detail::ResultSet rows;
    std::int64_t n;
    try {
      // A text command runs its own text (no copy of it per run).
      if (IsTableCommand()) n = e.Run(e.TableQuery(text_), values, &rows);
      else if (type_ != adCmdStoredProc) n = e.RunText(text_, values, &rows);
      else n = e.RunText(RunText(values.size()), values, &rows);
    } catch (...) {
      // Without this a failed command would leave its own time-out in force for the connection's
      // next statements.
      if (ownTimeout) e.SetBusyTimeout(connection_->CommandTimeout() * 1000);
      throw;
    }
    if (ownTimeout) e.SetBusyTimeout(connection_->CommandTimeout() * 1000);
    recordsAffected = Variant(static_cast<std::int32_t>(n));
    // adCmdUnspecified is -1, with every bit set, so it must be ruled out first or a call without
    // options would seem to ask for no records. The affected count is already stored by now.
    if (opts != adCmdUnspecified && (opts & adExecuteNoRecords)) return nullptr;
    auto rs = com::MakeObject<Recordset>();
    // A statement that yields no columns still returns a record set, just one with nothing
    // attached; null comes back only for adExecuteNoRecords.
    if (!rows.columns.empty()) rs->Attach(connection_.get(), std::move(rows), text_, adOpenForwardOnly, adLockReadOnly);
    return rs;
  });
}

const com::DispatchTable& Command::Table() const {
  static const auto table =
      com::DispatchTable::Build<Command>("Command")
          .Property("CommandText", &Command::CommandText, &Command::SetCommandText, com::DISPID_VALUE)
          .Property("ActiveConnection", &Command::ActiveConnection, &Command::SetActiveConnection)
          .PutRef("ActiveConnection", &Command::SetActiveConnection)
          .Property("CommandType", &Command::CommandType, &Command::SetCommandType)
          .Property("CommandTimeout", &Command::CommandTimeout, &Command::SetCommandTimeout)
          .Property("Prepared", &Command::Prepared, &Command::SetPrepared)
          .Get("Parameters", &Command::GetParameters)
          .Method("CreateParameter", &Command::CreateParameter)
          .Method("Execute", &Command::Execute)
          .Done();
  return table;
}

// Gives null for a null pointer or an object of another class, so callers must test the result.
Command* AsCommand(com::IDispatch* object) { return dynamic_cast<Command*>(object); }

}  // namespace ado
