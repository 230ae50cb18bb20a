// Connection points: how an object raises events to the sinks that asked for them.
// An event source holds one ConnectionPoint per outgoing interface; sinks are plain IDispatch
// objects whose members are named after the events.
//
//   uint32_t cookie;
//   point.Advise(sink, cookie);
//   point.Fire("Changed", donorId);     // each sink's Changed(donorId), in Advise order
//   point.Unadvise(cookie);
//
// The point holds a strong reference to each sink until Unadvise (or Clear, or the point's
// end); a sink that references its source back forms a cycle that Unadvise breaks. For a sink
// whose owner may outlive or predecease the source, Connect gives a Connection that unadvises
// when it ends and does nothing when the point has already gone.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "com/object.h"
#include "com/variant.h"

namespace com {

class Connection;

class ConnectionPoint {
 public:
  ConnectionPoint();
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  // Adds `sink` (a new reference) and gives its cookie (never 0). E_POINTER for null.
  HRESULT Advise(IDispatch* sink, std::uint32_t& cookie);
  // Drops the sink of `cookie`; CONNECT_E_NOCONNECTION when there is none.
  HRESULT Unadvise(std::uint32_t cookie);
  // Advise with an owner-side handle; null when `sink` is null.
  Connection Connect(IDispatch* sink);
  // Drops every sink.
  void Clear();
  std::size_t SinkCount() const;

  // Calls event `id` (or the member `name`, looked up on each sink) on every sink advised
  // when the call starts, in Advise order, except those unadvised before their turn. A sink
  // without the member is skipped. Each sink gets its own copy of the arguments, so by-value
  // arguments reach every sink unchanged and by-reference ones (a Cancel flag) are shared.
  //
  // A sink that fails does not stop delivery to the rest. The answer is S_OK, or the first
  // failure: the HRESULT of the sink's error (its exception info's code for
  // DISP_E_EXCEPTION), whose source and description are left as the thread's error
  // information and, when `excep` is given, copied there.
  HRESULT FireWith(DISPID id, std::span<Variant> args, ExcepInfo* excep = nullptr);
  HRESULT FireWith(std::string_view name, std::span<Variant> args, ExcepInfo* excep = nullptr);

  template <class... A>
  HRESULT Fire(DISPID id, A&&... args) {
    Variant argv[sizeof...(A) + 1] = {Variant(std::forward<A>(args))...};
    return FireWith(id, std::span<Variant>(argv, sizeof...(A)));
  }
  template <class... A>
  HRESULT Fire(std::string_view name, A&&... args) {
    Variant argv[sizeof...(A) + 1] = {Variant(std::forward<A>(args))...};
    return FireWith(name, std::span<Variant>(argv, sizeof...(A)));
  }

 private:
  friend class Connection;
  struct Sink {
    std::uint32_t cookie;
    ComPtr<IDispatch> sink;
  };
  struct State {
    mutable std::mutex mutex;
    std::vector<Sink> sinks;  // in Advise order, so sorted by cookie
    std::uint32_t nextCookie = 1;
    bool Live(std::uint32_t cookie) const;  // caller holds mutex
    // Removes the sink of `cookie` under the mutex and hands it over (null when none), for
    // the caller to release outside the lock: a sink's end may call back into the point.
    ComPtr<IDispatch> Take(std::uint32_t cookie);
  };

  HRESULT Deliver(DISPID id, std::string_view name, std::span<Variant> args, ExcepInfo* excep);

  std::shared_ptr<State> state_;
};

// One advised sink, owned by the sink's side: unadvises when it ends or on Disconnect. It
// holds the point weakly, so it is safe to end after the point.
class Connection {
 public:
  Connection() = default;
  Connection(Connection&& o) noexcept : state_(std::move(o.state_)), cookie_(std::exchange(o.cookie_, 0)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      state_ = std::move(o.state_);
      cookie_ = std::exchange(o.cookie_, 0);
    }
    return *this;
  }
  ~Connection() { Disconnect(); }

  void Disconnect() noexcept;
  bool Connected() const noexcept;
  std::uint32_t cookie() const noexcept { return cookie_; }

 private:
  friend class ConnectionPoint;
  Connection(std::weak_ptr<ConnectionPoint::State> s, std::uint32_t cookie)
      : state_(std::move(s)), cookie_(cookie) {}
  std::weak_ptr<ConnectionPoint::State> state_;
  std::uint32_t cookie_ = 0;
};

}  // namespace com
