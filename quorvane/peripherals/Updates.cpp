// The updates object, its online worker and the dispatcher through which the worker reaches
// the UI thread.
#include "peripherals/Updates.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/BusyGate.h"
#include "state/HostState.h"
#include "model/Module.h"
#include "model/ModuleRegistry.h"
#include "shell/ShellFrame.h"
#include "com/error.h"
#include "com/late.h"
#include "com/marshal.h"
#include "com/registry.h"
#include "com/strings.h"
#include "net/transfer.h"
#include "win/queue.h"
#include "win/uidispatcher.h"
#include "win/window.h"

namespace quorvane {
namespace {

// The UI thread's queue for the worker, over the window layer's dispatcher. A stop refuses
// new tasks (the worker's marshalled calls then fail with RPC_E_DISCONNECTED at once) and runs
// what is already queued while it waits for the worker. The window goes on the UI thread;
// this wrapper may outlive it in a worker that ended late.
class FailFastDispatcher final : public com::UiDispatcher {
 public:
  FailFastDispatcher() : inner_(std::make_unique<win::WindowDispatcher>()), ui_(std::this_thread::get_id()) {}

  bool OnUiThread() const override { return std::this_thread::get_id() == ui_; }
  void Post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (!inner_) throw com::ComError(com::RPC_E_DISCONNECTED);
    inner_->Post(std::move(task));
  }
  void Refuse() {
    std::lock_guard lock(mutex_);
    if (inner_) inner_->Refuse();
  }
  // On the UI thread.
  void Drain() {
    if (inner_) inner_->RunQueued();
  }
  // On the UI thread, once the worker ended or was let go.
  void Close() {
    std::unique_ptr<win::WindowDispatcher> inner;
    {
      std::lock_guard lock(mutex_);
      inner = std::move(inner_);
    }
    inner.reset();  // runs what is still queued
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<win::WindowDispatcher> inner_;
  std::thread::id ui_;
};

// Posts `message` to the shell window when it is a window at that moment (looked at on the
// UI thread, which owns the handle); nothing once the dispatcher refuses tasks.
void PostToShell(com::UiDispatcher& ui, win::UINT message) {
  try {
    ui.Post([message] {
      if (win::IsWindow(Host().shellWindow)) win::PostMessage(Host().shellWindow, message, 0, 0);
    });
  } catch (const com::ComError&) {
  }
}


}  // namespace

com::HRESULT CallUpdater(std::string_view member, std::span<com::Variant> args, bool* called) {
  if (called) *called = false;
  com::ComPtr<com::IUnknown> unknown;
  com::HRESULT hr = com::ClassRegistry::Instance().CreateInstance("QUORVANE_1_12.Updater", unknown);
  if (com::Failed(hr)) return hr;
  auto updater = unknown.As<com::IDispatch>();
  if (!updater) return com::E_NOINTERFACE;
  com::DISPID id = 0;
  if (com::Failed(hr = updater->GetIDsOfNames(member, id))) return hr;
  if (called) *called = true;
  com::ExcepInfo excep;
  try {
    hr = updater->Invoke(id, com::DISPATCH_METHOD, args, nullptr, &excep);
  } catch (const com::ComError& e) {
    return e.hr();
  }
  if (hr == com::DISP_E_EXCEPTION) com::SetErrorInfo({excep.scode ? excep.scode : hr, excep.source, excep.description});
  return hr;
}

struct Updates::Worker {
  explicit Worker(Options o) : options(std::move(o)) {}

  Options options;
  std::mutex lock;
  std::condition_variable wake;  // the worker's wait between passes
  win::Event wakeEvent{false, false};
  std::int32_t connected = 0, updateResult = 0, checksDone = 0;
  bool checkRequested = false, stopRequested = false;
  std::string manifest;
  std::atomic<bool> cancel{false}, finished{false};
  FailFastDispatcher dispatcher;
  std::thread thread;

  // The connection test of the calling thread, with the application object it may use.
  bool TestConnection(const com::ComPtr<com::IDispatch>& app) {
    net::ConnectedState state = options.connectedState();
    if (!state.connected && state.flags != (net::kConnectionConfigured | net::kRasInstalled)) return false;
    com::Variant online(false);
    com::Variant args[2] = {com::Variant(app), com::Variant::ByRef(online)};
    com::HRESULT hr = CallUpdater("IsOnline", args);
    if (com::Failed(hr)) return false;
    return online.IsBool() && online.RawBool();
  }

