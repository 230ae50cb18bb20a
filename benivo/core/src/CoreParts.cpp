// The parts of the core built in libraries of their own (the services and the security
// provider) hand the facade and the dialog factory their makers here, whenever a provider is made: the
// facade stays free of their headers and the tests can install doubles in their place.
#include "core/CoreParts.h"

#include "com/error.h"
#include "core/DialogControllers.h"
#include "core/Dialogs.h"
#include "core/ProviderHandler.h"
#include "core/ProviderModule.h"
#include "core/ProviderServices.h"
#include "core/modHelper.h"
#include "datastore/DocumentBackEnd.h"
#include "mail/stored_account.h"
#include "security/MailAccount.h"
#include "security/SecurityDialogs.h"
#include "security/User.h"
#include "security/modSecurityHelper.h"
#include "services/AttributeManage.h"
#include "services/Codes.h"
#include "services/CustomFields.h"
#include "services/DefaultValues.h"
#include "services/HistoryManage.h"
#include "services/UtilityMakers.h"

namespace benivo {

namespace {
template <class T>
com::ComPtr<com::IDispatch> Make() {
  return com::ComPtr<com::IDispatch>(com::MakeObject<T>());
}
}  // namespace

void InstallCoreParts() {
  InstallUtilityMakers();  // the list-item manager and sound-alike key behind App.Provider.Utils
  SetServiceMaker("History", Make<HistoryManage>);
  SetServiceMaker("Codes", Make<Codes>);  // the facade reads the registry on first use
  SetServiceMaker("DefaultValues", Make<DefaultValueManage>);
  SetServiceMaker("AttributeManage", Make<AttributeManage>);
  SetServiceMaker("CustomFields", Make<CustomFields>);
  RegisterDialogMaker("changeusername", Make<ChangeUserNameDialog>);
  RegisterDialogMaker("resetuserpassword", Make<ResetUserPasswordDialog>);
  RegisterDialogMaker("adduser", Make<AddUserDialog>);
  RegisterDialogMaker("protectedpassword", Make<ProtectedPasswordDialog>);
  RegisterDialogMaker("editcustomfieldcategory", Make<EditCustomCategoryDialog>);
  SetSecurityZonesLoader(modSecurityHelper::FireSecurityZonesLoad);
  ProviderHandler::SetLegacySecretReader(ReadLegacyEmailServicePassword);
  // The mail object's UseStoredAccount sends with the signed-in user's e-mail settings.
  mail::SetStoredAccountSource(security::SignedInMailAccount);
  // The caption names the signed-in user: a rename of that user, and the sign-out, show at once;
  // the menu of the sign-in state follows the sign-out (the navigation to the signed-out page,
  // which shows a menu, comes before it).
  SetSignedInUserChangedListener([] {
    modHelper::UpdateAppMenu();
    try {
      modHelper::UpdateShellCaption();
    } catch (const com::ComError&) {
      // No shell to show it (a closing program): the next caption update shows the name.
    }
  });
  // The caption names the database too: a rename shows at once.
  SetDatabaseRenamedListener([] {
    try {
      modHelper::UpdateShellCaption();
    } catch (const com::ComError&) {
      // No shell (a rename from a script without the program's window): nothing to show.
    }
  });
}

}  // namespace benivo
