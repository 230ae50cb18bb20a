// The facade's service objects (see ServiceObjects.h).
#include "services/ServiceObjects.h"

#include "services/SoundEx.h"
#include "utilities/Utils.h"

namespace benivo {

// Builds each service object when it is first asked for and keeps it in a member, so later callers
// share that one instance. The code tables also need OnInitialize, which runs once, right after
// they are made.
com::ComPtr<HistoryManage> ServiceObjects::History() {
  if (!history_) history_ = com::MakeObject<HistoryManage>();
  return history_;
}

com::ComPtr<Codes> ServiceObjects::GetCodes() {
  if (!codes_) {
    codes_ = com::MakeObject<Codes>();
    codes_->OnInitialize();
  }
  return codes_;
}

com::ComPtr<DefaultValueManage> ServiceObjects::DefaultValues() {
  if (!defaults_) defaults_ = com::MakeObject<DefaultValueManage>();
  return defaults_;
}

com::ComPtr<AttributeManage> ServiceObjects::Attributes() {
  if (!attributes_) attributes_ = com::MakeObject<AttributeManage>();
  return attributes_;
}

com::ComPtr<CustomFields> ServiceObjects::Fields() {
  if (!fields_) fields_ = com::MakeObject<CustomFields>();
  return fields_;
}

void ServiceObjects::Release() {
  ResetCodes();
  // Goes through the getter, not defaults_, so there is no null to handle: a manager nobody has
  // asked for yet is made here and stays held.
  DefaultValues()->ResetCache();
}

void InstallUtilityMakers() {
  Utils::SetListItemManageFactory([] { return com::ComPtr<com::IDispatch>(com::MakeObject<ListItemManage>()); });
  Utils::SetSoundexFactory([] { return com::ComPtr<com::IDispatch>(com::MakeObject<SoundEx>()); });
}

}  // namespace benivo
