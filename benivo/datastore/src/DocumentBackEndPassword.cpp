// What a back end whose database has no password of its own (the SQL Server one, whose logins
// the server keeps) answers for the database-password members: the message box
// "Not implemented", and the call returns normally.
#include "datastore/DocumentBackEnd.h"
#include "host_calls.h"

namespace benivo {

std::string DocumentBackEnd::ProtectedPassword() {
  datastore::MsgBox("Not implemented");
  return {};
}

com::Variant DocumentBackEnd::ClearPassword(const std::string&) {
  datastore::MsgBox("Not implemented");
  return {};
}

com::Variant DocumentBackEnd::ChangePassword(const std::string&, const std::string&, const std::string&,
                                             const com::Variant&, bool) {
  datastore::MsgBox("Not implemented");
  return {};
}

}  // namespace benivo
