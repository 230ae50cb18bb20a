// App.Updates and App.Online: whether the update service can be reached and whether an
// update is available. The updates object owns the online worker, the host's only thread
// besides the UI thread: it tests the connection every period (the computer's connected
// state from the network layer, then the helper library's updater), runs the first update
// check on its first connected pass and later ones on request, and tells the shell window
// through posted messages. The worker reaches the application object only through a
// marshalling proxy whose calls fail fast once a stop was asked, so neither a blocking check
// nor the shutdown ever waits without a limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "net/connected.h"

namespace quorvane {

// Creates a new updater ("QUORVANE_1_12.Updater") and calls `member` as a method with
// `args`; the creation's, the name lookup's or the call's failure code (the error
// information of a failed call stays on the thread). `called`, when given, tells whether the
// member was reached at all.
com::HRESULT CallUpdater(std::string_view member, std::span<com::Variant> args, bool* called = nullptr);
// The stored connection state of the global updates object; E_UNEXPECTED without one.
com::HRESULT HostIsConnected(bool& connected);

class Updates : public com::Object {
 public:
  struct Options {
    std::function<net::ConnectedState()> connectedState = [] { return net::GetConnectedState(); };
    std::chrono::milliseconds period{5000};       // between the worker's passes
    std::chrono::milliseconds stopLimit{3000};     // longest wait for the worker at a stop
    bool startWorker = true;
  };

  Updates();
  explicit Updates(Options options);
  ~Updates() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Updates"; }

  com::WithStatus<bool> Check(const com::Variant& block);
  com::Status CancelCheck();
  com::WithStatus<std::string> DownloadManifest();
  com::WithStatus<bool> IsConnected(const com::Variant& block);

  // Asks the worker to stop, makes its calls into the UI fail, and waits for it at most
  // `stopLimit` while running what it already queued for the UI thread. True when it ended.
  bool Stop();
  bool WorkerRunning() const;
  std::int32_t ChecksDone() const;

  struct Worker;

 private:
  Options options_;
  std::shared_ptr<Worker> worker_;
};

// The automatic update step, once per process: the update module's AutoCheck.
com::HRESULT RunUpdateAutoCheck();

}  // namespace quorvane
