// The subscriber's end of event delivery: the package hands an event message to the
// callback object a subscription names (by ProgID or CLSID) in the subscriber's program.
// Here the program listens on the callback's socket in the responder's folder; each message
// that arrives is handed to `deliver`, on the receiver's own thread. `InformCallback` makes
// the usual hand-over: the callback object created by ProgID and its `inform(eventXML)`
// called on the UI thread, where the program reads the text with its event object.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace com {
class UiDispatcher;
}

namespace qbxmlrp {

class EventReceiver {
 public:
  using Deliver = std::function<void(const std::string& eventXml)>;
  // Listens for `progIdOrClsid` in the folder of the processor's socket setting.
  EventReceiver(std::string progIdOrClsid, Deliver deliver);
  ~EventReceiver();
  EventReceiver(const EventReceiver&) = delete;
  EventReceiver& operator=(const EventReceiver&) = delete;

  bool Listening() const { return listen_ >= 0; }

 private:
  void Run();

  Deliver deliver_;
  std::string path_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

EventReceiver::Deliver InformCallback(std::string progId, com::UiDispatcher& ui);

}  // namespace qbxmlrp
