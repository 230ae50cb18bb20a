// The accounting export's dispatch table (the members in the order pages know them) and its
// creatable class.
#include "accounting/Register.h"

#include "accounting/MappingDialogs.h"
#include "accounting/QBManage.h"
#include "com/guid.h"
#include "com/registry.h"

namespace donations::accounting {

// The table is a local static: the first call builds it, later calls from any QBManage object
// return the same one, and the reference stays valid until the program ends.
const com::DispatchTable& QBManage::Table() const {
  // Each entry ties the text a late-bound caller uses to a member function. The compiler checks
  // the member but not the text, so renaming a C++ member must leave its text alone or callers
  // lose it. A new member belongs after the last entry and before Done, where it moves none of the
  // existing ones.
  static const auto table = com::DispatchTable::Build<QBManage>("_QBManage")
                                .Method("OpenQBConnection", &QBManage::OpenQBConnection)
                                .Method("CloseQBConnection", &QBManage::CloseQBConnection)
                                .Method("InteractivePostTransactionsInfo", &QBManage::InteractivePostTransactionsInfo)
                                .Method("ResetQBMapping", &QBManage::ResetQBMapping)
                                .Method("MapAccountsToQB", &QBManage::MapAccountsToQB)
                                .Method("GetQBAccountTypes", &QBManage::GetQBAccountTypes)
                                .Method("GetAccountTypeFromQBType", &QBManage::GetAccountTypeFromQBType)
                                .Method("GetQBAccountsToImport", &QBManage::GetQBAccountsToImport)
                                .Method("GetQBAccounts", &QBManage::GetQBAccounts)
                                .Method("MapClassesToQB", &QBManage::MapClassesToQB)
                                .Method("GetQBClassesToImport", &QBManage::GetQBClassesToImport)
                                .Method("GetQBClasses", &QBManage::GetQBClasses)
                                .Method("IsQBIntegrationActive", &QBManage::IsQBIntegrationActive)
                                .Method("IsQBIntegrationInUse", &QBManage::IsQBIntegrationInUse)
                                .Method("IsQBPostInUse", &QBManage::IsQBPostInUse)
                                .Method("IsFirstTimeQBMappingCompleted", &QBManage::IsFirstTimeQBMappingCompleted)
                                .Method("InactivateQBIntegration", &QBManage::InactivateQBIntegration)
                                .Method("SetQBCompanyPath", &QBManage::SetQBCompanyPath)
                                .Method("GetQBCompanyPath", &QBManage::GetQBCompanyPath)
                                .Method("GetQBConfigurationStatus", &QBManage::GetQBConfigurationStatus)
                                .Method("StartQBConfiguration", &QBManage::StartQBConfiguration)
                                .Method("CompleteQBConfiguration", &QBManage::CompleteQBConfiguration)
                                .Method("GetQBConfigurationOptions", &QBManage::GetQBConfigurationOptions)
                                .Method("SetQBConfigurationOptions", &QBManage::SetQBConfigurationOptions)
                                .Method("CompleteFirstTimeQBMapping", &QBManage::CompleteFirstTimeQBMapping)
                                .Method("PostLedger", &QBManage::PostLedger)
                                .Method("CountPendingEntryLinks", &QBManage::CountPendingEntryLinks)
                                .Method("ClearPendingEntryLinks", &QBManage::ClearPendingEntryLinks)
                                .Method("ExportLedger", &QBManage::ExportLedger)
                                .Done();
  return table;
}

// Ties each class to the name it is created by and to a class id. The names and ids are what
// creators hold on to, so both must stay as they are once in use.
void RegisterAccountingClasses(com::ClassRegistry& r) {
  // The class is created by this name, which has no leading underscore, unlike the name given to
  // its dispatch table.
  r.RegisterClass<QBManage>("Donations.QBManage.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A5501"));
  // The ids of the five classes differ only in their last digits, 5501 to 5505. A further class
  // needs an id of its own, and a line copied for it must change the type, the name and the id
  // together, since the compiler compares none of them with the others.
  r.RegisterClass<DialogMapAccountsToQB>("Donations.DialogMapAccountsToQB.1",
                                         com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A5502"));
  r.RegisterClass<DialogAddQBAccounts>("Donations.DialogAddQBAccounts.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A5503"));
  r.RegisterClass<DialogMapClassesToQB>("Donations.DialogMapClassesToQB.1",
                                        com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A5504"));
  r.RegisterClass<DialogAddQBClasses>("Donations.DialogAddQBClasses.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A5505"));
}

}  // namespace donations::accounting
