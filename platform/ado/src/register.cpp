// The layer's one registration entry (see register.h). CLSIDs of the data-access objects are
// the ones their clients have always used; the helper objects have their own.
#include "ado/register.h"

#include "ado/access_database.h"
#include "ado/catalog.h"
#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/stream.h"
#include "com/registry.h"

namespace ado {

void RegisterAdoClasses(com::ClassRegistry& r) {
  r.RegisterClass<Connection>("ADODB.Connection.6.0", com::MakeGuid("00000514-0000-0010-8000-00AA006D2EA4"));
  r.RegisterClass<Recordset>("ADODB.Recordset.6.0", com::MakeGuid("00000535-0000-0010-8000-00AA006D2EA4"));
  r.RegisterClass<Command>("ADODB.Command.6.0", com::MakeGuid("00000507-0000-0010-8000-00AA006D2EA4"));
  r.RegisterClass<Stream>("ADODB.Stream.6.0", com::MakeGuid("00000566-0000-0010-8000-00AA006D2EA4"));
  r.RegisterClass<Parameter>("ADODB.Parameter.6.0", com::MakeGuid("0000050B-0000-0010-8000-00AA006D2EA4"));
  r.RegisterClass<Catalog>("ADOX.Catalog.6.0", com::MakeGuid("00000602-0000-0010-8000-00AA006D2EA4"));
  r.RegisterClass<AccessDatabase>("QUORVANE_1_12.AccessDatabase", com::MakeGuid("7C1F0B52-3D4E-4A8B-9E21-5B6A0C9D1E01"));
  r.RegisterClass<JetEngine>("JRO.JetEngine.2.6", com::MakeGuid("DE88C160-FF2C-11D1-BB6F-00C04FAE22DA"));
  r.RegisterClass<ComputerInfo>("QUORVANE_1_12.ComputerInfo", com::MakeGuid("7C1F0B52-3D4E-4A8B-9E21-5B6A0C9D1E02"));
}

}  // namespace ado

BV_EXPORT_CLASSES(ado::RegisterAdoClasses)
