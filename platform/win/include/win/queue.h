// The per-thread message queue: posting (from any thread, or from another process through a
// published window), sending (direct on the window's thread, queued and awaited across
// threads), getting and peeking with filters, quit, translation and dispatch, timers delivered
// as WM_TIMER, events, and waits that keep dispatching. Nested loops are simply nested calls:
// every function here is re-entrant on the UI thread.
#pragma once

#include <cstdint>
#include <span>

#include "win/types.h"

namespace win {

DWORD GetCurrentThreadId();

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Order of retrieval: sent messages (handled inside the call), posted messages, the quit
// message, WM_PAINT for invalid windows, then due timers. A filter window takes its own and
// its children's messages; HWND{0xFFFFFFFF} takes only those posted without a window.
// GetMessage blocks and answers
// 0 for WM_QUIT, -1 for an invalid filter window, else 1.
int GetMessage(MSG& msg, HWND hwnd = NullWindow, UINT filterMin = 0, UINT filterMax = 0);
bool PeekMessage(MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
bool WaitMessage();
// Posts WM_CHAR (WM_SYSCHAR with Alt) for key-downs that produce a character.
bool TranslateMessage(const MSG& msg);
LRESULT DispatchMessage(const MSG& msg);
// Removes and dispatches every queued message without waiting; answers false after WM_QUIT
// (which is posted again so the outer loop sees it).
bool PumpMessages();
// Lets the back end's event loop (when this thread runs one) handle what it has ready, without
// waiting and without taking a message of the queue: a long step of the UI thread keeps the
// desktop's own work (a browser's processes coming up) going.
void RunDesktopEvents();

constexpr std::uintptr_t USER_TIMER_MINIMUM = 10;
// A window timer replaces one of the same id on the window; a thread timer (no window) gets a
// new id unless id names one of this thread's timers. Periods below 10 ms count as 10 ms.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapseMs, TIMERPROC proc = {});
bool KillTimer(HWND hwnd, std::uintptr_t id);

DWORD GetTickCount();
std::uint64_t GetTickCount64();
DWORD GetMessageTime();
// Does not dispatch; on a virtual clock the time just moves on.
void Sleep(DWORD ms);

// An event object; automatic reset events are reset by the wait that they release.
class Event {
 public:
  explicit Event(bool manualReset = false, bool initialState = false);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  void Set();
  void Reset();
  bool IsSet() const;

 private:
  friend struct EventAccess;
  bool manual_;
  bool signalled_;
};

DWORD WaitForSingleObject(Event& event, DWORD ms);
constexpr DWORD QS_ALLINPUT = 0x04FF;
// WAIT_OBJECT_0 + i when event i is signalled, WAIT_OBJECT_0 + count when input is waiting in
// this thread's queue (posted or sent messages, quit, paint, a due timer), WAIT_TIMEOUT.
DWORD MsgWaitForMultipleObjects(std::span<Event* const> events, bool waitAll, DWORD ms,
                                DWORD wakeMask = QS_ALLINPUT);

}  // namespace win
