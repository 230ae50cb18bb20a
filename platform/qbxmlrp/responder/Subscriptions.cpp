// The subscriptions kept for subscribers (data events, company-file events, menu
// extensions): adding, querying and deleting them. A subscriber has at most one
// subscription of each kind; a second one is refused with 3100.
#include "Kinds.h"

namespace qbxmlrp {
namespace {

// `kind` is the value stored in the table and sent as SubscriptionType; `prefix` begins the names
// of the requests and of the answered elements.
struct SubscriptionKind {
  const char* kind;    // "Data", "UI", "UIExtension"
  const char* prefix;  // "DataEvent", "UIEvent", "UIExtension"
};

// Must have static lifetime: the handlers registered below keep references to these entries.
constexpr SubscriptionKind kKinds[] = {{"Data", "DataEvent"}, {"UI", "UIEvent"}, {"UIExtension", "UIExtension"}};

// Refuses a duplicate, stores the subscription and its event rows, then answers from the same
// strings it stored. The body and its COMCallbackInfo are used unchecked, relying on the request
// description that marks both as mandatory.
Status AddSubscription(RequestContext& ctx, const SubscriptionKind& kind) {
  auto body = FirstElement(ctx.rq);
  Database& db = ctx.subscriptions.db();
  const std::string subscriber = ChildText(*body, "SubscriberID").value_or("");
  auto& exists = db.Prepare("SELECT 1 FROM subscriptions WHERE subscriber_id = ? AND kind = ?");
  exists.Bind(1, std::string_view(subscriber)).Bind(2, std::string_view(kind.kind));
  bool taken = exists.Step();
  // A found row leaves the query open, so it is closed before the inserts.
  exists.Reset();
  if (taken) return Error(3100, "The name \"" + subscriber + "\" of the list element is already in use.");
  auto callback = Child(*body, "COMCallbackInfo");
  std::string content;
  // Keeps the children as XML in the order sent, so a query can answer them unchanged.
  // SubscriberID is left out because it is written as its own element, ahead of TimeCreated.
  for (auto c = body->firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && c->nodeName() != "SubscriberID") content += c->xml();
  const std::string now = ctx.subscriptions.NowText();
  // An absent ProgID or CLSID is stored as NULL, while an absent AppName becomes an empty text. A
  // UIExtension add has no DeliveryPolicy in its description, so its row gets DeliverAlways.
  db.Prepare("INSERT INTO subscriptions(subscriber_id, kind, app_name, prog_id, clsid, delivery_policy, content, time_created) "
             "VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, std::string_view(subscriber)).Bind(2, std::string_view(kind.kind))
      .Bind(3, std::string_view(ChildText(*callback, "AppName").value_or("")))
      .Bind(4, ChildText(*callback, "ProgID")).Bind(5, ChildText(*callback, "CLSID"))
      .Bind(6, std::string_view(ChildText(*body, "DeliveryPolicy").value_or("DeliverAlways")))
      .Bind(7, std::string_view(content)).Bind(8, std::string_view(now)).Run();
  auto& track = db.Prepare("INSERT INTO subscription_events(subscriber_id, family, event_type, operation) VALUES(?, ?, ?, ?)");
  // Writes one row for each pair of event type and operation: two types with Add, Modify and
  // Delete make six rows. The other kinds describe no such elements, so nothing is written for
  // them. All four values are bound each time because Run clears the bindings.
  for (const char* family : {"List", "Txn"}) {
    const std::string f = family;
    for (auto& s : Children(*body, f + "EventSubscription"))
      for (auto& type : ChildTexts(*s, f + "EventType"))
        for (auto& op : ChildTexts(*s, f + "EventOperation"))
          track.Bind(1, std::string_view(subscriber)).Bind(2, std::string_view(f)).Bind(3, std::string_view(type))
              .Bind(4, std::string_view(op)).Run();
  }
  ctx.out.Open(std::string(kind.prefix) + "SubscriptionRet");
  ctx.out.Leaf("SubscriberID", subscriber);
  ctx.out.Leaf("TimeCreated", now);
  ctx.out.Raw(content);
  ctx.out.Close(std::string(kind.prefix) + "SubscriptionRet");
  return Ok();
}

Status QuerySubscriptions(RequestContext& ctx, const SubscriptionKind& kind) {
  auto subscriber = ChildText(ctx.rq, "SubscriberID");
  // The subscriber is bound twice, once for the NULL test and once for the comparison. Without a
  // SubscriberID both are NULL and the first test lets through every subscription of this kind.
  auto& s = ctx.subscriptions.db().Prepare(
      "SELECT subscriber_id, time_created, content FROM subscriptions WHERE kind = ? AND (? IS NULL OR subscriber_id = ?) "
      "ORDER BY time_created, subscriber_id");
  s.Bind(1, std::string_view(kind.kind)).Bind(2, subscriber).Bind(3, subscriber);
  std::size_t n = 0;
  while (s.Step()) {
    ctx.out.Open(std::string(kind.prefix) + "SubscriptionRet");
    ctx.out.Leaf("SubscriberID", s.Text(0));
    ctx.out.Leaf("TimeCreated", s.Text(1));
    ctx.out.Raw(s.Text(2));
    ctx.out.Close(std::string(kind.prefix) + "SubscriptionRet");
    ++n;
  }
  // No match is answered with the NothingFound status, not as an empty success.
  return n ? Ok() : NothingFound();
}

// SubscriptionType is compared directly with the stored kind, so the values its description
// permits must stay the same as those in kKinds.
Status DeleteSubscription(RequestContext& ctx) {
  Database& db = ctx.subscriptions.db();
  const std::string subscriber = ChildText(ctx.rq, "SubscriberID").value_or("");
  const std::string type = ChildText(ctx.rq, "SubscriptionType").value_or("");
  db.Prepare("DELETE FROM subscriptions WHERE subscriber_id = ? AND kind = ?")
      .Bind(1, std::string_view(subscriber)).Bind(2, std::string_view(type)).Run();
  // Changes reports the latest write on the connection, so it has to be read before the next
  // delete runs.
  if (db.Changes() == 0) return Error(3120, "Object \"" + subscriber + "\" specified in the request cannot be found.");
  // Event rows carry no kind, only the subscriber. Deleting a UI subscription must therefore leave
  // them alone, or the same subscriber's Data subscription would lose its events.
  if (type == "Data")
    db.Prepare("DELETE FROM subscription_events WHERE subscriber_id = ?").Bind(1, std::string_view(subscriber)).Run();
  ctx.out.Leaf("SubscriberID", subscriber);
  ctx.out.Leaf("SubscriptionType", type);
  return Ok();
}

}  // namespace

// Defines the message parts and then registers an add and a query for each kind, plus one delete
// for all of them.
void AddSubscriptionKinds(Kinds& k) {
  Descriptions& d = k.descriptions();
  d.Define("COMCallbackInfo", "AppName!:text(128) ProgID:text(128)|CLSID");
  d.Define("ListEventSubscription", "ListEventType!* ListEventOperation!*:enum(Add,Modify,Delete,Merge)");
  d.Define("TxnEventSubscription", "TxnEventType!* TxnEventOperation!*:enum(Add,Modify,Delete)");
  d.Define("CompanyFileEventSubscription", "CompanyFileEventOperation!*:enum(Open,Close)");
  const std::string head = "SubscriberID!:guid COMCallbackInfo!:COMCallbackInfo ";
  const std::string policy = "DeliveryPolicy!:enum(DeliverAlways,DeliverOnlyIfRunning) ";
  d.Define("DataEventSubscriptionAdd", head + policy +
                                           "TrackLostEvents:enum(All,None,LastEventOnly) "
                                           "ListEventSubscription*:ListEventSubscription|TxnEventSubscription*:TxnEventSubscription");
  d.Define("UIEventSubscriptionAdd", head + policy + "CompanyFileEventSubscription!:CompanyFileEventSubscription");
  d.Define("UIExtensionSubscriptionAdd", head + "MenuExtensionSubscription!:any");
  for (const auto& kind : kKinds) {
    const std::string p = kind.prefix;
    // The names are all built from the prefix: "DataEvent" gives the request
    // DataEventSubscriptionAddRq, holding a DataEventSubscriptionAdd described by the definition
    // of that name. A new entry in kKinds therefore needs its own Define above, and its kind added
    // to the enum of SubscriptionDelRq.
    k.Add(p + "SubscriptionAddRq", p + "SubscriptionAdd!:" + p + "SubscriptionAdd",
          [&kind](RequestContext& c) { return AddSubscription(c, kind); }, Kinds::Set::Subscription);
    k.Add(p + "SubscriptionQueryRq", "SubscriberID!:guid@3.0",
          [&kind](RequestContext& c) { return QuerySubscriptions(c, kind); }, Kinds::Set::Subscription);
  }
  // Registered once, outside the loop, because the kind to delete is named in the request itself.
  k.Add("SubscriptionDelRq", "SubscriberID!:guid SubscriptionType!:enum(Data,UI,UIExtension)", DeleteSubscription,
        Kinds::Set::Subscription);
}

}  // namespace qbxmlrp
