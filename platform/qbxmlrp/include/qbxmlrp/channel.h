// The wire between a request processor and the responder that plays the accounting package:
// frames of text fields over a Unix stream socket in a private folder. A frame is a 4-byte
// little-endian count of fields, then each field as a 4-byte length and its bytes. Every call
// is one frame out and one frame back; the first field of an answer is "OK" or "ERR" (then
// the error's HRESULT in hexadecimal and its description).
//
// Only the socket's own user is served or trusted: both ends compare the peer's credentials,
// and the folder must belong to the user with mode 0700.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qbxmlrp {

using Fields = std::vector<std::string>;

enum class IoResult { Ok, TimedOut, Closed };

// The responder's folder, "<runtime folder>/qbxmlrp", created with mode 0700 when missing;
// "" when no safe folder exists (a folder of another user or open to others is refused).
std::string SocketFolder();
// The default socket: SocketFolder() + "/responder.sock" ("" without a safe folder).
std::string DefaultSocketPath();
// Makes `path` (and no parents) a private folder; false when it exists and is not one.
bool MakePrivateFolder(const std::string& path);

// The socket on which a program receives the event messages for the callback object
// `progIdOrClsid`, in the responder's folder `folder`.
std::string CallbackSocketPath(const std::string& folder, const std::string& progIdOrClsid);
// The folder of a socket path.
std::string FolderOf(const std::string& path);

// True when the process at the other end of `fd` runs as this user.
bool PeerIsSameUser(int fd);

// A connected socket to `path`, or -1 (nobody listening, a socket of another user, or a
// peer running as another user).
int ConnectTo(const std::string& path);
// A listening socket at `path` (a stale socket file is replaced), or -1; the folder of
// `path` must be private.
int ListenAt(const std::string& path);

// One frame each way; a time-out below 0 waits for ever. A frame larger than 256 MB or cut
// short reads as Closed.
IoResult WriteFrame(int fd, const Fields& fields, int timeoutMs);
// The same frame from views of the fields, which are sent from where they lie: a caller with a
// message of megabytes makes no copy of it to send it.
IoResult WriteFrame(int fd, std::span<const std::string_view> fields, int timeoutMs);
IoResult ReadFrame(int fd, Fields& fields, int timeoutMs);

}  // namespace qbxmlrp
