// Dialogs: the donors module's dialog facade (App.Modules.Donor.Dialogs). NewDialog turns one
// of its dialog keys into a new, unopened controller; the named verbs open one page each
// through the host's dialog, hand it its inputs on the shared clipboard, wait for it to close
// and give back what it returned. The facade keeps no state of its own.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace donors {

class Dialogs : public com::Object {
 public:
  // ---- the factory ----
  com::Variant NewDialog(com::Variant& dialogClass);

  // ---- contact information ----
  bool AddAddress(std::int16_t donorType, com::Variant& addresses, const com::Variant& phones,
                  com::Variant& donorObject);
  bool AddPhone(std::int16_t donorType, com::Variant& phones, com::Variant& donorObject);
  bool AddEmail(std::int16_t donorType, com::Variant& emails, com::Variant& donorObject);
  bool EditAddress(const com::Variant& addressId, com::Variant& addresses, const com::Variant& phones,
                   com::Variant& donorObject);
  bool EditPhone(const com::Variant& phoneId, com::Variant& phones, com::Variant& donorObject);
  bool EditEmail(const com::Variant& emailId, const com::Variant& donorType, com::Variant& emailAddresses,
                 com::Variant& donorObject);
  bool GetSpouseInfo(com::Variant& name, com::Variant& id);
  bool GetAssociatedIndividual(com::Variant& id);

  // ---- other verbs ----
  bool GetFilename(const com::Variant& title, const com::Variant& heading, const com::Variant& description,
                   const com::Variant& defaultFilename, com::Variant& filename, com::Variant& file);
  bool CustomizeDonorSummary(com::Variant& settings, const com::Variant& donorType, const com::Variant& donorName,
                             const std::string& title);
  bool DonorsToMailingList(const com::Variant& listId, const com::Variant& listType, const std::string& title);
  bool Followup(std::int32_t donorType, const com::Variant& donorId, const com::Variant& title);
  bool CheckUpMoreInfo(const std::string& testId, const com::Variant& testXml, const com::Variant& checkXml,
                       const com::Variant& title);

  // ---- groups and donor fields ----
  bool AddDonorGroup(com::Variant& name, com::Variant& desc, com::Variant& visible, com::Variant& list,
                     const com::Variant& listType, const com::Variant& position, const com::Variant& isProtected,
                     const com::Variant& showVisible);
  bool EditDonorGroup(com::Variant& name, com::Variant& desc, com::Variant& visible, com::Variant& list,
                      const com::Variant& listType, const com::Variant& index, const com::Variant& position);
  bool AddDonorField(com::Variant& name, com::Variant& visible, const com::Variant& title, const com::Variant& table,
                     com::Variant& list, const com::Variant& position);
  bool EditDonorField(com::Variant& name, com::Variant& visible, const com::Variant& title, const com::Variant& table,
                      com::Variant& list, const com::Variant& index, const com::Variant& position);

  com::Variant PromptForChanges(const com::Variant& message, const com::Variant& title, const com::Variant& height);
  com::Variant DeletePersonalList(com::Variant& listId);
  com::Variant RenamePersonalList(com::Variant& listId);
  com::Variant FindDonor(com::Variant& text, com::Variant& field, com::Variant& forceAdvanced);
  com::Variant AddDonor();
  com::Variant AddIndividual();
  com::Variant AddOrganization();
  com::Variant SubmitIssue(com::Variant& fromWhere);
  com::Variant CustomizeSettings(com::Variant& settings, com::Variant& title, com::Variant& pageHint,
                                 const com::Variant& customPage);
  com::Variant CustomizeListFavorites(const com::Variant& listName, com::Variant& contentType);
  com::Variant StartMailingForDonor(com::Variant& donorId, com::Variant& donorType);
  void AddDonorToMailing(const com::Variant& donorId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorsModule.Dialogs"; }
};

// The dialog keys in the facade's order, with the class each creates (for the tests and
// the module's documentation).
struct DialogKey {
  const char* key;
  const char* className;
};
const DialogKey* DialogKeys(std::size_t& count);

}  // namespace donors
