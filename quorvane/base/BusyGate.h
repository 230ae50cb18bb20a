// Keeping re-entrant work on the one UI thread apart: the busy gate that marks one long
// operation at a time and decides whether a navigation may start, and the event the UI thread
// waits on while it keeps dispatching messages (set by the online worker).
#pragma once

#include <cstdint>
#include <memory>

namespace win {
class Event;
}

namespace quorvane {

class BusyGate {
 public:
  // Waits, dispatching messages, while another operation holds the gate; never fails.
  void Enter(bool allowNavigation);
  // False at once, without dispatching, while the gate is held.
  bool TryEnter(bool allowNavigation);
  void Leave();
  // False when refused; a navigation inside an operation that allows one joins it.
  bool BeginNavigation();
  void EndNavigation();

  bool Held() const { return held_; }
  bool NavigationAllowed() const { return navigationAllowed_; }

 private:
  bool held_ = false;
  bool navigationAllowed_ = false;  // nothing navigates before the shell window is made
  bool ownedByNavigation_ = true;
};

class WaitEvent {
 public:
  WaitEvent();
  ~WaitEvent();
  void Create();
  void Close();
  void Set();
  void Reset();
  // True when the event was signalled within `milliseconds`; each batch of messages that
  // arrives is dispatched and starts the full wait again. False on time-out, without an
  // event, or when the quit message arrives (it is posted again for the outer loop).
  bool WaitPumping(std::uint32_t milliseconds);

 private:
  std::unique_ptr<win::Event> event_;
};

// Removes and dispatches every queued message, without pre-translation; false when the quit
// message came (posted again so the loop that owns it sees it).
bool DispatchQueuedPlain();

}  // namespace quorvane
