// Registration of the layer's automation classes under their ProgIDs: ADODB.Connection,
// ADODB.Recordset, ADODB.Command, ADODB.Stream, ADOX.Catalog, JRO.JetEngine and the Jet helper objects
// QUORVANE_1_12.AccessDatabase and QUORVANE_1_12.ComputerInfo.
#pragma once

namespace com { class ClassRegistry; }

namespace ado {

void RegisterAdoClasses(com::ClassRegistry& registry);

}  // namespace ado
