// The authorization preferences a connection hands the request processor before its session
// begins, and what the processor says it obeyed.
#pragma once

#include <cstdint>

#include "com/object.h"

namespace tandrel {

enum qbPrivateDataAccess : std::int32_t { pdpRequired = 1, pdpOptional = 2, pdpNotNeeded = 3 };
enum qbUnattendedMode : std::int32_t { umpRequired = 1, umpOptional = 2 };

class AuthPreferences : public com::Object {
 public:
  std::int32_t GetPersonalDataPref() const { return personalDataPref_; }
  void PutPersonalDataPref(std::int32_t vData) { personalDataPref_ = vData; }
  std::int32_t GetUnattendedModePref() const { return unattendedModePref_; }
  void PutUnattendedModePref(std::int32_t vData) { unattendedModePref_ = vData; }
  bool GetIsReadOnly() const { return isReadOnly_; }
  void PutIsReadOnly(bool vData) { isReadOnly_ = vData; }
  void PutAuthFlags(std::int32_t Flags) { authFlags_ = Flags; }
  std::int32_t GetAuthFlags() const { return authFlags_; }
  bool WasAuthPreferencesObeyed() const { return wasObeyed_; }
  void SetWasObeyed(bool value) { wasObeyed_ = value; }

  // Hands these preferences to the processor's own preferences object; `withFlags` also the flags.
  void PutInto(com::IDispatch* processorPreferences, bool withFlags) const;
  // Takes back what the processor kept after its session began.
  void ReadFrom(com::IDispatch* processorPreferences);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.AuthPreferences"; }

 private:
  std::int32_t personalDataPref_ = 0, unattendedModePref_ = 0, authFlags_ = 0;
  bool isReadOnly_ = false, wasObeyed_ = false;
};

}  // namespace tandrel
