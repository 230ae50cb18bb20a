// The provider's event notice.
#include "model/ProviderEvents.h"

#include "base/TraceLogger.h"
#include "model/Preferences.h"
#include "state/ErrorReport.h"
#include "state/HostState.h"

namespace quorvane {

com::HRESULT NotifyProviderEvent(std::int32_t providerEvent) {
  if (providerEvent == eventIdentityChanged && Host().defaultSettingProvider) {
    // The load's own failure stands in the report first, this one after it with the same code.
    if (com::HRESULT hr = LoadDefaultSettingProvider(true); com::Failed(hr))
      return ReportError("Failed to configure default setting provider", hr);
  }
  if (providerEvent == eventOnlineStatusChanged && Host().calls.updateOnlineStatus) Host().calls.updateOnlineStatus();
  if (!Host().provider) return com::E_UNEXPECTED;
  com::HRESULT hr = Host().provider->NotifyEvent(providerEvent);
  if (com::Failed(hr)) return ReportError("Provider failed to handle event", hr);
  TraceWrite(TRACE_PROVIDER, "Call to NotifyEvent succeeded");
  return hr;
}

}  // namespace quorvane
