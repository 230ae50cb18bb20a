/*
 * Keeps the authorization preferences locally and carries them to and from another automation
 * object by late-bound calls. `PutInto` sends the held values, and `ReadFrom` replaces them with
 * what that object reports, including whether the preferences were obeyed.
 */
#include "tandrel/AuthPreferences.h"

#include "com/dispatch.h"
#include "com/late.h"

namespace tandrel {

// `withFlags` false leaves out the `PutAuthFlags` call, for a target that should not receive it.
void AuthPreferences::PutInto(com::IDispatch* p, bool withFlags) const {
  if (withFlags) com::Call(p, "PutAuthFlags", authFlags_);
  com::Call(p, "PutPersonalDataPref", personalDataPref_);
  com::Call(p, "PutIsReadOnly", isReadOnly_);
  com::Call(p, "PutUnattendedModePref", unattendedModePref_);
}

// The auth flags are not read back, so `authFlags_` keeps its value. `WasAuthPreferencesObeyed` is
// fetched as a property, the others by method calls. Each member is assigned as its answer
// arrives, so a call that throws midway leaves the earlier ones updated.
void AuthPreferences::ReadFrom(com::IDispatch* p) {
  isReadOnly_ = com::Call(p, "GetIsReadOnly").ToBool();
  personalDataPref_ = com::Call(p, "GetPersonalDataPref").ToInt32();
  unattendedModePref_ = com::Call(p, "GetUnattendedModePref").ToInt32();
  wasObeyed_ = com::Get(p, "WasAuthPreferencesObeyed").ToBool();
}

const com::DispatchTable& AuthPreferences::Table() const {
  using A = AuthPreferences;
  static const auto table = com::DispatchTable::Build<A>("AuthPreferences")
                                .Method("GetPersonalDataPref", &A::GetPersonalDataPref)
                                .Method("PutPersonalDataPref", &A::PutPersonalDataPref)
                                .Method("GetUnattendedModePref", &A::GetUnattendedModePref)
                                .Method("PutUnattendedModePref", &A::PutUnattendedModePref)
                                .Method("GetIsReadOnly", &A::GetIsReadOnly)
                                .Method("PutIsReadOnly", &A::PutIsReadOnly)
                                .Method("PutAuthFlags", &A::PutAuthFlags)
                                .Method("GetAuthFlags", &A::GetAuthFlags)
                                .Get("WasAuthPreferencesObeyed", &A::WasAuthPreferencesObeyed)
                                .Done();
  return table;
}

}  // namespace tandrel
