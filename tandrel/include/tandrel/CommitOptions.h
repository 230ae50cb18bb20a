// How a commit records the package's refusals: what every collection's commit is told.
#pragma once

#include <functional>

namespace tandrel {

struct CommitOptions {
  // The field of the detail a refusal other than a name in use records.
  const char* packageField = "QuickBooks: ";
  // Run once every response was applied, before the error mode is judged (a list re-keys here).
  std::function<void()> applied = nullptr;
  // The package's status messages start with a prefix some collections cut off.
  bool cutAtMessageMarker = false;
  // Sent in the subscription message set.
  bool subscription = false;
  // A message that could not be sent raises the builder's error to the caller, whatever the
  // error mode, instead of refusing each request.
  bool transportRaises = false;
  // The error mode raises the status the builder recorded from its last reply even when this
  // commit had nothing to send.
  bool recordedStatusRaises = false;
  // The detail of a failure goes to the collection's errors too, not to the object's.
  bool detailOnCollection = false;
  // A failure is recorded without a field or detail.
  bool bareFailures = false;
  // With bare failures: the first one other than a name in use, in the reply's order, is raised
  // once every response was read (the error mode is then not judged).
  bool raiseFailures = false;
  // Each answered object's own errors are emptied before its response is read.
  bool clearsObjectErrors = false;
  // The detail of the package's 3180 (a list element's name in use by another list), recorded as
  // 0x80040400 with the field "QuickBooks"; none: recorded as any other refusal.
  const char* listSaveFailedText = nullptr;
  // The collection's entry of a refusal names the request's id rather than the object's key.
  bool failureUnderRequestId = false;
  // Told the position in `pending` of each request the package accepted.
  std::function<void(std::size_t)> accepted = nullptr;
};

}  // namespace tandrel
