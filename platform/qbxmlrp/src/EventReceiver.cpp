// Listening for event messages on the callback's socket.
#include "qbxmlrp/EventReceiver.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "com/error.h"
#include "com/late.h"
#include "com/marshal.h"
#include "com/registry.h"
#include "qbxmlrp/channel.h"
#include "qbxmlrp/settings.h"

namespace qbxmlrp {

EventReceiver::EventReceiver(std::string progIdOrClsid, Deliver deliver) : deliver_(std::move(deliver)) {
  path_ = CallbackSocketPath(FolderOf(ReadProcessorSettings().socketPath), progIdOrClsid);
  listen_ = ListenAt(path_);
  if (listen_ < 0 || ::pipe(wake_) != 0) return;
  thread_ = std::thread([this] { Run(); });
}

EventReceiver::~EventReceiver() {
  if (thread_.joinable()) {
    char c = 'q';
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
  }
  for (int fd : {listen_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
  if (listen_ >= 0) ::unlink(path_.c_str());
}

void EventReceiver::Run() {
  for (;;) {
    pollfd p[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;
    if (p[1].revents) return;
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Fields in;
    if (PeerIsSameUser(fd) && ReadFrame(fd, in, 5000) == IoResult::Ok && in.size() == 2 && in[0] == "EVENT") {
      WriteFrame(fd, {"OK"}, 5000);
      deliver_(in[1]);
    }
    ::close(fd);
  }
}

EventReceiver::Deliver InformCallback(std::string progId, com::UiDispatcher& ui) {
  return [progId, &ui](const std::string& eventXml) {
    ui.Post([progId, eventXml] {
      // A callback that fails is the subscriber's own fault; the package does not hear of it.
      try {
        auto callback = com::CreateObject(progId);
        com::Call(callback.get(), "inform", com::Variant(eventXml));
      } catch (const com::ComError&) {
      }
    });
  };
}

}  // namespace qbxmlrp
