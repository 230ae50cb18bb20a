// The donations module's entry ("DonationsModule.Module", module name "donation"): what the host
// creates, initialises, routes to and notifies. Initialize puts the Donations button on the
// toolbar; Navigate runs the route table; Services hands out the services object that pages and
// the other modules reach as App.Modules.Donation; Execute takes the theme broadcast and the host
// events of the event bus, and answers them by registering the module's list types, widgets,
// reports and security zones, refreshing recurring profiles at sign-in and passing the donation
// lists' row events to the lists' view.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "quorvane/interfaces.h"

namespace donations::module {

class DonationServices;

class Module : public com::Object, public quorvane::IQuorvaneUserModule {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  Module();
  ~Module() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationsModule.Module"; }

  com::HRESULT Load(std::string& hostname) override;
  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  com::HRESULT Terminate() override { return com::S_OK; }
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;

  // The one public member of the class's own interface: a report entry of the chooser.
  void AddReport(com::Variant& name, com::Variant& key, com::Variant& eventData, com::Variant& operation);

  // Typed faces of the above for the module's own code and its tests.
  com::ComPtr<DonationServices> GetServices();
  bool RunNavigate(const std::string& url);  // answers SaveTask; raises on failure
  void RunExecute(const std::string& url);
  const com::ComPtr<com::IDispatch>& ToolbarButton() const { return button_; }

  // The procedures the event dispatch calls.
  void SetToolbarImages(const com::ComPtr<com::IDispatch>& button, const std::string& baseName);
  void UpdateToolbarAction();
  void OnSignin();
  void LoadSmartListTypes();
  void LoadWidgets(bool content);
  void HandleWidgetOptions(bool action);
  void LoadChooserReports();
  void LoadSecurityZones();

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  void DispatchEvent();
  // The donation lists' view (made by its class name on the first smart-list event), or null
  // when the lists are not installed.
  com::IDispatch* View();

  com::ComPtr<com::IDispatch> application_, context_;
  std::string moduleName_ = "donation";
  com::ComPtr<DonationServices> services_;
  com::ComPtr<com::IDispatch> button_;
  com::ComPtr<com::IDispatch> view_;
};

}  // namespace donations::module