  // Stores the state; a change posts WM_USER+2 to the shell window.
  void StoreState(bool online) {
    bool changed;
    {
      std::lock_guard guard(lock);
      changed = connected != (online ? 1 : 0);
      connected = online ? 1 : 0;
    }
    if (changed) PostToShell(dispatcher, ShellFrame::kOnlineStatus);
  }

  // The manifest's length in UTF-16 units, 0 for none or a failed check.
  std::int32_t RunCheck(const com::ComPtr<com::IDispatch>& app) {
    com::Variant text(std::string{}), available(false);
    com::Variant args[3] = {com::Variant(app), com::Variant::ByRef(text), com::Variant::ByRef(available)};
    com::HRESULT hr = CallUpdater("CheckForUpdates", args);
    if (com::Failed(hr)) return 0;
    std::string found = text.IsString() ? text.RawString() : std::string();
    std::lock_guard guard(lock);
    manifest = found;
    return static_cast<std::int32_t>(com::Utf16Length(found));
  }

  static void Run(std::shared_ptr<Worker> w, com::ComPtr<com::IDispatch> app) {
    // A transfer the updater runs for us ends when we are told to stop.
    net::ThreadCancelScope cancelScope(&w->cancel);
    for (;;) {
      bool requested;
      std::int32_t done;
      {
        std::lock_guard guard(w->lock);
        if (w->stopRequested) break;
        requested = w->checkRequested;
        done = w->checksDone;
      }
      const bool online = w->TestConnection(app);
      w->StoreState(online);
      if (!online) {
        w->wakeEvent.Set();
      } else if (requested || done == 0) {
        const std::int32_t result = w->RunCheck(app);
        {
          std::lock_guard guard(w->lock);
          w->checkRequested = false;
          w->updateResult = result;
          w->checksDone = done + 1;
        }
        w->wakeEvent.Set();
        if (!requested && done == 0) PostToShell(w->dispatcher, ShellFrame::kUpdateCheckDone);
      }
      // A requested check waits for the next pass; only a stop cuts the wait short.
      std::unique_lock guard(w->lock);
      w->wake.wait_for(guard, w->options.period, [&] { return w->stopRequested; });
      if (w->stopRequested) break;
    }
    app.reset();  // released on the UI thread, or left when it no longer takes tasks
    w->finished = true;
  }
};

Updates::Updates() : Updates(Options{}) {}

Updates::Updates(Options options) : options_(options), worker_(std::make_shared<Worker>(std::move(options))) {
  if (!options_.startWorker) return;
  com::ComPtr<com::IDispatch> app = com::MarshalToUi(Host().application.get(), worker_->dispatcher);
  try {
    worker_->thread = std::thread(&Worker::Run, worker_, std::move(app));
  } catch (const std::system_error&) {
    // Without a worker the object keeps answering the stored state.
  }
}

Updates::~Updates() { Stop(); }

const com::DispatchTable& Updates::Table() const {
  static const auto table = com::DispatchTable::Build<Updates>("QuorvaneUpdates")
      .Method("Check", &Updates::Check, 1)
      .Method("CancelCheck", &Updates::CancelCheck, 2)
      .Method("DownloadManifest", &Updates::DownloadManifest, 3)
      .Method("IsConnected", &Updates::IsConnected, 4)
      .Done();
  return table;
}

bool Updates::WorkerRunning() const { return worker_->thread.joinable() && !worker_->finished; }

std::int32_t Updates::ChecksDone() const {
  std::lock_guard guard(worker_->lock);
  return worker_->checksDone;
}

com::WithStatus<bool> Updates::Check(const com::Variant& block) {
  bool blocking = true;
  if (!block.IsMissing()) {
    try {
      blocking = block.Deref().ToBool();
    } catch (const com::ComError& e) {
      return {e.hr(), false};
    }
  }
  Worker& w = *worker_;
  if (blocking) {
    {
      std::lock_guard guard(w.lock);
      w.manifest.clear();
      w.wakeEvent.Reset();
      w.checkRequested = true;
    }
    // The UI keeps dispatching while it waits, for as long as the worker's next pass (or a
    // CancelCheck from a page, or the stop) takes to wake it.
    win::Event* events[] = {&w.wakeEvent};
    for (;;) {
      win::DWORD r = win::MsgWaitForMultipleObjects(events, false, win::INFINITE);
      if (r == win::WAIT_OBJECT_0) break;
      if (r == win::WAIT_OBJECT_0 + 1 && !DispatchQueuedPlain()) break;  // the quit message: leave at once
    }
  }
  std::lock_guard guard(w.lock);
  return {com::S_OK, w.updateResult != 0};
}

com::Status Updates::CancelCheck() {
  worker_->wakeEvent.Set();
  return com::S_OK;
}

com::WithStatus<bool> Updates::IsConnected(const com::Variant& block) {
  bool blocking = false;
  if (!block.IsMissing() && !block.Deref().IsEmpty()) {
    try {
      blocking = block.Deref().ToBool();
    } catch (const com::ComError& e) {
      return {e.hr(), false};
    }
  }
  Worker& w = *worker_;
  if (blocking) w.StoreState(w.TestConnection(Host().application));
  std::lock_guard guard(w.lock);
  return {com::S_OK, w.connected == 1};
}

com::WithStatus<std::string> Updates::DownloadManifest() {
  std::string stored;
  {
    std::lock_guard guard(worker_->lock);
    stored = worker_->manifest;
  }
  com::Variant out(std::string{});
  com::Variant args[3] = {com::Variant(Host().application), com::Variant(stored), com::Variant::ByRef(out)};
  bool called = false;
  com::HRESULT hr = CallUpdater("DownloadUpdateManifest", args, &called);
  // No updater, or one without the member: nothing to hand back, and no failure.
  if (com::Failed(hr) && !called) return {com::S_OK, {}};
  if (hr == com::DISP_E_EXCEPTION) {
    if (auto info = com::TakeErrorInfo())
      throw com::ComError(info->hr, info->source, info->description);
  }
  if (com::Failed(hr)) return {hr, {}};
  return {com::S_OK, out.IsString() ? out.RawString() : out.IsEmpty() ? std::string() : out.ToString()};
}

bool Updates::Stop() {
  Worker& w = *worker_;
  {
    std::lock_guard guard(w.lock);
    w.stopRequested = true;
  }
  w.cancel = true;
  w.wakeEvent.Set();
  w.wake.notify_all();
  w.dispatcher.Refuse();
  bool ended = true;
  if (w.thread.joinable()) {
    if (w.dispatcher.OnUiThread()) {
      const auto deadline = std::chrono::steady_clock::now() + options_.stopLimit;
      while (!w.finished && std::chrono::steady_clock::now() < deadline) {
        w.dispatcher.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    ended = w.finished;
    // A worker still inside a call keeps the state it shares with us and ends on its own.
    if (ended) w.thread.join();
    else w.thread.detach();
  }
  if (w.dispatcher.OnUiThread()) w.dispatcher.Close();
  return ended;
}

com::HRESULT HostIsConnected(bool& connected) {
  auto* updates = dynamic_cast<Updates*>(Host().updates.get());
  if (!updates) return com::E_UNEXPECTED;
  auto state = updates->IsConnected(com::Variant());
  connected = state.value;
  return state.hr;
}

com::HRESULT RunUpdateAutoCheck() {
  static bool ran = false;
  if (ran) return com::S_OK;
  ran = true;
  HostState& host = Host();
  if (!host.modules) return com::S_OK;
  auto loaded = host.modules->IsModuleLoaded("updates");
  if (com::Failed(loaded.hr) || !loaded.value.IsBool() || !loaded.value.RawBool()) return com::S_OK;
  com::ComPtr<Module> module;
  if (com::HRESULT hr = host.modules->Item("updates", module); com::Failed(hr)) return hr;
  com::ComPtr<com::IDispatch> services = module->ServicesMember();
  if (!services) return com::E_UNEXPECTED;
  try {
    com::Call(services, "AutoCheck");
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

}  // namespace quorvane
