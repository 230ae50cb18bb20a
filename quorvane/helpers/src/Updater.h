// QUORVANE_1_12.Updater: the client of the update service. It tells whether the service can
// be reached, fetches the update manifest (an XML document <manifest> that lists at most one
// <update version="…"/>; none listed, or an empty answer, means no update), and exchanges the
// application's message queues. The service's address comes from the machine's settings;
// without one every member says so plainly. Transfers follow App.Proxy and end early when
// the calling worker is told to stop.
#pragma once

#include <string>

#include "com/dispatch.h"

namespace helpers {

class Updater : public com::Object {
 public:
  static constexpr std::string_view kNotConfigured = "No update service is configured.";
  static constexpr std::string_view kMalformed = "The update manifest is malformed.";

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.Updater"; }

  // Whether the machine's settings name an update service (no transfer is made).
  bool Configured() const;
  void IsOnline(com::IDispatch* app, bool& online);
  void CheckForUpdates(com::IDispatch* app, std::string& manifest, bool& available);
  void DownloadUpdateManifest(com::IDispatch* app, const std::string& manifest, std::string& result);
  void SendReceiveMessages(com::IDispatch* app);
};

}  // namespace helpers
