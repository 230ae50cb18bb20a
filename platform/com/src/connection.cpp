// Connection points: the sink list under a mutex, and delivery to a snapshot of it so that
// sinks may advise and unadvise while an event is being delivered.
#include "com/connection.h"

#include <algorithm>

namespace com {

// Binary search, so sinks must stay sorted by cookie: Advise appends ever larger cookies and
// erasing keeps the order. It takes no lock itself; the caller must hold the mutex.
bool ConnectionPoint::State::Live(std::uint32_t cookie) const {
  auto it = std::lower_bound(sinks.begin(), sinks.end(), cookie,
                             [](const Sink& s, std::uint32_t c) { return s.cookie < c; });
  return it != sinks.end() && it->cookie == cookie;
}

// The reference is moved out under the lock and returned, so the caller drops it after the mutex
// is free. Letting go of a sink can run its destructor, which may call back into this point.
ComPtr<IDispatch> ConnectionPoint::State::Take(std::uint32_t cookie) {
  std::lock_guard lock(mutex);
  auto it = std::lower_bound(sinks.begin(), sinks.end(), cookie,
                             [](const Sink& s, std::uint32_t c) { return s.cookie < c; });
  if (it == sinks.end() || it->cookie != cookie) return {};
  ComPtr<IDispatch> sink = std::move(it->sink);
  sinks.erase(it);
  return sink;
}

ConnectionPoint::ConnectionPoint() : state_(std::make_shared<State>()) {}

ConnectionPoint::~ConnectionPoint() { Clear(); }

HRESULT ConnectionPoint::Advise(IDispatch* sink, std::uint32_t& cookie) {
  cookie = 0;
  if (!sink) return E_POINTER;
  std::lock_guard lock(state_->mutex);
  // The counter reaches 0 by wrapping past its last value; from then on each Advise is refused, so
  // no cookie is handed out twice and the list stays sorted.
  if (state_->nextCookie == 0) return CONNECT_E_ADVISELIMIT;  // all cookies used
  cookie = state_->nextCookie++;
  state_->sinks.push_back(Sink{cookie, ComPtr<IDispatch>(sink)});
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie) {
  // The temporary that Take returns lets the sink go at the end of this statement. A cookie
  // already removed gives CONNECT_E_NOCONNECTION.
  return state_->Take(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
}

Connection ConnectionPoint::Connect(IDispatch* sink) {
  std::uint32_t cookie = 0;
  if (Failed(Advise(sink, cookie))) return {};
  return Connection(state_, cookie);
}

void ConnectionPoint::Clear() {
  // Declared outside the locked block so that the sinks are released after the mutex is unlocked.
  std::vector<Sink> released;
  {
    std::lock_guard lock(state_->mutex);
    released.swap(state_->sinks);
  }
}

std::size_t ConnectionPoint::SinkCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->sinks.size();
}

HRESULT ConnectionPoint::FireWith(DISPID id, std::span<Variant> args, ExcepInfo* excep) {
  return Deliver(id, {}, args, excep);
}

HRESULT ConnectionPoint::FireWith(std::string_view name, std::span<Variant> args, ExcepInfo* excep) {
  return Deliver(DISPID_UNKNOWN, name, args, excep);
}

HRESULT ConnectionPoint::Deliver(DISPID id, std::string_view name, std::span<Variant> args,
                                 ExcepInfo* excep) {
  // Keep the state alive too: a sink may end the point's owner during delivery.
  std::shared_ptr<State> state = state_;
  // The copies hold a reference to each sink, so one that is unadvised during delivery stays alive
  // until the loop is over.
  std::vector<Sink> snapshot;
  {
    std::lock_guard lock(state->mutex);
    snapshot = state->sinks;
  }
  HRESULT first = S_OK;
  ExcepInfo firstInfo;
  std::vector<Variant> copy;
  for (const Sink& s : snapshot) {
    {
      // Checked again just before each call: a sink that an earlier one unadvised is skipped. The
      // lock ends before Invoke, which may advise or unadvise.
      std::lock_guard lock(state->mutex);
      if (!state->Live(s.cookie)) continue;
    }
    DISPID member = id;
    // Each sink resolves the name to its own DISPID; one that doesn't know the name is passed over
    // without an error.
    if (!name.empty() && Failed(s.sink->GetIDsOfNames(name, member))) continue;
    // Refilled for each sink, so values one sink overwrites in its argument list don't reach the
    // next.
    copy.assign(args.begin(), args.end());
    ExcepInfo info;
    HRESULT hr = s.sink->Invoke(member, DISPATCH_METHOD, copy, nullptr, &info);
    // Only the first real failure is kept, and the sinks after it are still called. Not handling
    // the event doesn't count as a failure.
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME || Succeeded(hr) || Failed(first))
      continue;
    if (hr == DISP_E_EXCEPTION) {
      first = info.scode != S_OK ? info.scode : DISP_E_EXCEPTION;
      firstInfo = std::move(info);
      firstInfo.scode = first;
    } else {
      first = hr;
      firstInfo = ExcepInfo{hr, {}, {}};
    }
  }
  if (Failed(first)) {
    SetErrorInfo(ErrorInfo{first, firstInfo.source, firstInfo.description});
    if (excep) *excep = std::move(firstInfo);
  }
  return first;
}

void Connection::Disconnect() noexcept {
  // Zeroing the cookie first makes a second call do nothing. The weak state_ locks to null once
  // the point is gone, and then there is nothing to remove.
  std::uint32_t cookie = std::exchange(cookie_, 0);
  std::shared_ptr<ConnectionPoint::State> state = state_.lock();
  state_.reset();
  if (state && cookie != 0) state->Take(cookie);
}

bool Connection::Connected() const noexcept {
  std::shared_ptr<ConnectionPoint::State> state = state_.lock();
  if (!state || cookie_ == 0) return false;
  std::lock_guard lock(state->mutex);
  // Also false when the sink was removed through Unadvise or Clear, which leave cookie_ here
  // unchanged.
  return state->Live(cookie_);
}

}  // namespace com
