// What a back end whose database has no password of its own (the SQL Server one, whose logins
// the server keeps) answers for the database-password members: the message box
// "Not implemented", without asking for a signed-in user or an open store, and the call
// returns normally.
#include "datastore/DocumentBackEnd.h"
#include "host_calls.h"

namespace benivo {

namespace {
void NotImplemented() { datastore::MsgBox("Not implemented"); }
}  // namespace

std::string DocumentBackEnd::ProtectedPassword() {
  NotImplemented();
  return {};
}

com::Variant DocumentBackEnd::ClearPassword(const std::string&) {
  NotImplemented();
  return {};
}

com::Variant DocumentBackEnd::ChangePassword(const std::string&, const std::string&, const std::string&,
                                             const com::Variant&, bool) {
  NotImplemented();
  return {};
}

}  // namespace benivo
