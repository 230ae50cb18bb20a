// Event messages to subscribers: the data events of a committed message, a company file
// opened or closed, a menu item picked. Each goes to the subscription's callback socket; a
// subscriber that does not answer keeps a DeliverAlways message pending until it next
// listens, and loses a DeliverOnlyIfRunning one.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "CompanyFile.h"
#include "Request.h"

namespace qbxmlrp {

struct HostPart {
  std::string companyPath, productName, majorVersion, minorVersion, country, version;
};

class EventDelivery {
 public:
  EventDelivery(CompanyFile& subscriptions, std::string folder) : store_(subscriptions), folder_(std::move(folder)) {}

  void DataEvents(const std::vector<DataEvent>& events, const HostPart& host);
  void CompanyFileEvent(bool opened, const HostPart& host);
  void MenuPicked(const std::string& subscriberId, const std::string& eventTag, const HostPart& host);

 private:
  // The message to one subscriber, or kept pending; pending ones of the subscriber go first.
  void Send(const std::string& subscriberId, const std::string& kind, const std::string& message);
  bool Post(const std::string& target, const std::string& message);

  CompanyFile& store_;
  std::string folder_;
  std::set<std::string> unreachable_;
};

}  // namespace qbxmlrp
