// Reaching the user's other processes: each process that publishes its top-level windows
// listens on one Unix socket per window class in the user's private runtime folder
// ($XDG_RUNTIME_DIR/benivo, else /tmp/benivo-<uid> with mode 0700), named after the class and
// prefixed by a key of the user's data folder and display: one session's names are its own.
// FindWindow for a class with no window here connects to that socket and answers a remote
// handle; PostMessage on it sends the message, which the other process posts to its first
// top-level window of the class. Both ends check that the peer runs as the same user, and a
// folder or socket that another user could reach is refused, so another user's processes are
// never touched. The running object table registers objects by name in this process and
// publishes the name the same way, so a second process sees it as taken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/object.h"
#include "win/types.h"

namespace win {

// The private runtime folder (created when missing), or "" when no safe one exists.
std::string GetRuntimeFolder();
// Uses another folder (tests); "" goes back to the default.
void SetRuntimeFolder(std::string folder);

// Called by window creation and destruction when the desktop publishes windows; a program
// (or test) may also publish a class explicitly. Publishing fails when another live process
// of the user already owns the name.
bool PublishWindowClass(std::string_view className);
void UnpublishWindowClass(std::string_view className);
// Removes the socket of every name this process publishes, for a process about to end at once
// (its listener stops with it), so no stale socket is left behind.
void WithdrawPublishedNames();

constexpr com::HRESULT MK_S_MONIKERALREADYREGISTERED = 0x000401E7;
constexpr com::HRESULT MK_E_UNAVAILABLE = com::MakeHResult(0x800401E3);

// S_OK with a cookie, or MK_S_MONIKERALREADYREGISTERED (still registered here, with a cookie)
// when the name is registered already in this process or by another process of the user.
com::HRESULT RegisterRunningObject(std::string_view name, com::IUnknown* object,
                                   std::uint32_t& cookie);
com::HRESULT RevokeRunningObject(std::uint32_t cookie);
// The object registered here under the name; MK_E_UNAVAILABLE when there is none.
com::HRESULT GetRunningObject(std::string_view name, com::ComPtr<com::IUnknown>& object);
// Registered here or by another process of the user.
bool IsRunning(std::string_view name);

}  // namespace win
