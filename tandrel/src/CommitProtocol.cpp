#include "CommitProtocol.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "com/error.h"
#include "com/variant.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"

namespace tandrel {

namespace {

constexpr const char* kCommitFailedText = "Indicated object failed commit.  Check object's errors for details.";
constexpr std::string_view kMessageMarker = "QuickBooks error message: ";
constexpr std::int32_t kErrListSaveFailed = static_cast<std::int32_t>(0x80040400u);

// A failed request: the collection's error under the object's key, the package's reason on the
// object (or the collection).
void RecordFailure(const ResponseStatus& response, qcBase& object, qcErrors& errors, const CommitOptions& options,
                   const ResponseStatus*& raised) {
  if (options.bareFailures) {
    errors.Add(kErrCommitFailed, "", kCommitFailedText);
    if (options.raiseFailures && response.statusCode != 3100 && !raised) raised = &response;
    return;
  }
  errors.Add(kErrCommitFailed, options.failureUnderRequestId ? response.requestID : object.CollectionKey(),
             kCommitFailedText);
  std::string message = response.statusMessage;
  if (options.cutAtMessageMarker)
    if (auto at = message.find(kMessageMarker); at != std::string::npos) message.erase(0, at + kMessageMarker.size());
  qcErrors& detail = options.detailOnCollection ? errors : *object.Errors();
  if (response.statusCode == 3100) detail.Add(kErrNameExists, "Name", "Name specified already exists on file");
  else if (response.statusCode == 3180 && options.listSaveFailedText)
    detail.Add(kErrListSaveFailed, "QuickBooks", options.listSaveFailedText);
  else detail.Add(kErrFromPackage, options.packageField, message);
}

// A request the reply holds no response for failed: the package's answer to it is not known,
// so the object keeps its state and the commit must not report it done.
void MarkUnanswered(ResponseStatus& request) {
  request.statusCode = kErrFromPackage;
  request.statusMessage = "The accounting package sent no response to this request.";
  request.replyPosition = SIZE_MAX;  // after every response the reply holds
}

// A response whose statusCode is no number says nothing of the request's fate either: it is
// recorded as a failure, and the commit ends with the platform's conversion error.
void MarkUnreadable(ResponseStatus& response) {
  response.statusCode = kErrFromPackage;
  response.statusMessage = "The accounting package answered with the status code \"" +
                           response.element->Attribute("statusCode").value_or("") + "\", which is not a number.";
}

// Applies every response and returns the error the commit ends with, if any; the caller raises
// it once the collection has taken the replies in (re-keyed its elements).
std::optional<com::ComError> Apply(PairedResponses paired, const std::vector<com::ComPtr<qcBase>>& pending,
                                   qcErrors& errors, const std::string& source, const CommitOptions& options) {
  std::vector<ResponseStatus>& responses = paired.responses;
  const std::size_t count = std::min(responses.size(), pending.size());
  const ResponseStatus* unreadable = nullptr;  // the first in the reply's order
  for (std::size_t i = 0; i < count; ++i) {
    ResponseStatus& response = responses[i];
    if (!response.element) {
      MarkUnanswered(response);
    } else if (!response.statusIsNumber) {
      if (!unreadable || response.replyPosition < unreadable->replyPosition) unreadable = &response;
      MarkUnreadable(response);
    }
  }
  // The responses in the reply's order, the unanswered requests after them. A commit that
  // raises raises the first failure, but only once every response was read: the package took
  // the requests after it, and an object left New would lose its id and be added a second time
  // by the next commit.
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  if (options.raiseFailures)
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return responses[a].replyPosition < responses[b].replyPosition;
    });
  const ResponseStatus* raised = nullptr;
  for (const std::size_t i : order) {
    const ResponseStatus& response = responses[i];
    qcBase& object = *pending[i];
    if (options.clearsObjectErrors) object.Errors()->Clear();
    if (response.statusCode == 0) {
      if (auto record = ChildElement(*response.element)) object.FromDom(*record);
      if (options.accepted) options.accepted(i);
      continue;
    }
    RecordFailure(response, object, errors, options, raised);
  }
  // A response whose id names no request of the message is a fault of the reply; kept so the
  // caller sees it, while the responses that do pair are applied.
  for (const std::string& id : paired.strayIDs)
    errors.Add(kErrFromPackage, "requestID " + id, "The reply holds a response to no request of the message");
  if (unreadable) return UnreadableStatusError(unreadable->element->Attribute("statusCode").value_or(""), source);
  if (raised) return com::ComError::FromNumber(raised->statusCode, "Tandrel", "QuickBooks: " + raised->statusMessage);
  return std::nullopt;
}

// A message the processor refused whole (one that does not parse, or no session to take it):
// each of its requests failed with the processor's reason.
void RefuseAll(const xmlBldr& builder, const std::vector<com::ComPtr<qcBase>>& pending, qcErrors& errors,
               CommitOptions options) {
  ResponseStatus refused;
  refused.statusCode = builder.ErrNumber();
  refused.statusMessage = builder.ErrMsg();
  options.raiseFailures = false;  // the error mode raises the processor's own error below
  const ResponseStatus* raised = nullptr;
  for (const auto& object : pending) RecordFailure(refused, *object, errors, options, raised);
}

}  // namespace

std::int32_t FinishCommit(xmlBldr& builder, bool sent, const std::vector<com::ComPtr<qcBase>>& pending,
                          qcErrors& errors, const std::string& source, CommitOptions options) {
  bool refused = false;
  std::optional<com::ComError> failure;
  if (sent) {
    com::ComPtr<xml::Document> reply;
    try {
      reply = options.subscription ? builder.NewSendSubscriptionRequest() : builder.NewSendRequest();
    } catch (const com::ComError&) {
      if (options.transportRaises) throw;
      // The builder keeps the failure's number and message.
    }
    if (reply) {
      failure = Apply(builder.PairResponses(*reply), pending, errors, source, options);
    } else {
      RefuseAll(builder, pending, errors, options);
      refused = true;
    }
  }
  if (options.applied) options.applied();
  if (failure) throw *failure;
  if (State().session.errorMode) {
    if (refused || ((sent || options.recordedStatusRaises) && builder.ErrNumber() != 0 && errors.Count() == 0))
      com::Raise(builder.ErrNumber(), source, builder.ErrMsg());
    if (errors.Count() > 0)
      com::Raise(kErrCommitErrors, source, "Error(s) occurred during commit.  Check each object's Errors for details.");
  }
  return errors.Count();
}

}  // namespace tandrel
