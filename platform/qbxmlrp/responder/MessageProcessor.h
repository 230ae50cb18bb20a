// One message of requests: parsing it (the version from its header), checking every request
// against the descriptions before anything runs, then running each request in its own
// savepoint inside the message's transaction, in order, with `onError` deciding whether a
// failed request stops the rest, and answering each with `requestID` echoed and the status
// attributes in the package's order (requestID, statusCode, statusSeverity, statusMessage).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CompanyFile.h"
#include "FlatMessage.h"
#include "Kinds.h"
#include "PublishedSchemas.h"
#include "Request.h"

namespace qbxmlrp {

// A message refused as a whole, with the SDK's number.
struct Refusal {
  std::uint32_t hr;
  std::string text;
};

// What the control channel set for coming requests; each entry is used once.
struct Overrides {
  std::map<std::string, Status> statuses;    // by request name
  std::map<std::string, std::string> canned; // by request name: the response text as it stands
};

struct MessageResult {
  std::string reply;
  std::vector<DataEvent> events;  // of the requests that succeeded
  // The parsed message: freeing a large one takes a while, which need not delay its reply.
  std::shared_ptr<void> parsed;
};

class MessageProcessor {
 public:
  // With `schemas`, a message read as a document is checked against the published schema of
  // its version: what that schema refuses is the parse error, and a request it takes that the
  // descriptions cannot is answered with the package's status for a feature it does not offer
  // (3250). Without them, for a version they have no schema of, or in a company of another edition
  // than the US one they describe, the descriptions decide.
  explicit MessageProcessor(const Kinds& kinds = Kinds::All(), const PublishedSchemas* schemas = nullptr)
      : kinds_(kinds), schemas_(schemas) {}

  // `company` is the session's company file, or null for a subscription message;
  // `subscriptions` the responder's subscription store. `supported` lists the versions the
  // host answers; a message asking for another is refused. Throws Refusal.
  MessageResult Process(const std::string& text, bool subscriptionSet, CompanyFile* company,
                        CompanyFile& subscriptions, Session& session, Secrets& secrets, Overrides& overrides,
                        bool noRights, const std::vector<std::string>& supported);

 private:
  // What the run of one message is given.
  struct Run {
    std::string versionText;
    double version;
    bool subscriptionSet;
    CompanyFile* company;
    CompanyFile& subscriptions;
    Session& session;
    Secrets& secrets;
    Overrides& overrides;
    bool noRights;
    std::size_t messageSize;
  };
  static bool KnownOnError(const std::string& onError);
  // The kind of a request of this message set, or null.
  const Kinds::Kind* InSet(std::string_view name, bool subscriptionSet) const;
  // Whether the message reads flat with every request of a kind answered so and fitting its
  // description; `requests` then holds them with their kinds.
  bool ReadFlat(FlatMessage& flat, const std::string& text, const char* setName, const Run& run,
                const std::string& country,
                std::vector<std::pair<FlatMessage::View, const Kinds::Kind*>>& requests) const;
  // Runs the checked requests in the message's transaction and writes the reply.
  template <class Request>
  MessageResult RunRequests(const std::vector<std::pair<Request, const Kinds::Kind*>>& requests,
                            const std::string& onError, const Run& run) const;

  const Kinds& kinds_;
  const PublishedSchemas* schemas_;
};

// The version a message asks for: its <?qbxml version?> instruction or its DOCTYPE; "" when
// it names none.
std::string MessageVersion(const std::string& text);

// The message as the package reads it: the package keeps its texts in Windows-1252 and takes a
// character reference of 128 to 159 ("&#146;", "&#x92;") as the character of that byte (’), not
// as the C1 control of that number. Those references, in texts and attribute values, are
// replaced by references of their characters' own numbers ("&#8217;"); comments, CDATA sections and processing instructions, where a
// reference is only text, are left as they are. Answers `text` itself when it holds none, else
// `rewritten`, which it fills.
const std::string& WithPackageCharacters(const std::string& text, std::string& rewritten);

}  // namespace qbxmlrp
