// The message queues: what survives a restart, a message both queues hold, damaged stored
// contents, the body-less message that cannot be stored, the field limits, and the messages
// object's members.
#include <gtest/gtest.h>

#include "state/ErrorReport.h"
#include "PeripheralsTestSupport.h"
#include "peripherals/StoredRecords.h"

namespace quorvane::testing {
namespace {

class MessagesTest : public PeripheralsFixture {};

TEST_F(MessagesTest, BothQueuesAndTheirOrderSurviveARestart) {
  auto first = NewMessage("first"), second = NewMessage("second"), out = NewMessage("out");
  ASSERT_EQ(InBound().Add(com::Variant(com::ComPtr<com::IDispatch>(first))).hr, com::S_OK);
  ASSERT_EQ(InBound().Add(com::Variant(com::ComPtr<com::IDispatch>(second))).hr, com::S_OK);
  ASSERT_EQ(OutBound().Add(com::Variant(com::ComPtr<com::IDispatch>(out))).hr, com::S_OK);
  const std::string id = first->Id();
  const double date = first->Date().days;
  Restart();
  EXPECT_EQ(Subjects(InBound()), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Subjects(OutBound()), (std::vector<std::string>{"out"}));
  auto back = InBound().Item(1).value;
  EXPECT_EQ(back->Id(), id);
  EXPECT_EQ(back->Date().days, date);
  EXPECT_EQ(back->Body().value, "text");
}

TEST_F(MessagesTest, RemovingFromOneQueueKeepsTheOtherAndTheRecordOfAShared) {
  auto shared = NewMessage("shared"), only = NewMessage("only");
  com::Variant s{com::ComPtr<com::IDispatch>(shared)}, o{com::ComPtr<com::IDispatch>(only)};
  ASSERT_EQ(InBound().Add(s).hr, com::S_OK);
  ASSERT_EQ(InBound().Add(o).hr, com::S_OK);
  ASSERT_EQ(OutBound().Add(s).hr, com::S_OK);
  // Letter case of the identifier does not matter; a second removal finds nothing.
  std::string lower = shared->Id();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(InBound().Remove(lower).hr, com::S_OK);
  EXPECT_EQ(InBound().Remove(shared->Id()).hr, com::E_INVALIDARG);
  Restart();
  EXPECT_EQ(Subjects(InBound()), (std::vector<std::string>{"only"}));
  EXPECT_EQ(Subjects(OutBound()), (std::vector<std::string>{"shared"}));
  // Held by both after a restart, it is one object.
  ASSERT_EQ(InBound().Add(com::Variant(com::ComPtr<com::IDispatch>(OutBound().Item(1).value))).hr, com::S_OK);
  Restart();
  EXPECT_EQ(InBound().Item(2).value.get(), OutBound().Item(1).value.get());
  // The last queue to let it go deletes its record.
  const std::string id = OutBound().Item(1).value->Id();
  ASSERT_EQ(OutBound().Remove(id).hr, com::S_OK);
  ASSERT_EQ(InBound().Remove(id).hr, com::S_OK);
  std::optional<std::string> record;
  ASSERT_EQ(records::ReadBlob("Quorvane-Messages", id, record), com::S_OK);
  EXPECT_FALSE(record.has_value());
}

// The stored contents of a queue as the count and the entries say: a bad entry is passed over
// and the load answers S_FALSE, the contents being written again from what was readable; a
// count below the entries reads that many; a count above them is damage too.
TEST_F(MessagesTest, DamagedContentsAnswerSFalseAndKeepEveryReadableMessage) {
  auto a = NewMessage("a"), b = NewMessage("b"), out = NewMessage("out");
  ASSERT_EQ(InBound().Add(com::Variant(com::ComPtr<com::IDispatch>(a))).hr, com::S_OK);
  ASSERT_EQ(InBound().Add(com::Variant(com::ComPtr<com::IDispatch>(b))).hr, com::S_OK);
  ASSERT_EQ(OutBound().Add(com::Variant(com::ComPtr<com::IDispatch>(out))).hr, com::S_OK);
  std::optional<std::string> contents;
  ASSERT_EQ(records::ReadBlob("Quorvane-Messages-Contents", "InBound", contents), com::S_OK);
  const std::string good = *contents;  // count 2, then a and b
  struct Case {
    const char* what;
    std::string stored;
    com::HRESULT answer;
    std::vector<std::string> subjects;
  };
  const auto withCount = [](std::string bytes, std::int32_t count) {
    records::PutInt32(bytes, 0, count);
    return bytes;
  };
  const Case cases[] = {
      {"a bad entry between the two good ones", withCount(good.substr(0, 84) + std::string(80, 'x') + good.substr(84), 3),
       com::S_FALSE, {"a", "b"}},
      {"a count of one over two entries", withCount(good, 1), com::S_OK, {"a"}},
      {"a count of three over two entries", withCount(good, 3), com::S_FALSE, {"a", "b"}},
      {"a negative count", withCount(good, -1), com::S_OK, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(records::WriteBlob("Quorvane-Messages-Contents", "InBound", c.stored), com::S_OK);
    ClearErrorReport();
    auto queue = com::MakeObject<MessageQueue>();
    EXPECT_EQ(queue->Initialize("InBound", nullptr), c.answer);
    EXPECT_EQ(Subjects(*queue), c.subjects);
    EXPECT_EQ(ErrorReportText(), "") << "a damaged queue is answered, not reported";
    Restart();
    EXPECT_EQ(Subjects(InBound()), c.subjects);
    EXPECT_EQ(Subjects(OutBound()), (std::vector<std::string>{"out"}));
    // Damaged contents were written again from what was readable.
    EXPECT_EQ(com::MakeObject<MessageQueue>()->Initialize("InBound", nullptr), com::S_OK);
  }
}

TEST_F(MessagesTest, AMessageWhoseRecordIsMissingIsLeftOutAndTheContentsRewritten) {
  auto a = NewMessage("a"), b = NewMessage("b");
  ASSERT_EQ(OutBound().Add(com::Variant(com::ComPtr<com::IDispatch>(a))).hr, com::S_OK);
  ASSERT_EQ(OutBound().Add(com::Variant(com::ComPtr<com::IDispatch>(b))).hr, com::S_OK);
  ASSERT_EQ(records::DeleteBlob("Quorvane-Messages", a->Id()), com::S_OK);
  Restart();
  EXPECT_EQ(Subjects(OutBound()), (std::vector<std::string>{"b"}));
  EXPECT_EQ(OutBound().Load(), com::S_OK);
}

// Every save of a queue writes each of its messages' records anew, also one already stored.
TEST_F(MessagesTest, AQueueSaveRewritesTheRecordOfEveryMessageItHolds) {
  auto a = NewMessage("a"), b = NewMessage("b");
  ASSERT_EQ(OutBound().Add(com::Variant(com::ComPtr<com::IDispatch>(a))).hr, com::S_OK);
  ASSERT_EQ(records::DeleteBlob("Quorvane-Messages", a->Id()), com::S_OK);
  ASSERT_EQ(OutBound().Add(com::Variant(com::ComPtr<com::IDispatch>(b))).hr, com::S_OK);
  std::optional<std::string> record;
  ASSERT_EQ(records::ReadBlob("Quorvane-Messages", a->Id(), record), com::S_OK);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->size(), 620u + 2 * 4) << "620 bytes and the body \"text\"";
  Restart();
  EXPECT_EQ(Subjects(OutBound()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(MessagesTest, ABodylessMessageIsCountedButNothingOfTheQueueIsWritten) {
  auto stored = NewMessage("stored");
  ASSERT_EQ(InBound().Add(com::Variant(com::ComPtr<com::IDispatch>(stored))).hr, com::S_OK);
  auto m = TheMessages().NewMessage();
  ASSERT_EQ(m->SetSubject(com::Variant("no body")).hr, com::S_OK);
  EXPECT_EQ(m->Body().hr, com::E_UNEXPECTED);
  EXPECT_EQ(InBound().Add(com::Variant(com::ComPtr<com::IDispatch>(m))).hr, com::E_UNEXPECTED);
  EXPECT_EQ(InBound().Count(), 2) << "the message stays queued in memory";
  EXPECT_EQ(InBound().Add(com::Variant(42)).hr, com::E_UNEXPECTED);
  EXPECT_EQ(InBound().Count(), 2) << "a value that is no message is not queued";
  Restart();
  EXPECT_EQ(Subjects(InBound()), (std::vector<std::string>{"stored"})) << "the store kept the queue as it was";
}

TEST_F(MessagesTest, FieldLimits) {
  struct Case {
    bool subject;
    std::size_t length;
    com::HRESULT expected;
  } cases[] = {{true, 254, com::S_OK}, {true, 255, com::E_INVALIDARG}, {false, 49, com::S_OK}, {false, 50, com::E_INVALIDARG}};
  for (const Case& c : cases) {
    auto m = TheMessages().NewMessage();
    const com::Variant text(std::string(c.length, 'x'));
    EXPECT_EQ((c.subject ? m->SetSubject(text) : m->SetCategory(text)).hr, c.expected) << c.length;
    EXPECT_EQ((c.subject ? m->Subject() : m->Category()).value.size(), c.expected == com::S_OK ? c.length : 0u);
  }
  auto m = TheMessages().NewMessage();
  EXPECT_EQ(m->SetBody(com::Variant::Null()).hr, com::E_POINTER);
  EXPECT_EQ(m->Id().size(), 38u);
  EXPECT_EQ(InBound().Item(0).hr, com::E_INVALIDARG);
}

// The messages object's members are its four, and an error report is queued as the page
// wrote it, in either queue.
TEST_F(MessagesTest, TheMessagesObjectHasItsFourMembersAndQueuesReportsAsWritten) {
  const struct {
    const char* name;
    com::DISPID id;
  } members[] = {{"SendReceive", 1}, {"NewMessage", 2}, {"InBound", 3}, {"OutBound", 4}};
  for (const auto& m : members) {
    com::DISPID id = 0;
    EXPECT_EQ(TheMessages().GetIDsOfNames(m.name, id), com::S_OK) << m.name;
    EXPECT_EQ(id, m.id) << m.name;
  }
  com::DISPID none = 0;
  EXPECT_EQ(TheMessages().GetIDsOfNames("SendConsent", none), com::DISP_E_UNKNOWNNAME);

  const std::string body =
      "<url><![CDATA[res://donorsui.dll/HTML/donor.htm?id=42&name=Ann]]></url>\r\n"
      "<querystring><value name=\"name\"><![CDATA[Ann Smith]]></value></querystring>";
  auto report = NewMessage("Type mismatch", body);
  ASSERT_EQ(report->SetCategory(com::Variant("Error")).hr, com::S_OK);
  ASSERT_EQ(OutBound().Add(com::Variant(com::ComPtr<com::IDispatch>(report))).hr, com::S_OK);
  EXPECT_EQ(report->Body().value, body);
  Restart();
  EXPECT_EQ(OutBound().Item(1).value->Body().value, body);
}

}  // namespace
}  // namespace quorvane::testing
