// Building and handing over event messages.
#include "Events.h"

#include <unistd.h>

#include "com/strings.h"
#include "qbxmlrp/channel.h"

namespace qbxmlrp {
namespace {

// Only the value is escaped; the name goes in as given, so it must already be a valid element
// name.
std::string Leaf(const std::string& name, const std::string& value) {
  return "<" + name + ">" + com::EscapeMarkup(value) + "</" + name + ">";
}

// The envelope every event shares; `eventName` and `details` are the event's own part.
std::string Message(const HostPart& h, const std::string& eventName, const std::string& details) {
  // `details` is inserted as finished markup, so its values must have been escaped beforehand, as
  // Leaf does.
  return "<?xml version=\"1.0\" ?>\n<?qbxml version=\"" + h.version + "\"?>\n<QBXML><QBXMLEvents><" + eventName + ">" +
         Leaf("CompanyFilePath", h.companyPath) + "<HostInfo>" + Leaf("ProductName", h.productName) +
         Leaf("MajorVersion", h.majorVersion) + Leaf("MinorVersion", h.minorVersion) + Leaf("Country", h.country) +
         "</HostInfo>" + details + "</" + eventName + "></QBXMLEvents></QBXML>\n";
}

}  // namespace

// True only when the subscriber answers the frame with "OK" as its first field; a failed
// connection, write or read, or another answer, is a failure.
bool EventDelivery::Post(const std::string& target, const std::string& message) {
  // A subscriber that failed once is not asked again for this delivery: a hung one costs
  // one time-out, not one per event.
  if (unreachable_.count(target)) return false;
  int fd = ConnectTo(CallbackSocketPath(folder_, target));
  bool ok = false;
  if (fd >= 0) {
    Fields answer;
    ok = WriteFrame(fd, {"EVENT", message}, 2000) == IoResult::Ok && ReadFrame(fd, answer, 2000) == IoResult::Ok &&
         !answer.empty() && answer[0] == "OK";
    ::close(fd);
  }
  // Remembered by target, so later events for the same target fail at once for as long as this
  // object lives.
  if (!ok) unreachable_.insert(target);
  return ok;
}

// Delivers what is already queued for the subscriber before the new message, so events arrive in
// the order they arose. Without a matching subscription the message is dropped and not queued.
void EventDelivery::Send(const std::string& subscriberId, const std::string& kind, const std::string& message) {
  Database& db = store_.db();
  auto& sub = db.Prepare("SELECT COALESCE(prog_id, clsid, ''), delivery_policy FROM subscriptions WHERE subscriber_id = ? AND kind = ?");
  sub.Bind(1, std::string_view(subscriberId)).Bind(2, std::string_view(kind));
  if (!sub.Step()) return;
  const std::string target = sub.Text(0), policy = sub.Text(1);
  sub.Reset();
  // Read out in full first, because the loop that follows deletes from the same table.
  std::vector<std::pair<std::int64_t, std::string>> pending;
  auto& p = db.Prepare("SELECT id, message FROM pending_events WHERE subscriber_id = ? ORDER BY id");
  p.Bind(1, std::string_view(subscriberId));
  while (p.Step()) pending.emplace_back(p.Int(0), p.Text(1));
  bool reachable = true;
  for (auto& [id, text] : pending) {
    // Stops at the first failure so that later events do not overtake it: with 4, 5 and 6 queued
    // and 5 failing, 4 is gone while 5 and 6 stay.
    if (!(reachable = Post(target, text))) break;
    // Removed only after the subscriber has acknowledged it; an interruption between the two
    // repeats the event instead of losing it.
    db.Prepare("DELETE FROM pending_events WHERE id = ?").Bind(1, id).Run();
  }
  if (reachable && Post(target, message)) return;
  // Under another policy an undelivered new message is simply dropped.
  if (policy == "DeliverAlways")
    db.Prepare("INSERT INTO pending_events(subscriber_id, message) VALUES(?, ?)")
        .Bind(1, std::string_view(subscriberId)).Bind(2, std::string_view(message)).Run();
}

void EventDelivery::DataEvents(const std::vector<DataEvent>& events, const HostPart& host) {
  // What is tracked, read once for the whole message.
  struct Tracked {
    std::string subscriber, family, type, operation;
  };
  std::vector<Tracked> tracked;
  // DISTINCT keeps a subscriber with duplicate tracking rows from getting the same event twice.
  auto& s = store_.db().Prepare("SELECT DISTINCT subscriber_id, family, event_type, operation FROM subscription_events");
  while (s.Step()) tracked.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3)});
  if (tracked.empty()) return;
  for (const DataEvent& e : events) {
    std::string message;
    for (const Tracked& t : tracked) {
      if (t.family != e.family || t.type != e.type || t.operation != e.operation) continue;
      // Built at the first match and reused for the event's other subscribers; an event nobody
      // tracks costs no message.
      if (message.empty()) {
        std::string details = "<" + e.family + "Event>" + Leaf(e.family + "EventType", e.type) +
                              Leaf(e.family + "EventOperation", e.operation) +
                              (e.family == "List" ? Leaf("ListID", e.id) + Leaf("FullName", e.fullName) : Leaf("TxnID", e.id)) +
                              "</" + e.family + "Event>";
        message = Message(host, "DataEvent", details);
      }
      Send(t.subscriber, "Data", message);
    }
  }
}

void EventDelivery::CompanyFileEvent(bool opened, const HostPart& host) {
  std::vector<std::string> subscribers;
  // Subscriber ids are collected before anything is sent, as Send runs its own statements on the
  // same database.
  auto& s = store_.db().Prepare("SELECT subscriber_id, content FROM subscriptions WHERE kind = 'UI'");
  // The search text ends with the "<" of the closing tag, so the operation must match to its end.
  const std::string op = opened ? "Open" : "Close";
  while (s.Step())
    if (s.Text(1).find("<CompanyFileEventOperation>" + op + "<") != std::string::npos) subscribers.push_back(s.Text(0));
  const std::string message =
      Message(host, "UIEvent", "<CompanyFileEvent>" + Leaf("CompanyFileEventOperation", op) + Leaf("IsNewCompany", "false") +
                                   Leaf("IsAutomaticLogin", "false") + "</CompanyFileEvent>");
  for (auto& id : subscribers) Send(id, "UI", message);
}

// Goes straight to the named subscriber, without consulting the tracked events; Send still
// requires a UIExtension subscription.
void EventDelivery::MenuPicked(const std::string& subscriberId, const std::string& eventTag, const HostPart& host) {
  Send(subscriberId, "UIExtension", Message(host, "UIExtensionEvent", Leaf("EventTag", eventTag)));
}

}  // namespace qbxmlrp
