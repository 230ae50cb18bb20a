// The busy gate's rules and the pumping wait.
#include "base/BusyGate.h"

#include "win/queue.h"

namespace quorvane {

bool DispatchQueuedPlain() {
  win::MSG msg;
  // The null window takes in messages for every window of this thread.
  while (win::PeekMessage(msg, win::NullWindow, 0, 0, win::PM_REMOVE)) {
    if (msg.message == win::WM_QUIT) {
      win::PostQuitMessage(static_cast<int>(static_cast<std::int64_t>(msg.wParam)));
      return false;
    }
    win::DispatchMessage(msg);
  }
  return true;
}

void BusyGate::Enter(bool allowNavigation) {
  // The holder shares this thread, so the gate can open only through a handler dispatched inside
  // this loop.
  while (held_) {
    win::Sleep(100);
    DispatchQueuedPlain();
  }
  held_ = true;
  navigationAllowed_ = allowNavigation;
}

bool BusyGate::TryEnter(bool allowNavigation) {
  if (held_) return false;
  // held_ is false here, so Enter returns without waiting.
  Enter(allowNavigation);
  return true;
}

void BusyGate::Leave() {
  held_ = false;
  navigationAllowed_ = true;
}

bool BusyGate::BeginNavigation() {
  if (!navigationAllowed_) return false;
  if (held_) {
    // The outer operation keeps the gate: EndNavigation will not release it, and a second
    // navigation is refused until then.
    ownedByNavigation_ = false;
    navigationAllowed_ = false;
    return true;
  }
  ownedByNavigation_ = true;
  Enter(false);
  return true;
}

void BusyGate::EndNavigation() {
  if (ownedByNavigation_) Leave();
  navigationAllowed_ = true;
}

WaitEvent::WaitEvent() = default;
WaitEvent::~WaitEvent() = default;

// Neither manual-reset nor initially signalled, so one successful wait consumes the signal.
void WaitEvent::Create() { event_ = std::make_unique<win::Event>(false, false); }
void WaitEvent::Close() { event_.reset(); }

void WaitEvent::Set() {
  if (event_) event_->Set();
}

void WaitEvent::Reset() {
  if (event_) event_->Reset();
}

bool WaitEvent::WaitPumping(std::uint32_t milliseconds) {
  if (!event_) return false;
  win::Event* events[] = {event_.get()};
  for (;;) {
    win::DWORD r = win::MsgWaitForMultipleObjects(events, false, milliseconds);
    if (r == win::WAIT_OBJECT_0) return true;
    // With one event, WAIT_OBJECT_0 + 1 means that messages are waiting.
    if (r != win::WAIT_OBJECT_0 + 1 || !DispatchQueuedPlain()) return false;
  }
}

}  // namespace quorvane
