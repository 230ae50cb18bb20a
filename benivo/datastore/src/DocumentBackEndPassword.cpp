// What a back end whose database has no password of its own (the SQL Server one, whose logins
// the server keeps) answers for the database-password members: the message box
// "Not implemented" once the signed-in user and the open store are checked, and the call
// returns normally.
#include "datastore/DocumentBackEnd.h"
#include "host_calls.h"

namespace benivo {

namespace {
void NotImplemented(DocumentBackEnd& backEnd) {
  backEnd.AssertPermissions();
  backEnd.AssertOpen();
  datastore::MsgBox("Not implemented");
}
}  // namespace

std::string DocumentBackEnd::ProtectedPassword() {
  NotImplemented(*this);
  return {};
}

com::Variant DocumentBackEnd::ClearPassword(const std::string&) {
  NotImplemented(*this);
  return {};
}

com::Variant DocumentBackEnd::ChangePassword(const std::string&, const std::string&, const std::string&,
                                             const com::Variant&, bool) {
  NotImplemented(*this);
  return {};
}

}  // namespace benivo
