// The marshalling proxies (dispatch and enumerator), the blocking RunOnUi they rest on, and
// ThreadQueueDispatcher. See marshal.h for what crosses the thread boundary and how.
#include "com/marshal.h"

#include <exception>
#include <vector>

#include "com/dispatch.h"
#include "com/safearray.h"

namespace com {
namespace {

// Answered only by our proxies; the pointer given is the proxy's ProxyCore, with no
// reference added (the caller already holds the proxy).
constexpr IID IID_UiProxy = MakeGuid("6B3F2D0E-8C41-4F7A-9E55-2A1D7C0B9E31");

struct ProxyCore {
  UiDispatcher* ui;
  IUnknown* object;  // the proxied object (the proxy holds the reference)
};

ProxyCore* CoreOf(IUnknown* p) {
  void* out = nullptr;
  if (p && Succeeded(p->QueryInterface(IID_UiProxy, &out))) return static_cast<ProxyCore*>(out);
  return nullptr;
}

// Lets go of a UI object on the UI thread. When the dispatcher no longer takes tasks the
// reference is leaked rather than released on the wrong thread.
void ReleaseOnUi(UiDispatcher& ui, IUnknown* p) {
  if (!p) return;
  if (ui.OnUiThread()) {
    p->Release();
    return;
  }
  try {
    ui.Post([p] { p->Release(); });
  } catch (...) {
  }
}

ComPtr<IEnumVARIANT> MakeEnumProxy(IEnumVARIANT* target, UiDispatcher& ui);
void WrapForWorker(Variant& v, UiDispatcher& ui);
void UnwrapForUi(Variant& v, UiDispatcher& ui);

class DispatchProxy final : public Object {
 public:
  DispatchProxy(IDispatch* target, UiDispatcher& ui) : target_(target), core_{&ui, target} {}
  ~DispatchProxy() override { ReleaseOnUi(*core_.ui, target_.detach()); }

  HRESULT GetIDsOfNames(std::string_view name, DISPID& id) override {
    UiDispatcher& ui = *core_.ui;
    if (ui.OnUiThread()) return target_->GetIDsOfNames(name, id);
    HRESULT hr = E_UNEXPECTED;
    try {
      RunOnUi(ui, [&] { hr = target_->GetIDsOfNames(name, id); });
    } catch (const ComError& e) {
      return e.hr();
    }
    return hr;
  }

  HRESULT Invoke(DISPID id, WORD flags, std::span<Variant> args, Variant* result,
                 ExcepInfo* excep) override {
    UiDispatcher& ui = *core_.ui;
    if (ui.OnUiThread()) return target_->Invoke(id, flags, args, result, excep);
    try {
      return InvokeMarshalled(id, flags, args, result, excep);
    } catch (const ComError& e) {
      if (e.hr() == RPC_E_DISCONNECTED) return e.hr();
      return HandleInvokeException(this, excep);
    } catch (...) {
      return HandleInvokeException(this, excep);
    }
  }

 protected:
  HRESULT QueryExtra(const IID& which, void** out) override {
    if (which == IID_UiProxy) {
      *out = &core_;
      return S_OK;
    }
    if (which != IID_IEnumVARIANT) return E_NOINTERFACE;
    // A collection object that is its own enumerator: hand out a proxy for that interface.
    ComPtr<IEnumVARIANT> proxy;
    try {
      RunOnUi(*core_.ui, [&] {
        if (auto e = target_.As<IEnumVARIANT>()) proxy = MakeEnumProxy(e.get(), *core_.ui);
      });
    } catch (const ComError& e) {
      return e.hr();
    }
    if (!proxy) return E_NOINTERFACE;
    *out = proxy.detach();
    return S_OK;
  }

