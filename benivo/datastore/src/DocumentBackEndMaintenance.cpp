// What a back end answers for a member it has not got (a maintenance member, the server's login
// on a Jet document): the platform's "Object doesn't support this property or method" (438), as
// a late-bound caller would get it.
#include "com/error.h"
#include "datastore/DocumentBackEnd.h"

namespace benivo {

namespace {
[[noreturn]] void Unsupported() {
  com::Raise(438, "Benivo.DocumentProvider", "Object doesn't support this property or method");
}
}  // namespace

std::string DocumentBackEnd::Host() { Unsupported(); }
std::string DocumentBackEnd::Username() { Unsupported(); }
std::string DocumentBackEnd::password() { Unsupported(); }
void DocumentBackEnd::LoadServer(const std::string& path, const std::string& appUserName, const std::string&,
                                 const std::string&, const std::string&) {
  Load(path, appUserName);
}
std::int32_t DocumentBackEnd::Size() { Unsupported(); }
void DocumentBackEnd::LoadSample(const std::string&) { Unsupported(); }
bool DocumentBackEnd::Backup(const std::string&, bool, com::Variant&, bool) { Unsupported(); }
com::Variant DocumentBackEnd::Compact(bool, bool, bool, com::Variant&, com::Variant&, com::Variant&, bool) {
  Unsupported();
}
com::ComPtr<com::IDispatch> DocumentBackEnd::GetTablesWithNoPrimaryKeys() { Unsupported(); }
std::string DocumentBackEnd::CheckIntegrity() { Unsupported(); }
double DocumentBackEnd::FreeSpace() { Unsupported(); }
UpsizeResult DocumentBackEnd::UpsizeDatabase(const std::string&, const std::string&, const std::string&,
                                            const std::string&, const std::string&, const com::Variant&) {
  com::Raise(1717, "Benivo.DocumentProvider", "This database is on a server already.");
}

}  // namespace benivo
