// The classes an import through the wizard creates by ProgID, registered once a test run as the
// program folder's libraries register them: the importer, the core's display-name and e-mail handlers, the
// import handlers and the mail client's contact classes.
#pragma once

#include "com/guid.h"
#include "com/registry.h"
#include "contacts/outlook.h"
#include "core/ImportDisplayName.h"
#include "core/ImportEmailCheck.h"
#include "importhandlers/Register.h"
#include "tarvex/Importer.h"

namespace benivo::testcore {

// New donors from a text file with accented and lower-case names, a state and a country: named
// and ordered as donors entered by hand ("Last, First"), an existing state and countries found in
// their lists, a new state added to its list, empty cells pointing at no entry.
inline constexpr const char* kAddressesCsv =
    "First,Last,City,State,Country\r\nZoé,Adam,Portland,ME,Canada\r\nAndré,Martin,Québec,Québec,France\r\n"
    "bo,ng,Bath,,\r\n";
inline constexpr const char* kAddressesColumns = "first=First\nlast=Last\ncity=City\nstate=State\ncountry=Country";
inline constexpr const char* kAddressesDisplays = "Adam, Zoé;Martin, André;Ng, Bo;";

inline void RegisterImportClasses() {
  static const bool registered = [] {
    auto& registry = com::ClassRegistry::Instance();
    registry.RegisterClass<tarvex::Importer>("TARVEX_1_1_59.Importer", com::MakeGuid("8C4F2A6E-1B3D-4E57-9A20-6D1E7F3B5C81"));
    registry.RegisterClass<ImportDisplayName>("Benivo.ImportDisplayName",
                                              com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D04"));
    registry.RegisterClass<ImportEmailCheck>("Benivo.ImportEmailCheck",
                                             com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D09"));
    contacts::RegisterContactClasses(registry);
    bvhandler::RegisterHandlerClasses(registry);
    return true;
  }();
  (void)registered;
}

}  // namespace benivo::testcore
