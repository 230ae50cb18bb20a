// ADODB.Connection: one open database. A Jet connection string ("Provider=Microsoft.Jet.
// OLEDB.4.0;Data Source=…") opens an SQLite file through the Jet provider; statements in the
// Jet dialect are translated for it. Record sets, commands and the catalog run their
// statements on a connection; the same class serves typed C++ callers and late binding.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace ado {

namespace detail { class Engine; }
class Recordset;

// One entry of Connection.Errors: what the provider said about the last failure.
class Error : public com::Object {
 public:
  Error(com::HRESULT number, std::string source, std::string description);
  std::int32_t Number() const { return number_; }
  std::string Source() const { return source_; }
  std::string Description() const { return description_; }
  std::int32_t NativeError() const { return 0; }
  std::string SQLState() const { return {}; }
  const com::DispatchTable& Table() const override;

 private:
  std::int32_t number_;
  std::string source_, description_;
};

// One of a connection's provider properties: a name and a value (its default member).
class Property : public com::Object {
 public:
  Property(std::string name, com::Variant value) : name_(std::move(name)), value_(std::move(value)) {}
  std::string Name() const { return name_; }
  com::Variant Value() const { return value_; }
  const com::DispatchTable& Table() const override;

 private:
  std::string name_;
  com::Variant value_;
};

class Connection : public com::Object {
 public:
  Connection();
  ~Connection() override;

  void Open(const com::Variant& connectionString, const com::Variant& userId,
            const com::Variant& password, const com::Variant& options);
  void Close();
  // adStateClosed also once the server has dropped the session (Close then releases it quietly
  // and Open opens it again).
  std::int32_t State() const;
  // Runs `commandText` (Jet dialect). Gives an open record set for a statement with rows, a
  // closed one otherwise, and Nothing with adExecuteNoRecords.
  com::ComPtr<Recordset> Execute(const std::string& commandText, com::Variant& recordsAffected,
                                 const com::Variant& options);
  std::int32_t BeginTrans();
  void CommitTrans();
  void RollbackTrans();

  // Once the connection has been opened, without its passwords (unless the string asks to
  // persist them): the owner gave them and never needs them back.
  std::string ConnectionString() const;
  void SetConnectionString(const std::string& text);
  std::int32_t CommandTimeout() const { return commandTimeout_; }
  void SetCommandTimeout(std::int32_t seconds);
  std::int32_t ConnectionTimeout() const { return connectionTimeout_; }
  void SetConnectionTimeout(std::int32_t seconds) { connectionTimeout_ = seconds; }
  std::int32_t Mode() const { return mode_; }
  void SetMode(std::int32_t mode);
  std::int32_t CursorLocation() const { return cursorLocation_; }
  void SetCursorLocation(std::int32_t location) { cursorLocation_ = location; }
  std::string Provider() const { return provider_; }
  std::string Version() const { return "6.1"; }
  com::ComPtr<com::Collection> Errors() const { return errors_; }
  // The provider's properties, by name without regard to case: "Data Source Name" (the file of
  // a Jet connection, the server of a SQL Server one, as the connection string names it).
  com::ComPtr<com::Collection> Properties() const;

  // ---- for the layer's own objects and the document code ----
  // The engine of the open connection; raises "object is closed" when there is none.
  detail::Engine& engine();
  // Open, and its session not dropped by the server.
  bool IsOpen() const;
  // Marks the open transaction doomed: its outermost commit rolls back and raises `reason`.
  void MarkTransactionDoomed(const std::string& reason);
  // The views that lost what they read (a dropped table, view or column) and wait, in the
  // order they were made, to be made again by a later definition once they compile: what an
  // upgrade reports as not yet restored. Both providers.
  std::vector<std::string> PendingViews();
  // Runs the statements of the server's schema file (procedures, schema creation) as they are
  // written, not translated from T-SQL, as one unit. Only for the procedure installer and the
  // schema's creation: the text must come from the program's own files, never from a user.
  // The SQL Server provider only.
  void ExecuteUntranslated(const std::string& text);
  // Runs `f`, recording a failure in Errors before it propagates.
  template <class F>
  auto Recording(F&& f) -> decltype(f());
  void RecordError(const com::ComError& e);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADODB.Connection"; }

 private:
  std::unique_ptr<detail::Engine> engine_;
  std::string connectionString_;
  bool opened_ = false;  // connectionString_ was used to open; reads hide its secrets
  std::string provider_ = "Microsoft.Jet.OLEDB.4.0";
  std::int32_t commandTimeout_ = 30;
  std::int32_t connectionTimeout_ = 15;
  std::int32_t mode_ = 0;
  std::int32_t cursorLocation_ = 2;
  com::ComPtr<com::Collection> errors_;
};

template <class F>
auto Connection::Recording(F&& f) -> decltype(f()) {
  try {
    errors_->Clear();
    return f();
  } catch (const com::ComError& e) {
    RecordError(e);
    throw;
  }
}

// The typed object behind an automation reference, or null when it is not one.
Connection* AsConnection(com::IDispatch* object);

}  // namespace ado
