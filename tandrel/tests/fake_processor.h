// A request processor for the builder's tests: answers each request with the next canned
// reply and records what it was sent and through which call.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/object.h"

namespace tandrel::testing {

class FakeProcessor : public com::Object {
 public:
  std::deque<std::string> replies;
  std::vector<std::string> calls;  // "request <ticket>" or "subscription"
  std::vector<std::string> sent;
  bool fail = false;  // every call raises `failure` with `failureText`
  std::int32_t failure = static_cast<std::int32_t>(0x80040401);
  std::string failureText = "The connection to the accounting package was cut.";

  std::string ProcessRequest(const std::string& ticket, const std::string& request) {
    return Answer("request " + ticket, request);
  }
  std::string ProcessSubscription(const std::string& request) { return Answer("subscription", request); }
  // The session's end: the tickets it was asked to end and how often the connection closed.
  std::vector<std::string> ended;
  int closed = 0;
  std::vector<std::string>* journal = nullptr;  // shared by processors whose order matters
  bool failClose = false;                        // CloseConnection raises `failure`
  void EndSession(const std::string& ticket) {
    ended.push_back(ticket);
    if (journal) journal->push_back("EndSession " + ticket);
  }
  void CloseConnection() {
    if (journal) journal->push_back("CloseConnection");
    if (failClose) com::Raise(failure, "QBXMLRP2", failureText);
    ++closed;
  }

  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<FakeProcessor>("FakeProcessor")
                                  .Method("ProcessRequest", &FakeProcessor::ProcessRequest)
                                  .Method("ProcessSubscription", &FakeProcessor::ProcessSubscription)
                                  .Method("EndSession", &FakeProcessor::EndSession)
                                  .Method("CloseConnection", &FakeProcessor::CloseConnection)
                                  .Done();
    return table;
  }

 private:
  std::string Answer(std::string call, const std::string& request) {
    calls.push_back(std::move(call));
    sent.push_back(request);
    if (fail) com::Raise(failure, "QBXMLRP2", failureText);
    if (replies.empty()) return {};
    std::string reply = replies.front();
    replies.pop_front();
    return reply;
  }
};

}  // namespace tandrel::testing
