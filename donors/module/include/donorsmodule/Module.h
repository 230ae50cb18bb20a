// The donors module's entry ("DonorsModule.Module", module name "donor"): what the host creates,
// initialises, routes to and notifies. Initialize puts the module's toolbar buttons on the
// shell; Navigate runs the route table; Services hands out the services object that pages and
// the other modules reach as App.Modules.donor; Execute takes the module's commands, the host's
// broadcasts and the host events of the event bus, and answers them by registering the
// module's list type, class extensions, widgets, reports and security zones.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "quorvane/interfaces.h"

namespace donors::module {

class DonorServices;
class SmartListView;

class Module : public com::Object, public quorvane::IQuorvaneUserModule {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  Module();
  ~Module() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorsModule.Module"; }

  com::HRESULT Load(std::string& hostname) override;
  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  com::HRESULT Terminate() override { return com::S_OK; }
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;

  // The one public member of the class's own interface: a report entry of the chooser.
  void AddReport(com::Variant& name, com::Variant& key, com::Variant& eventData, com::Variant& operation);

  // Typed faces of the above for the module's own code and its tests.
  com::ComPtr<DonorServices> GetServices();
  bool RunNavigate(const std::string& url);  // answers SaveTask; raises on failure
  void RunExecute(const std::string& url, com::IDispatch* queryString);
  const com::ComPtr<com::IDispatch>& DonorsButton() const { return donorsButton_; }
  const com::ComPtr<com::IDispatch>& AgendaButton() const { return agendaButton_; }
  const com::ComPtr<com::IDispatch>& MailingsButton() const { return mailingsButton_; }
  const com::ComPtr<com::IDispatch>& SettingsButton() const { return settingsButton_; }

  // The procedures the event dispatch calls.
  void UpdateDonorToolbarButton();
  void LoadToolbarButtonImages(const com::ComPtr<com::IDispatch>& button, const std::string& imageName);
  void RegisterDonorSmartListType();
  void RegisterClassExtensions();
  void HandleWidgetsEvent(bool isContentEvent);
  void HandleWidgetOptionsEvent(bool isActionEvent);
  void AddChooserReports();
  void AddSecurityZones();
  void OnSignin();

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  com::ComPtr<com::IDispatch> NewButton(const std::string& title, const std::string& image, const std::string& action,
                                        std::int32_t order);
  void DispatchEvent();
  SmartListView& View();

  com::ComPtr<com::IDispatch> application_, context_;
  std::string moduleName_ = "donor";
  com::ComPtr<DonorServices> services_;
  com::ComPtr<com::IDispatch> donorsButton_, settingsButton_, agendaButton_, mailingsButton_;
  com::ComPtr<SmartListView> view_;
};

}  // namespace donors::module
