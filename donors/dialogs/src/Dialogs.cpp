// The facade's key table and NewDialog. The controllers of this folder are made here; those of
// the module's other parts (contact, household and relationship dialogs, smart entry, the
// mailing dialogs) are created by their ProgIDs, "DonorsModule.<class>" or "Donors.<class>", once their part
// registers them, and until then a key of theirs answers that the dialog is not available.
#include "dialogs/Dialogs.h"

#include <iterator>

#include "DialogHost.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "dialogs/Controllers.h"
#include "procedures/text.h"
#include "com/strings.h"

namespace donors {

using com::Variant;

namespace {

using Maker = com::ComPtr<com::IDispatch> (*)();

template <class T>
com::ComPtr<com::IDispatch> Make() {
  return com::ComPtr<com::IDispatch>(com::MakeObject<T>());
}

struct KeyRow {
  DialogKey key;
  Maker make;  // null: a class of another part, created by ProgID
};

const KeyRow kKeys[] = {
    {{"getdonor", "GetDonorDialog"}, Make<GetDonorDialog>},
    {{"adddonor", "AddDonorDialog"}, Make<AddDonorDialog>},
    {{"savemailing-progress", "MailingDialog"}, nullptr},
    {{"printmailing-progress", "MailingDialog"}, nullptr},
    {{"mailinglabels", "MailingLabelDialog"}, nullptr},
    {{"mailinglabeloptions", "MailingLabelOptDialog"}, nullptr},
    {{"mailingenvelopes", "MailingEnvelopeDialog"}, nullptr},
    {{"mailingenvelopeoptions", "MailingEnvelopeOptDialog"}, nullptr},
    {{"mailingconversiondialog", "MailingConversionDialog"}, nullptr},
    {{"addaction", "AddActionDialog"}, Make<AddActionDialog>},
    {{"gettasktype", "TaskTypeDialog"}, Make<TaskTypeDialog>},
    {{"editaction", "EditActionDialog"}, Make<EditActionDialog>},
    {{"followups", "FollowupsDialog"}, Make<FollowupsDialog>},
    {{"recordmailing", "RecordMailingDialog"}, Make<RecordMailingDialog>},
    {{"addmailingtemplate", "AddMailingTemplateDialog"}, nullptr},
    {{"mailingfieldchoose", "MailingFieldDialog"}, nullptr},
    {{"mailingtablecustomize", "MailingTableDialog"}, nullptr},
    {{"mailingtemplate", "MailingTemplateDialog"}, nullptr},
    {{"mailingtemplatelayout", "MailingTempLayoutDialog"}, nullptr},
    {{"savemailing", "MailingSaveDialog"}, nullptr},
    {{"printmailing", "MailingPrintDialog"}, nullptr},
    {{"selectlist", "SelectListDialog"}, nullptr},
    {{"selectlists", "SelectListsDialog"}, nullptr},
    {{"selecttemplate", "SelectTemplateDialog"}, nullptr},
    {{"savetemplate", "SaveTemplateDialog"}, nullptr},
    {{"addrelationship", "AddRelationshipDialog"}, nullptr},
    {{"editrelationship", "EditRelationshipDialog"}, nullptr},
    {{"addhouseholdmember", "AddHouseholdMemberDialog"}, nullptr},
    {{"edithouseholdmember", "EditHouseholdMemberDialog"}, nullptr},
    {{"mailinglist", "EditMailingListDialog"}, nullptr},
    {{"emailinfo", "EmailInfoDialog"}, nullptr},
    {{"convertentitytype", "ConvertEntityTypeDialog"}, Make<ConvertEntityTypeDialog>},
    {{"editrelationshiprole", "EditRelationshipRoleDialog"}, nullptr},
    {{"addhouseholdmembers", "AddHouseholdMembersDialog"}, nullptr},
    {{"customizemailingrecipients", "CustomizeRecipientsDialog"}, nullptr},
    {{"copycontactinfo", "CopyContactInfoDialog"}, nullptr},
    {{"configureemailoptions", "ConfigureEmailOptions"}, nullptr},
    {{"customizehistory", "DialogCustomizeHistory"}, Make<DialogCustomizeHistory>},
    {{"selectsavedsmartentry", "SavedSmartEntryDialog"}, nullptr},
    {{"savesmartentry", "SaveSmartEntryDialog"}, nullptr},
    {{"leavesmartentry", "LeaveSmartEntryDialog"}, nullptr},
    {{"getmultilist", "GetMultiDialog"}, Make<GetMultiDialog>},
    {{"donormap", "DonorMapDialog"}, Make<DonorMapDialog>},
    {{"quickmail", "QuickMailDialog"}, nullptr},
    {{"emailservicefields", "EmailServiceFieldsDialog"}, nullptr},
    {{"emailservicepassword", "EmailServicePasswordDialog"}, Make<EmailServicePasswordDialog>},
    {{"emailservicelists", "EmailServiceListsDialog"}, nullptr},
    {{"emailservicebounces", "EmailServiceBounceDialog"}, nullptr},
    {{"showsocialprofile", "SocialProfileDialog"}, Make<SocialProfileDialog>},
    {{"showsocialwriter", "SocialWriterDialog"}, Make<SocialWriterDialog>},
    {{"editfielditem", "EditFieldItemDialog"}, nullptr},
    {{"editlettercategory", "EditLetterCategoryDialog"}, nullptr},
    {{"customizdonordonationcolumns", "DialogDonationColumns"}, Make<DialogDonationColumns>},
    {{"frontstreameditregistration", "DialogFSEditRegistration"}, nullptr},
    {{"frontstreamassociateevent", "DialogFSAssociateEvent"}, nullptr},
    {{"frontstreamviewteam", "DialogFSViewTeam"}, nullptr},
    {{"frontstreamviewevent", "DialogFSViewEvent"}, nullptr},
};

std::vector<DialogKey> KeyList() {
  std::vector<DialogKey> keys;
  for (const auto& row : kKeys) keys.push_back(row.key);
  return keys;
}

}  // namespace

const DialogKey* DialogKeys(std::size_t& count) {
  static const std::vector<DialogKey> keys = KeyList();
  count = keys.size();
  return keys.data();
}

Variant Dialogs::NewDialog(Variant& dialogClass) {
  const Variant& given = dialogClass.Deref();
  std::string key;
  if (!given.IsMissing() && !given.IsEmpty() && !given.IsNull()) key = given.ToDisplayString();
  key = benivo::TrimBlanks(com::ToLower(key));
  for (const auto& row : kKeys) {
    if (key != row.key.key) continue;
    if (row.make) return Variant(row.make());
    // The module's other parts register their controllers under either prefix.
    for (const char* prefix : {"DonorsModule.", "Donors."}) {
      const std::string progId = prefix + std::string(row.key.className);
      if (com::ClassRegistry::Instance().IsRegistered(progId)) return Variant(com::CreateObject(progId));
    }
    com::Raise(DonorDialog::kErrorCode, std::string(ErrorSource()),
               "The dialog \"" + key + "\" (" + row.key.className + ") is not available in this version.");
  }
  com::Call(dialoghost::Shell(), "ErrorUnexpected", std::string("A valid dialog key must be provided."));
  return Variant();
}

}  // namespace donors
