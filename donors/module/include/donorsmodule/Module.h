// The donors module's entry ("DonorsModule.Module", module name "donor"): what the host creates,
// initialises, routes to and notifies. Initialize puts the module's toolbar buttons on the
// shell; Navigate runs the route table; Services hands out the services object that pages and
// the other modules reach as App.Modules.donor; Execute takes the module's commands, the host's
// broadcasts and the host events of the event bus, and answers them by registering the
// module's list type, class extensions, widgets, reports and security zones.
#pragma once

#include <cstdint>
#include <string>

#include "donorsmodule/DonorServices.h"
#include "modkit/UserModule.h"

namespace donors::module {

class SmartListView;

class Module : public modkit::UserModuleWith<DonorServices> {
 public:
  Module();
  ~Module() override;

  bool RunNavigate(const std::string& url) override;  // answers SaveTask; raises on failure

  // Typed faces for the module's own code and its tests.
  const com::ComPtr<com::IDispatch>& DonorsButton() const { return donorsButton_; }
  const com::ComPtr<com::IDispatch>& AgendaButton() const { return agendaButton_; }
  const com::ComPtr<com::IDispatch>& MailingsButton() const { return mailingsButton_; }
  const com::ComPtr<com::IDispatch>& SettingsButton() const { return settingsButton_; }

  // The procedures the event dispatch calls.
  void UpdateDonorToolbarButton();
  void RegisterDonorSmartListType();
  void RegisterClassExtensions();
  void HandleWidgetsEvent(bool isContentEvent);
  void HandleWidgetOptionsEvent(bool isActionEvent);
  void AddChooserReports();
  void AddSecurityZones();
  void OnSignin();

 protected:
  void OnInitialize() override;
  void OnCommand(const std::string& url, com::IDispatch* queryString) override;
  void OnEvent(const std::string& key) override;

 private:
  SmartListView& View();

  com::ComPtr<com::IDispatch> donorsButton_, settingsButton_, agendaButton_, mailingsButton_;
  com::ComPtr<SmartListView> view_;
};

}  // namespace donors::module
