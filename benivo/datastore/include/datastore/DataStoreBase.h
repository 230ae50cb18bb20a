// What the two data stores do alike, written once: the validation message and its guards, the
// connected flag, statements and disconnected queries on the store's own manager, the settings
// the store reads itself (dbname, sample_database, db_new), the database-lock test, users, the
// per-user rows and the lock messages. DataStoreJet and DatastoreSQL derive from it with
// themselves, their connection manager and their lock class, and add attaching, validating,
// connecting and querying, which differ by engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "com/collection.h"
#include "com/object.h"
#include "datastore/UserPreferences.h"

namespace benivo {

// The functions that compute the donors' figures on a server and must each carry "jit=off"
// (compiling their statements costs seconds per call).
extern const char* const kFiguresFunctions[4];
// What installs the figures' functions from the schema file (the upgrade registers its own);
// an empty one leaves MendFiguresFunctions without effect.
void SetFiguresFunctionsInstaller(std::function<void()> install);
// What finds whether a database lacks an index a new one of its engine has (a read only), and
// what makes them, answering whether it made any (the upgrade registers its own); without them
// MendNewDatabaseIndexes has no effect.
void SetNewDatabaseIndexesMender(std::function<bool()> lacking, std::function<bool()> mend);

template <class Derived, class Manager, class Lock>
class DataStoreBase : public com::Object, public UserDataRows {
 public:
  ~DataStoreBase() override;

  bool IsValid(std::string* errMsg = nullptr) const;
  // Reports the validation message through the shell (code 1717) when there is one.
  void Validate() const;
  void Disconnect();
  bool IsConnected();
  // Read and cut from the connection, so it stays usable after the connection closes.
  com::ComPtr<ado::Recordset> QueryDisconnected(const std::string& sql, std::int32_t cursorType = -1,
                                                std::int32_t lockType = -1, std::int32_t cursorLocation = 3);
  com::ComPtr<ado::Recordset> Execute(const std::string& sql);
  bool IsSample();
  std::string Path() const;
  std::string id() const;
  std::string Name();
  void SetName(const std::string& value);
  bool IsNew();
  void MarkAsNew();
  void MarkAsNotNew();
  // Whether another user holds the database lock or has the database open.
  bool Locked();

