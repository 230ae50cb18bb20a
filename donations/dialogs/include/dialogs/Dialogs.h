// The donations module's dialog facade (App.Modules.Donation.Dialogs): NewDialog makes the
// controller of one of the module's dialogs by its key (the ledger's, the payments', the
// recurring profiles' and this folder's own), and six members open a page of the module
// directly: the save-changes prompt, the ledger export, the posting options, the settings
// customisation and adding or editing a campaign field. They hand the page its values on the
// host dialog's clipboard, open it modally through the module context and read its answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations {

struct DialogKeyRow {
  const char* key;
  const char* className;
  com::ComPtr<com::IDispatch> (*make)();  // null: a class of another part, made by ProgID
};
// The key table in the order NewDialog compares it.
const DialogKeyRow* DialogKeyTable(std::size_t& count);

class Dialogs : public com::Object {
 public:
  static constexpr std::int32_t kErrorCode = 1717;

  // The new controller, or Nothing for a key that is not in the table (reported). A key whose
  // class is not part of this program raises 1717.
  com::Variant NewDialog(com::Variant& DialogClass);
  com::Variant PromptForChanges(const com::Variant& Message, const com::Variant& Title, const com::Variant& Height);
  bool ExportLedger(const com::Variant& LedgerList, const com::Variant& Title);
  bool PostTransactions(const com::Variant& DateFrom, const com::Variant& DateTo, const com::Variant& Title,
                        const com::Variant& BatchID);
  com::Variant CustomizeSettings(com::Variant& Settings, const com::Variant& Title, const com::Variant& PageHint,
                                 const com::Variant& customPage);
  bool AddCampaignField(com::Variant& Name, com::Variant& Goal, com::Variant& BudgetedExpenses,
                        com::Variant& ActualExpenses, com::Variant& Visible, const com::Variant& Title,
                        const com::Variant& Table, com::Variant& List, const com::Variant& Position);
  bool EditCampaignField(com::Variant& Name, com::Variant& Goal, com::Variant& BudgetedExpenses,
                         com::Variant& ActualExpenses, com::Variant& Visible, const com::Variant& Title,
                         const com::Variant& Table, com::Variant& List, const com::Variant& Index,
                         const com::Variant& Position);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialogs"; }
};

}  // namespace donations
