// The tests' peer: the responder started for each test, a processor connected to it with a
// session on the company, and the message envelope.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "com/error.h"
#include "qbxmlrp/RequestProcessor.h"
#include "testing/accounting_peer.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace qbxmlrp_test {

// A message of `requests` in the ordinary message set.
inline std::string Message(const std::string& requests, const std::string& onError = "continueOnError",
                           const std::string& version = "13.0") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><?qbxml version=\"" + version + "\"?><QBXML><QBXMLMsgsRq onError=\"" +
         onError + "\">" + requests + "</QBXMLMsgsRq></QBXML>";
}

inline std::string CustomerAdd(const std::string& name, const std::string& id = "1", const std::string& extra = "") {
  return "<CustomerAddRq requestID=\"" + id + "\"><CustomerAdd><Name>" + name + "</Name>" + extra + "</CustomerAdd></CustomerAddRq>";
}

// The reply as a document.
inline com::ComPtr<xml::Document> Parse(const std::string& reply) {
  auto d = com::MakeObject<xml::Document>(4);
  EXPECT_TRUE(d->LoadXml(reply)) << reply;
  return d;
}

// A value of the reply by XPath ("" when absent).
// count(...) answers how many nodes the inner path selects.
inline std::string At(const std::string& reply, const std::string& xpath) {
  if (xpath.rfind("count(", 0) == 0)
    return std::to_string(Parse(reply)->SelectNodes(xpath.substr(6, xpath.size() - 7))->length());
  auto node = Parse(reply)->SelectSingleNode(xpath);
  return node ? node->text() : std::string();
}

inline std::uint32_t ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    return std::uint32_t(e.hr());
  }
  return 0;
}

class PeerTest : public ::testing::Test {
 public:
  void SetUp() override {
    peer = std::make_unique<testing_support::AccountingPeer>(BV_APP_DIR);
    rp = Connect();
    ticket = rp->BeginSession("", 2);
  }
  void TearDown() override {
    rp.reset();
    peer.reset();
  }

  com::ComPtr<qbxmlrp::RequestProcessor> Connect(const std::string& app = "Benivo") {
    auto p = com::MakeObject<qbxmlrp::RequestProcessor>();
    p->OpenConnection(app, app);
    return p;
  }

  std::string Send(const std::string& requests, const std::string& onError = "continueOnError",
                   const std::string& version = "13.0") {
    return rp->ProcessRequest(ticket, Message(requests, onError, version));
  }

  std::unique_ptr<testing_support::AccountingPeer> peer;
  com::ComPtr<qbxmlrp::RequestProcessor> rp;
  std::string ticket;
};

}  // namespace qbxmlrp_test