  // The security model of the setting "security": securityNone 0, Protection 1, Users 2,
  // UsersAndRoles 4.
  std::int32_t SecurityModel();
  // The full names a user can sign in with, sorted, each keyed by itself.
  com::ComPtr<com::Collection> Usernames();
  std::string UserHint(const std::string& name);
  // Adds a user (role 2) and its "assigned to" entry in one transaction; answers the new id.
  std::int32_t AddUser(const std::string& username);
  // Deletes a user who never signed in; the "assigned to" entries stay, with no user.
  void DeleteUser(std::int32_t userId);
  // The record lock of `lockKey`/`lockIndex`. When another user holds it, `lockMessage`
  // receives the built-in text (or the caller's, with its placeholders filled) and, with
  // `showMessage`, the shell reports it (code 1000, stop).
  com::ComPtr<Lock> GetLock(const std::string& lockKey, std::int32_t lockIndex, std::string* lockMessage = nullptr,
                            bool showMessage = true);
  // The whole-database lock; a refusal is shown (code 1717) without ending the call.
  com::ComPtr<Lock> GetDatabaseLock(std::string* lockMessage = nullptr, bool showMessage = true);
  void RemoveAllLocks();
  // Brings a database made by an older build up to what this one relies on, once per
  // database: each step below runs until it has succeeded and is then remembered in a settings
  // row of its own, so that later sign-ins only read those rows. A step that fails is traced
  // and tried again at the next sign-in.
  void MendDatabase();
  // Gives the yes/no columns the lists filter on their default where a row holds NULL (rows a
  // server database took before its schema gave them a default), and on a server gives the
  // columns that default. Answers the rows mended.
  std::int64_t MendColumnDefaults();
  // Gives INTERNAL_users a unique index on the name, unless two users share one (then nothing
  // changes and the answer is false).
  bool MendUniqueUserNames();
  // A file made before its schema kept the stored queries that take parameters (the contact
  // refresh's) gets them from the schema description; a server database has its procedures.
  bool MendStoredQueries();
  // A server database whose donors' figures functions lack their own settings (made before the
  // functions carried them, at the same design version), whose one-donor update still recomputes
  // the giving figures those triggers keep, or that lacks any of the triggers that keep the
  // giving figures in step with each change, has them installed again, in one
  // transaction; checked at every sign-in with two catalogue reads. Answers whether it installed
  // them. A file, a database without them, or a program without an installer
  // (SetFiguresFunctionsInstaller) answers false.
  bool MendFiguresFunctions();
  // A database that reached its schema before an index joined the list a new database is made
  // with gets the indexes it lacks in one transaction; checked at every sign-in with one
  // catalogue read outside any transaction, so an index added by a later build arrives too.
  // Answers whether it made any; a failure is undone, traced and tried at the next sign-in. A
  // program without a mender (SetNewDatabaseIndexesMender) answers false.
  bool MendNewDatabaseIndexes();
  // A file's first pages' tables (the donors, their gifts and payments) analysed where they hold
  // rows and have no statistics (the program's files are made without any), or hold 25 times the
  // rows they were analysed with: without them the engine reads the donor list through the
  // deleted flag's index and sorts every donor. Checked at every sign-in with two reads; the
  // analysis in one transaction, a failure undone and traced. Answers whether it analysed any; a
  // server, which keeps its statistics itself, answers false.
  bool MendFileStatistics();

  // The late-bound faces of the members above whose arguments are optional or passed back:
  // `errMsg` receives the validation message; an omitted cursor location is the store's own
  // (server side on a file, client side on a server, where the caller's variable is set to 3).
  bool IsValidMember(com::Variant& errMsg) const;
  void ConnectMember(const com::Variant& exclusive, const com::Variant& password);
  com::ComPtr<ado::Recordset> QueryMember(const std::string& sql, const com::Variant& cursorType,
                                          const com::Variant& lockType, com::Variant& cursorLocation);
  com::ComPtr<ado::Recordset> QueryDisconnectedMember(const std::string& sql, const com::Variant& cursorType,
                                                      const com::Variant& lockType,
                                                      const com::Variant& cursorLocation);
  com::ComPtr<ado::Recordset> ExecuteMember(const com::Variant& sql) { return Execute(sql.ToDisplayString()); }

  // Per-user rows of INTERNAL_users_data: Empty when there is no row; writing Empty deletes the
  // row, the empty text is stored like any other.
  com::Variant GetUserData(std::int32_t userId, const std::string& key) override;
  void PutUserData(std::int32_t userId, const std::string& key, const com::Variant& value) override;

 protected:
  // `lower`: the dialect's lower-case function ("LCase", "LOWER").
  explicit DataStoreBase(const char* lower);

  void AssertValid() const;
  void EnsureConnected();
  Derived& Self() { return static_cast<Derived&>(*this); }
  // Runs a sign-in mend in a transaction of its own, answering what it answers: committed when it
  // succeeds; undone when it fails, traced after `failed`, and answered false, so the sign-in
  // goes on and the next one tries again.
  bool InMendTransaction(const std::string& failed, const std::function<bool()>& mend);
  // A file's first pages' tables that MendFileStatistics analyses: those holding rows without
  // statistics, or 25 times the rows they were analysed with. A missing table fails.
  std::vector<std::string> TablesDueForStatistics();

  com::ComPtr<Manager> manager_;
  std::string path_;  // the file (Jet) or the database's name on the server
  std::string name_;
  std::string validationMessage_;
  bool connected_ = false;
  const char* lower_;
};

}  // namespace benivo