 private:
  HRESULT InvokeMarshalled(DISPID id, WORD flags, std::span<Variant> args, Variant* result,
                           ExcepInfo* excep) {
    UiDispatcher& ui = *core_.ui;
    // Deep copies made here, on the caller's thread; by-reference ones are written back.
    std::vector<Variant> values(args.begin(), args.end());
    std::vector<bool> byRef(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
      byRef[i] = args[i].IsByRef();
      if (byRef[i]) values[i] = args[i].Deref();
    }
    Variant value;
    ExcepInfo info;
    std::optional<ErrorInfo> error;
    HRESULT hr = E_UNEXPECTED;

    RunOnUi(ui, [&] {
      std::vector<Variant> passed(values.size());
      for (std::size_t i = 0; i < values.size(); ++i) {
        UnwrapForUi(values[i], ui);
        passed[i] = byRef[i] ? Variant::ByRef(values[i]) : std::move(values[i]);
      }
      ClearErrorInfo();
      hr = target_->Invoke(id, flags, passed, result ? &value : nullptr, &info);
      // What the call left is the caller's to read, and only when it failed.
      error = TakeErrorInfo();
      if (Succeeded(hr)) error.reset();
      // Objects leave the UI thread only as proxies; what the callee was given by value
      // (`passed`) is released here, on the UI thread.
      for (std::size_t i = 0; i < values.size(); ++i)
        if (byRef[i]) WrapForWorker(values[i], ui);
      WrapForWorker(value, ui);
    });

    for (std::size_t i = 0; i < args.size(); ++i)
      if (byRef[i]) args[i].Deref() = std::move(values[i]);
    if (result) *result = std::move(value);
    if (excep && hr == DISP_E_EXCEPTION) *excep = std::move(info);
    if (error) SetErrorInfo(std::move(*error));
    return hr;
  }

  ComPtr<IDispatch> target_;
  ProxyCore core_;
};

class EnumProxy final : public Object, public IEnumVARIANT {
 public:
  EnumProxy(IEnumVARIANT* target, UiDispatcher& ui) : target_(target), core_{&ui, target} {}
  ~EnumProxy() override { ReleaseOnUi(*core_.ui, target_.detach()); }

  HRESULT QueryInterface(const IID& which, void** out) override { return Object::QueryInterface(which, out); }
  std::uint32_t AddRef() override { return Object::AddRef(); }
  std::uint32_t Release() override { return Object::Release(); }

  HRESULT Next(std::uint32_t count, Variant* out, std::uint32_t* fetched) override {
    UiDispatcher& ui = *core_.ui;
    if (ui.OnUiThread()) return target_->Next(count, out, fetched);
    if (fetched) *fetched = 0;
    if (count == 0) return S_OK;
    if (!out) return E_POINTER;
    HRESULT hr = E_UNEXPECTED;
    std::uint32_t got = 0;
    try {
      std::vector<Variant> items(count);
      RunOnUi(ui, [&] {
        hr = target_->Next(count, items.data(), &got);
        for (std::uint32_t i = 0; i < got; ++i) WrapForWorker(items[i], ui);
      });
      for (std::uint32_t i = 0; i < got; ++i) out[i] = std::move(items[i]);
    } catch (const ComError& e) {
      return e.hr();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (fetched) *fetched = got;
    return hr;
  }

  HRESULT Skip(std::uint32_t count) override {
    return OnUi([&] { return target_->Skip(count); });
  }
  HRESULT Reset() override {
    return OnUi([&] { return target_->Reset(); });
  }
  HRESULT Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return OnUi([&] {
      ComPtr<IEnumVARIANT> clone;
      HRESULT hr = target_->Clone(clone.put());
      if (Succeeded(hr) && clone) *out = MakeEnumProxy(clone.get(), *core_.ui).detach();
      return hr;
    });
  }

 protected:
  HRESULT QueryExtra(const IID& which, void** out) override {
    if (which == IID_UiProxy) {
      *out = &core_;
      return S_OK;
    }
    if (which != IID_IEnumVARIANT) return E_NOINTERFACE;
    *out = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }

