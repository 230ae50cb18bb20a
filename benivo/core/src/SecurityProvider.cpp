// Sign-in and sign-out for databases without security. The store is opened for the document
// only once a sign-in starts (HasSession is true from then on, which the store's guards ask).
#include "core/SecurityProvider.h"

#include "com/error.h"
#include "com/late.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "host_access.h"
#include "procedures/accessors.h"
#include "procedures/common.h"

namespace benivo {

namespace {

// Signs in the one user of a database without security: SignIn opens the document's store if
// needed, looks up the current identity's name among the database's users and keeps a CoreUser
// until SignOut drops it and closes the store. Late-bound callers come through the dispatch table
// to methods that raise errors, while the contract interface's HRESULT methods forward to the same
// code. Both share signedIn_, signingIn_ and user_, so a change made through one surface shows
// through the other.
constexpr const char* kSource = "Benivo.SecurityProvider";


// Runs `fn` on the document's store, Jet or SQL Server.
template <class F>
auto OnStore(const com::ComPtr<com::IDispatch>& store, F&& fn) {
  // Callers pass a generic lambda, which must return the same type for both stores. A null store
  // fails both casts and ends in the error below.
  if (auto* jet = dynamic_cast<DataStoreJet*>(store.get())) return fn(*jet);
  if (auto* sql = dynamic_cast<DatastoreSQL*>(store.get())) return fn(*sql);
  com::Raise(1717, kSource, "Operation failed. A datastore is not open.");
}

}  // namespace

const com::DispatchTable& CoreUser::Table() const {
  static const auto table = com::DispatchTable::Build<CoreUser>("User")
      .Get("id", &CoreUser::id)
      .Get("Name", &CoreUser::Name)
      .Get("Role", &CoreUser::Role)
      .Done();
  return table;
}

// "Signin" and "Signout" are bound to SignIn and SignOut, which raise, not to the HRESULT methods
// spelled like the table names.
const com::DispatchTable& SecurityProvider::Table() const {
  static const auto table = com::DispatchTable::Build<SecurityProvider>("SecurityProvider")
      .Get("SecurityModel", &SecurityProvider::GetSecurityModel)
      .Get("CurrentUser", &SecurityProvider::GetCurrentUser)
      .Method("Signin", &SecurityProvider::SignIn)
      .Method("Signout", &SecurityProvider::SignOut)
      .Get("SignedIn", &SecurityProvider::GetSignedIn)
      .Method("IsAllowed", &SecurityProvider::GetIsAllowed)
      .Get("HasSession", &SecurityProvider::HasSession)
      .Done();
  return table;
}

com::HRESULT SecurityProvider::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneSecurityProvider, iid, out)
  return com::E_NOINTERFACE;
}

std::int32_t SecurityProvider::GetSecurityModel() {
  auto store = document_->DataStore();
  // 0 is also the model SignIn accepts as unprotected, so a 0 from here does not prove that a
  // store is open.
  if (!store) return 0;
  return OnStore(store, [](auto& s) { return s.SecurityModel(); });
}

void SecurityProvider::SignIn(const com::Variant&) {
  if (signedIn_) return;
  // Set before the store is opened, since signedIn_ is still false while the store is being opened
  // and queried.
  signingIn_ = true;
  try {
    if (!document_->DataStore()) document_->OpenDataStore();
    auto store = document_->DataStore();
    if (const std::int32_t model = OnStore(store, [](auto& s) { return s.SecurityModel(); }); model != 0)
      com::Raise(1717, kSource,
                 "This database is protected by passwords or user accounts; signing in to such a database is not "
                 "available in this version yet.");
    // Without security the database's one user works with every right; the identity carries
    // the name the document was loaded for.
    const std::string name = com::Get(com::Get(com::Get(com::Get(RequireApplication(), "Preferences"), "Identities"),
                                               "Current"),
                                      "Name")
                                 .ToDisplayString();
    // If several users share the name, the lowest userId wins: rows 7 and 3 give 3.
    const std::string sql = "SELECT userId FROM INTERNAL_users WHERE deleted = 0 AND fullName = " +
                            modCommon::VToSQL(com::Variant(name), icSTRING) + " ORDER BY userId";
    // 0 stands for no matching row and is turned into an error below.
    const std::int32_t id = OnStore(store, [&](auto& s) {
      auto rs = s.QueryDisconnected(sql);
      const std::int32_t found = rs->EOF_() ? 0 : rs->Value(0).ToInt32();
      rs->Close();
      return found;
    });
    if (id == 0) com::Raise(1717, kSource, "The user \"" + name + "\" is not a user of this database.");
    // Built before signedIn_ is set, so a failure here leaves nobody signed in.
    user_ = com::MakeObject<CoreUser>(id, name, 4);
    signedIn_ = true;
  } catch (...) {
    // Without this a failed attempt would leave signingIn_ true.
    signingIn_ = false;
    throw;
  }
  signingIn_ = false;
}

void SecurityProvider::SignOut() {
  if (!signedIn_) return;
  // The session state goes first, so it has already ended when the store closes, and a repeated
  // call returns at once.
  signedIn_ = false;
  user_.reset();
  document_->CloseDataStore();
}

// The operation name plays no part: a signed-in user may do everything, and nobody else anything.
bool SecurityProvider::GetIsAllowed(const std::string&) const { return signedIn_; }

com::HRESULT SecurityProvider::SecurityModel(std::int32_t& model) {
  return core::Guarded([&] { model = GetSecurityModel(); });
}
com::HRESULT SecurityProvider::Users(com::ComPtr<com::IDispatch>& users) {
  users.reset();
  return com::E_NOTIMPL;
}
// Answers S_OK even after a sign-out, when the user handed back is null.
com::HRESULT SecurityProvider::CurrentUser(com::ComPtr<com::IDispatch>& user) {
  user = user_;
  return com::S_OK;
}
com::HRESULT SecurityProvider::Signin(const com::Variant& password) { return core::Guarded([&] { SignIn(password); }); }
com::HRESULT SecurityProvider::Signout() { return core::Guarded([&] { SignOut(); }); }
com::HRESULT SecurityProvider::SignedIn(bool& signedIn) {
  signedIn = signedIn_;
  return com::S_OK;
}
com::HRESULT SecurityProvider::IsAllowed(const std::string& operationName, bool& allowed) {
  allowed = GetIsAllowed(operationName);
  return com::S_OK;
}

}  // namespace benivo
