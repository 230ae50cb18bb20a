// Dialogs: the core's dialog factory (App.Modules.Provider.Dialogs). NewDialog makes a dialog
// controller by key; the named dialogs open a page of the core directly in the host's dialog,
// passing values through its clipboard, and answer the page's return value. They serve the
// sign-in, the choice and upkeep of databases, the import wizard, the database upgrade and the
// home page.
#pragma once

#include <functional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

class Dialogs : public com::Object {
 public:
  com::Variant NewDialog(com::Variant& dialogClass);
  com::Variant SigninDialog(com::Variant& newUsername);
  com::Variant EditIdentityDialog(com::Variant& identity);
  com::Variant AddIdentityDialog();
  com::Variant ChangeIdentityNameDialog();
  com::Variant BackupDatabase();
  com::Variant RestoreDatabase(const com::Variant& loggedIn);
  com::Variant RenameDatabase();
  com::Variant ImportAddCustomFieldDialog(const com::Variant& customType, com::Variant& customFieldId);
  com::Variant ImportGroupDialog(const std::string& sourceFieldName, const std::string& sourceFieldDisplay);
  com::Variant ImportPaymentTypeDialog(const std::string& sourceFieldName, const std::string& sourceFieldDisplay);
  com::Variant ImportOptionsDialog(const std::string& sourceField);
  com::Variant ImportSourceMenuDialog();
  com::Variant ImportParseNameDialog(const std::string& sourceField, const com::Variant& importRs);
  void UpdateDBDialog(bool show, const com::Variant& currentVersion);
  bool UpdateDBPrompt(const com::Variant& currentVersion);
  bool UpdateDBNews();
  bool CustomizeHomePage(com::Variant& settings, const std::string& title);
  com::Variant ImportMembershipStatusDialog(const std::string& sourceFieldName, const std::string& sourceFieldDisplay);
  com::Variant ImportMembershipLevelDialog(const std::string& sourceFieldName, const std::string& sourceFieldDisplay);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.Dialogs"; }
};

// Lets another part of the core hand out its controller under one of the factory's keys (the
// user, area-password and custom-field category dialogs are built with their subsystems).
void RegisterDialogMaker(const std::string& key, std::function<com::ComPtr<com::IDispatch>()> make);

}  // namespace benivo