 private:
  template <class F>
  HRESULT OnUi(F&& f) {
    HRESULT hr = E_UNEXPECTED;
    try {
      RunOnUi(*core_.ui, [&] { hr = f(); });
    } catch (const ComError& e) {
      return e.hr();
    }
    return hr;
  }

  ComPtr<IEnumVARIANT> target_;
  ProxyCore core_;
};

ComPtr<IEnumVARIANT> MakeEnumProxy(IEnumVARIANT* target, UiDispatcher& ui) {
  return ComPtr<IEnumVARIANT>(static_cast<IEnumVARIANT*>(new EnumProxy(target, ui)));
}

// On the UI thread: UI objects in `v` (results, by-reference values, array elements) become
// proxies. An object that is neither IDispatch nor an enumerator cannot be marshalled and
// stays as it is.
void WrapForWorker(Variant& v, UiDispatcher& ui) {
  if (v.IsArray()) {
    if (SafeArray* a = v.RawArray(); a && a->elementType() != VT_UI1)
      for (Variant& item : a->items()) WrapForWorker(item, ui);
    return;
  }
  if (!v.IsObject() || v.IsNothing()) return;
  IUnknown* unk = v.RawUnknown();
  if (ProxyCore* core = CoreOf(unk); core && core->ui == &ui) return;
  if (v.vt() == VT_DISPATCH) {
    v = Variant(MarshalToUi(static_cast<IDispatch*>(unk), ui));
    return;
  }
  if (IDispatch* d = v.RawDispatch()) {
    v = Variant::FromUnknown(MarshalToUi(d, ui).get());
  } else if (auto e = ComPtr<IUnknown>(unk).As<IEnumVARIANT>()) {
    v = Variant::FromUnknown(MakeEnumProxy(e.get(), ui).get());
  }
}

// On the UI thread: our proxies in `v` become the objects they stand for.
void UnwrapForUi(Variant& v, UiDispatcher& ui) {
  if (v.IsArray()) {
    if (SafeArray* a = v.RawArray(); a && a->elementType() != VT_UI1)
      for (Variant& item : a->items()) UnwrapForUi(item, ui);
    return;
  }
  if (!v.IsObject() || v.IsNothing()) return;
  ProxyCore* core = CoreOf(v.RawUnknown());
  if (!core || core->ui != &ui) return;
  if (v.vt() == VT_DISPATCH) {
    v = Variant(ComPtr<IUnknown>(core->object).As<IDispatch>());
  } else {
    v = Variant::FromUnknown(core->object);
  }
}

}  // namespace

ComPtr<IDispatch> MarshalToUi(IDispatch* target, UiDispatcher& ui) {
  if (!target) return {};
  if (ProxyCore* core = CoreOf(target); core && core->ui == &ui) return ComPtr<IDispatch>(target);
  return ComPtr<IDispatch>(MakeObject<DispatchProxy>(target, ui));
}

void RunOnUi(UiDispatcher& ui, const std::function<void()>& fn) {
  if (ui.OnUiThread()) {
    fn();
    return;
  }
  struct Waiter {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr error;
  } w;
  try {
    ui.Post([&w, &fn] {
      try {
        fn();
      } catch (...) {
        w.error = std::current_exception();
      }
      std::lock_guard lock(w.mutex);
      w.finished = true;
      w.done.notify_one();  // under the lock: `w` ends as soon as the caller sees `finished`
    });
  } catch (...) {
    throw ComError(RPC_E_DISCONNECTED);
  }
  std::unique_lock lock(w.mutex);
  w.done.wait(lock, [&] { return w.finished; });
  if (w.error) std::rethrow_exception(w.error);
}

// ---- ThreadQueueDispatcher ----

ThreadQueueDispatcher::ThreadQueueDispatcher() : thread_([this] { Run(); }) { id_ = thread_.get_id(); }

ThreadQueueDispatcher::~ThreadQueueDispatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ThreadQueueDispatcher::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (finished_) throw ComError(RPC_E_DISCONNECTED);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void ThreadQueueDispatcher::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) {
        finished_ = true;
        return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace com
