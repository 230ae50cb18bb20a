// The ledger's creatable classes: the accounting manager, the records and their collections,
// and the account and fund dialog controllers.
#include "ledger/Register.h"

#include "com/guid.h"
#include "com/registry.h"
#include "ledger/Account.h"
#include "ledger/DialogController.h"
#include "ledger/AccountingManage.h"
#include "ledger/Fund.h"
#include "ledger/Transaction.h"

namespace donations {

// Fills the given class registry with the ledger's classes, so that callers can create them by
// name or class id. Each call ties one C++ type to a programmatic id and a GUID. The calls share
// nothing but the registry and none uses another's result.
void RegisterLedgerClasses(com::ClassRegistry& r) {
  // The GUIDs share one prefix and differ in the last byte, a hex count from 01 to 0F: Funds ends
  // in 09 and DonationTypeAccount, the tenth, in 0A. A class id identifies a COM class to its
  // clients, so an id in use must keep its class, and a new class needs an id not listed here.
  r.RegisterClass<AccountingManage>("Donations.AccountingManage.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D01"));
  r.RegisterClass<Account>("Donations.Account.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D02"));
  r.RegisterClass<Accounts>("Donations.Accounts.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D03"));
  r.RegisterClass<Class>("Donations.Class.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D04"));
  r.RegisterClass<Classes>("Donations.Classes.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D05"));
  r.RegisterClass<Transaction>("Donations.Transaction.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D06"));
  r.RegisterClass<Transactions>("Donations.Transactions.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D07"));
  r.RegisterClass<Fund>("Donations.Fund.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D08"));
  r.RegisterClass<Funds>("Donations.Funds.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D09"));
  r.RegisterClass<DonationTypeAccount>("Donations.DonationTypeAccount.1",
                                       com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D0A"));
  r.RegisterClass<DonationTypeAccounts>("Donations.DonationTypeAccounts.1",
                                        com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D0B"));
  r.RegisterClass<DialogAddAccount>("Donations.DialogAddAccount.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D0C"));
  r.RegisterClass<DialogEditAccount>("Donations.DialogEditAccount.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D0D"));
  r.RegisterClass<DialogAddFund>("Donations.DialogAddFund.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D0E"));
  r.RegisterClass<DialogEditFund>("Donations.DialogEditFund.1", com::MakeGuid("6D2A0C40-7E1B-4C5D-9A31-2B4E8F0A1D0F"));
}

}  // namespace donations
