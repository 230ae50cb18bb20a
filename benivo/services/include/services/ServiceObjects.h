// The services' shared objects as the core's services facade keeps them: each made on first
// use and kept for the life of the facade, so every module shares one history manager, one
// code-list reader (dropped by ResetCodes, so the next use reads the registry again), one
// default-value manager with its cache, one category manager and one custom-fields object.
#pragma once

#include "com/object.h"
#include "services/AttributeManage.h"
#include "services/Codes.h"
#include "services/CustomFields.h"
#include "services/DefaultValues.h"
#include "services/HistoryManage.h"

namespace benivo {

class ServiceObjects {
 public:
  com::ComPtr<HistoryManage> History();
  // Made and initialised (registry read) on first use; a failing read passes to the caller
  // with the new object already kept.
  com::ComPtr<Codes> GetCodes();
  com::ComPtr<DefaultValueManage> DefaultValues();
  com::ComPtr<AttributeManage> Attributes();
  com::ComPtr<CustomFields> Fields();
  void ResetCodes() { codes_ = nullptr; }
  // At sign-out: the code lists are dropped and the default-value cache emptied.
  void Release();

 private:
  com::ComPtr<DefaultValueManage> defaults_;
  com::ComPtr<Codes> codes_;
  com::ComPtr<HistoryManage> history_;
  com::ComPtr<AttributeManage> attributes_;
  com::ComPtr<CustomFields> fields_;
};

// Hands the list-item manager and the sound-alike key to the utilities object
// (App.Provider.Utils.ListItemManage and .Soundex).
void InstallUtilityMakers();

}  // namespace benivo
