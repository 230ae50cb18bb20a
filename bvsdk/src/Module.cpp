// The SDK's user module and its root object.
#include "bvsdk/Module.h"

#include "bvsdk/DetailsPages.h"
#include "bvsdk/Mailings.h"
#include "bvsdk/Reports.h"
#include "bvsdk/Sievra.h"
#include "bvsdk/Widgets.h"
#include "com/strings.h"
#include "host.h"
#include "procedures/accessors.h"

namespace bvsdk {

namespace {
template <class T>
com::ComPtr<com::IDispatch> Make() {
  return com::MakeObject<T>();
}
constexpr Field kRootFields[] = {Member("OnInitialize"),
                                 Lazy("Donors", Make<Donors>),
                                 Lazy("Donations", Make<Donations>),
                                 Lazy("Reports", Make<Reports>),
                                 Lazy("Sievra", Make<Sievra>),
                                 Lazy("SmartListUpdate", Make<SmartListUpdate>),
                                 Lazy("Settings", Make<Settings>),
                                 Lazy("Mailings", Make<Mailings>),
                                 Lazy("HomePage", Make<HomePage>),
                                 Lazy("Widgets", Make<Widgets>),
                                 Lazy("RecurringProfiles", Make<RecurringProfiles>)};
}  // namespace

Benivo::Benivo() : Record(kRootFields) {}

void Benivo::OnInitialize(com::Variant& application, com::Variant& context) {
  benivo::modQuorvane::SetApplication(application.Deref().ToDispatch());
  // App.CreateObject calls it with the application alone; the module's context stays.
  if (!context.Deref().IsMissing()) benivo::modQuorvane::SetModuleContext(context.Deref().ToDispatch());
}

const com::DispatchTable& Benivo::Table() const {
  static const auto table = Slots(kRootFields, com::DispatchTable::Build<Benivo>("Benivo")
                                .Method("OnInitialize", &Benivo::OnInitialize)
                                .Done());
  return table;
}

com::ComPtr<Benivo> Module::Root() {
  if (!root_) root_ = com::MakeObject<Benivo>();
  return root_;
}

const com::DispatchTable& Module::Table() const { return host::PlainTable<Module>("Module"); }

com::HRESULT Module::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneUserModule, iid, out)
  return com::E_NOINTERFACE;
}

com::HRESULT Module::Load(std::string& hostname) {
  name_ = kModuleName;
  hostname = name_;
  return com::S_OK;
}

com::HRESULT Module::Initialize(com::IDispatch* application, com::IDispatch* context) {
  return host::Guarded([&] {
    com::Variant app(application), ctx(context);
    Root()->OnInitialize(app, ctx);
    com::Put(ctx, "UIKey", "");
    com::Put(ctx, "UIDebugMode", true);
    com::Put(ctx, "UIDebugFolder", "");
  });
}

com::HRESULT Module::Navigate(const std::string&, bool& saveTask) {
  saveTask = true;
  return com::S_OK;
}

com::HRESULT Module::Services(com::ComPtr<com::IDispatch>& services) {
  services = com::ComPtr<com::IDispatch>(Root().get());
  return com::S_OK;
}

com::HRESULT Module::Execute(const std::string& url, com::IDispatch*) {
  if (url != kEventPath) return com::S_OK;
  return host::Guarded([&] {
    const std::string key = com::ToLower(host::CurrentEventKey());
    auto root = Root();
    if (key == "application-signin") {
      static_cast<Widgets*>(root->Object("Widgets").get())->LoadDefaultWidgets();
      static_cast<Sievra*>(root->Object("Sievra").get())->LoadTypes();
    } else if (key == "application-signout") {
      static_cast<Sievra*>(root->Object("Sievra").get())->ClearTypes();
      static_cast<Widgets*>(root->Object("Widgets").get())->ClearWidgets();
    }
  });
}

}  // namespace bvsdk
