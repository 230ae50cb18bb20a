// DonationServices, the object pages and the other modules reach as App.Modules.Donation: it
// hands out the donation managers (the gift records, the ledger, the payment attributes, the
// accounting export and the dialog factory), each made by its class name on first read and kept.
// Workflow and WorkflowDonation offer the donation verbs for pages; they check the edit right and
// tell the user when it is missing.
#pragma once

#include <array>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations::module {

class DonationServices : public com::Object {
 public:
  // The managers, in the order of the interface.
  enum Manager { AttributeManage, Accounting, QBManage, Donations, Dialogs, kManagers };

  void OnInitialize(const com::Variant& app);
  void SetModuleContext(const com::Variant& context);
  com::Variant GetManager(Manager which);
  template <Manager M>
  com::Variant Mgr() { return GetManager(M); }

  // The class name each manager is made by.
  static const char* ProgId(Manager which);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationServices"; }

 private:
  std::array<com::ComPtr<com::IDispatch>, kManagers> managers_{};
};

class WorkflowDonation : public com::Object {
 public:
  void AddDonation(const com::Variant& donorId);
  void EditDonation(const com::Variant& donorId);
  void DeleteDonation(const com::Variant& donorId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "WorkflowDonation"; }

 private:
  static bool IsEditAllowed(const std::string& action);
};

class Workflow : public com::Object {
 public:
  com::Variant Donation();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Workflow"; }

 private:
  com::ComPtr<WorkflowDonation> donation_;
};

}  // namespace donations::module
