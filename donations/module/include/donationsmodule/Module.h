// The donations module's entry ("DonationsModule.Module", module name "donation"): what the host
// creates, initialises, routes to and notifies. Initialize puts the Donations button on the
// toolbar; Navigate runs the route table; Services hands out the services object that pages and
// the other modules reach as App.Modules.Donation; Execute takes the theme broadcast and the host
// events of the event bus, and answers them by registering the module's list types, widgets,
// reports and security zones, refreshing recurring profiles at sign-in and passing the donation
// lists' row events to the lists' view.
#pragma once

#include <string>

#include "donationsmodule/DonationServices.h"
#include "ledger/SmartListViewEvents.h"
#include "modkit/UserModule.h"

namespace donations::module {


class Module : public modkit::UserModuleWith<DonationServices> {
 public:
  Module();
  ~Module() override;

  bool RunNavigate(const std::string& url) override;  // answers SaveTask; raises on failure

  // Typed faces for the module's own code and its tests.
  const com::ComPtr<com::IDispatch>& ToolbarButton() const { return button_; }

  // The procedures the event dispatch calls.
  void UpdateToolbarAction();
  void OnSignin();
  void LoadSmartListTypes();
  void LoadWidgets(bool content);
  void HandleWidgetOptions(bool action);
  void LoadChooserReports();
  void LoadSecurityZones();

 protected:
  void OnInitialize() override;
  void OnEvent(const std::string& key) override;

 private:
  // The donation lists' view (made by its class name on the first smart-list event), or null
  // when the lists are not installed.
  com::IDispatch* View();
  // The view's events that are the module's own (the chosen and default action, the preview tab).
  ISmartListViewEvents& ViewEvents();

  com::ComPtr<com::IDispatch> button_;
  com::ComPtr<com::IDispatch> view_;
};

}  // namespace donations::module
