// Time tracking in the responder: references checked, durations with and without seconds,
// the billable status by version, modifies with their edit sequence, the entity filter, and
// deleting through TxnDelRq.
#include "peer_fixture.h"
#include "qbxmlrp/errors.h"

namespace qbxmlrp_test {
namespace {

// Sends time tracking requests as XML messages and reads the replies back by XPath. Before each
// test the fixture enters customer Ada, her job Ada:Gala and customer Bo, the names the records
// refer to, and the Add helper wraps an entity and a duration in a request with one fixed date.
// One test runs accepted and refused adds; the other takes a record through modify, filter and
// delete. Both end by counting the records left, so an Add put in earlier changes the number
// expected there.
class ResponderTimeTracking : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    Send(CustomerAdd("Ada"));
    Send(CustomerAdd("Ada:Gala"));
    Send(CustomerAdd("Bo"));
  }
  // The text in `more` is split at its first '|': what stands before goes between EntityRef and
  // Duration, what stands after goes behind Duration. "|<Notes>desk</Notes>" thus adds nothing
  // before and the notes after. Without a '|' the whole text goes before, since substr with npos
  // takes all of it.
  std::string Add(const std::string& entity, const std::string& duration, const std::string& more = "",
                  const std::string& version = "13.0") {
    return Send("<TimeTrackingAddRq><TimeTrackingAdd><TxnDate>2026-12-01</TxnDate><EntityRef><FullName>" + entity +
                    "</FullName></EntityRef>" + more.substr(0, more.find('|')) + "<Duration>" + duration + "</Duration>" +
                    (more.find('|') == std::string::npos ? "" : more.substr(more.find('|') + 1)) +
                    "</TimeTrackingAdd></TimeTrackingAddRq>",
                "continueOnError", version);
  }
};

TEST_F(ResponderTimeTracking, RecordsAreCheckedAndAnsweredWithSeconds) {
  struct Case {
    std::string entity, duration, more;
    const char* status;
    const char* answered;
  };
  // The accepted durations come back with hours, minutes and seconds all written out, so PT45M is
  // answered as PT0H45M0S. The refused rows each have one unknown name, in turn the entity, the
  // customer and the class.
  const Case cases[] = {
      {"Ada", "PT1H30M", "", "0", "PT1H30M0S"},
      {"Ada", "PT2H15M30S", "<CustomerRef><FullName>Ada:Gala</FullName></CustomerRef>", "0", "PT2H15M30S"},
      {"Bo", "PT45M", "|<ClassRef><FullName>Unrestricted</FullName></ClassRef><Notes>desk</Notes>", "0", "PT0H45M0S"},
      {"Nobody", "PT1H", "", "3140", ""},
      {"Ada", "PT1H", "<CustomerRef><FullName>Nobody</FullName></CustomerRef>", "3140", ""},
      {"Ada", "PT1H", "|<ClassRef><FullName>Nope</FullName></ClassRef>", "3140", ""},
  };
  for (const Case& c : cases) {
    const std::string reply = Add(c.entity, c.duration, c.more);
    EXPECT_EQ(At(reply, "//TimeTrackingAddRs/@statusCode"), c.status) << c.duration << c.more;
    // A refused row has an empty `answered`, as there is no record to read a duration from.
    if (*c.answered) EXPECT_EQ(At(reply, "//TimeTrackingRet/Duration"), c.answered);
  }
  // A duration not of the package's form is refused with its message, as its schema refuses it.
  EXPECT_EQ(ErrorOf([&] { Add("Ada", "ninety minutes", ""); }), std::uint32_t(qbxmlrp::kErrParse));
  // The billable status as the version has it.
  EXPECT_EQ(At(Add("Ada", "PT1H", "|<BillableStatus>Billable</BillableStatus>"), "//BillableStatus"), "Billable");
  // Version 5.0 is given to Add here because the IsBillable form is tested under it; the line
  // before sends BillableStatus under the default 13.0.
  EXPECT_EQ(At(Add("Ada", "PT1H", "|<IsBillable>true</IsBillable>", "5.0"), "//IsBillable"), "true");
  // Three accepted rows of the table and the two billable adds make five; neither the 3140 rows
  // nor the unparsed duration left a record.
  EXPECT_EQ(At(Send("<TimeTrackingQueryRq/>"), "count(//TimeTrackingRet)"), "5");
}

TEST_F(ResponderTimeTracking, ModifiesNeedTheCurrentEditSequenceAndDeletesRemove) {
  const std::string added = Add("Ada", "PT1H");
  const std::string id = At(added, "//TxnID"), sequence = At(added, "//EditSequence");
  Add("Ada:Gala", "PT2H");
  Add("Bo", "PT3H");
  const auto mod = [&](const std::string& seq) {
    return Send("<TimeTrackingModRq><TimeTrackingMod><TxnID>" + id + "</TxnID><EditSequence>" + seq +
                "</EditSequence><EntityRef><FullName>Ada</FullName></EntityRef><Duration>PT1H20M</Duration>"
                "<Notes>later</Notes></TimeTrackingMod></TimeTrackingModRq>");
  };
  // The first modify uses the sequence from the add and succeeds, which makes that sequence stale.
  // Sending the same one again must then give 3200, so the order of these two calls matters.
  const std::string changed = mod(sequence);
  EXPECT_EQ(At(changed, "//@statusCode"), "0");
  EXPECT_EQ(At(changed, "//Notes"), "later");
  EXPECT_EQ(At(mod(sequence), "//@statusCode"), "3200");

  struct Case {
    std::string filter;
    const char* count;
  };
  // All three records are dated 2026-12-01, so a range from the 2nd finds none. Ada's filter finds
  // one although Ada:Gala has a record too.
  const Case cases[] = {
      {"<TimeTrackingEntityFilter><FullName>Ada</FullName></TimeTrackingEntityFilter>", "1"},
      {"<TxnDateRangeFilter><FromTxnDate>2026-12-02</FromTxnDate></TxnDateRangeFilter>", "0"},
      {"<TxnID>" + id + "</TxnID>", "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(At(Send("<TimeTrackingQueryRq>" + c.filter + "</TimeTrackingQueryRq>"), "count(//TimeTrackingRet)"), c.count)
        << c.filter;

  // The entity filter names records, not a customer with its jobs.
  EXPECT_EQ(ErrorOf([&] {
              Send("<TimeTrackingQueryRq><TimeTrackingEntityFilter><FullNameWithChildren>Ada</FullNameWithChildren>"
                   "</TimeTrackingEntityFilter></TimeTrackingQueryRq>");
            }),
            std::uint32_t(qbxmlrp::kErrParse));
  EXPECT_EQ(At(Send("<TxnDelRq><TxnDelType>TimeTracking</TxnDelType><TxnID>" + id + "</TxnID></TxnDelRq>"), "//@statusCode"), "0");
  // The same delete a second time finds no such transaction and answers 3120.
  EXPECT_EQ(At(Send("<TxnDelRq><TxnDelType>TimeTracking</TxnDelType><TxnID>" + id + "</TxnID></TxnDelRq>"), "//@statusCode"), "3120");
  // Three were added and one deleted; the modify changed its record in place and made no new one.
  EXPECT_EQ(At(Send("<TimeTrackingQueryRq/>"), "count(//TimeTrackingRet)"), "2");
}

}  // namespace
}  // namespace qbxmlrp_test
