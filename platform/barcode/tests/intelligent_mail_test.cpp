// The Intelligent Mail encoder against the four examples the USPS-B-3200 standard publishes (one
// for each routing length), the codes it refuses, and the automation class by CLSID.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "barcode/IntelligentMailEncoder.h"
#include "barcode/intelligent_mail.h"
#include "com/late.h"
#include "com/registry.h"

namespace barcode {
namespace {

// Two tables drive these tests: codes with their expected bars, and bad codes with words their
// error text must hold. The same rows run first through the typed functions, then through encoders
// created from a registry, so both layers are held to the same answers. The later tests cover what
// the class adds: state that is replaced by each encoding, a separate object for each creation,
// and access by name that agrees with the interface.
struct Example {
  const char* tracking;
  const char* routing;
  const char* bars;
};

// Its 20 digits with 1 in second place pass every tracking check, so the refused rows that use it
// fail on the routing code alone.
constexpr const char* kTracking = "01234567094987654321";

// The standard's published examples: one tracking code with no routing code, a ZIP, a ZIP+4
// and a ZIP+4 with delivery point.
const Example kPublished[] = {
    {kTracking, "", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {kTracking, "01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {kTracking, "012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {kTracking, "01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
};

// The text is matched as a fragment, so the wording around it may change without breaking a row.
struct Refusal {
  const char* tracking;
  const char* routing;
  const char* says;  // words the error text holds
};

// Some rows break two rules and so pin the order of the checks: the tracking code ending in "-"
// has 21 characters, yet must be refused for its character and not its length, because digits are
// tested first. The routing code "0123 " has an allowed length of 5, so only the digit test can
// catch it.
const Refusal kRefused[] = {
    {"", "", "20 digits; it has 0"},
    {"0123456709498765432", "01234", "20 digits; it has 19"},
    {"012345670949876543210", "01234", "20 digits; it has 21"},
    {"0123456709498765432A", "", "tracking code may hold only the digits"},
    {"01234567094987654321-", "", "tracking code may hold only the digits"},
    {" 1234567094987654321", "", "tracking code may hold only the digits"},
    {"05234567094987654321", "01234", "second digit"},
    {"09234567094987654321", "", "second digit"},
    {kTracking, "0123", "0, 5, 9 or 11 digits; it has 4"},
    {kTracking, "012345", "0, 5, 9 or 11 digits; it has 6"},
    {kTracking, "0123456789", "0, 5, 9 or 11 digits; it has 10"},
    {kTracking, "012345678912", "0, 5, 9 or 11 digits; it has 12"},
    {kTracking, "01234-5678", "routing code may hold only the digits"},
    {kTracking, "0123 ", "routing code may hold only the digits"},
    {kTracking, "-", "routing code may hold only the digits"},
};

TEST(IntelligentMail, EncodesThePublishedExamplesOfEveryRoutingLength) {
  for (const Example& e : kPublished) {
    SCOPED_TRACE(e.routing);
    IntelligentMailBars result = EncodeIntelligentMail(e.tracking, e.routing);
    EXPECT_TRUE(result);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.bars, e.bars);
  }
}

TEST(IntelligentMail, RefusesBadCodesWithATextAndNoBars) {
  for (const Refusal& r : kRefused) {
    SCOPED_TRACE(std::string(r.tracking) + " / " + r.routing);
    IntelligentMailBars result = EncodeIntelligentMail(r.tracking, r.routing);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.bars, "");
    EXPECT_NE(result.error.find(r.says), std::string::npos) << result.error;
    // The encoder must pass on the check's sentence unchanged, which shows the pair was refused
    // before zint was asked.
    EXPECT_EQ(CheckIntelligentMailCodes(r.tracking, r.routing), result.error);
  }
}

// Each thread encodes with its own thread_local symbol; sharing one would let a thread clear the
// symbol while another reads its bars.
TEST(IntelligentMail, EncodesTheSameOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same element and no lock is needed.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 200; ++i) {
        // The offset by t keeps the threads on different examples at equal steps: at i = 2, thread
        // 0 takes row 2 and thread 3 takes row (3 + 2) % 4 = 1.
        const Example& e = kPublished[(t + i) % 4];
        if (EncodeIntelligentMail(e.tracking, e.routing).bars != e.bars) ++wrong[t];
      }
    });
  }
  // The counters may be read only after every thread has been joined.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// GoogleTest builds a new fixture for each test, so each one starts with its own registry holding
// just the barcode class.
class IntelligentMailEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterBarcodeClasses(registry_); }

  // A new encoder by CLSID, through its interface, as the mailing code makes one.
  com::ComPtr<IIntelligentMailEncoder> Create() {
    com::ComPtr<com::IUnknown> unknown;
    // An ASSERT cannot be used in a function that returns a value, so the callers test the pointer
    // themselves before using it.
    EXPECT_EQ(registry_.CreateInstance("{5FF50C48-151F-4913-A052-EEF44DCF4D53}", unknown), com::S_OK);
    return unknown.As<IIntelligentMailEncoder>();
  }

  static std::string Bars(IIntelligentMailEncoder& e) {
    // The starting text proves that the getter writes its argument even when the answer is empty;
    // an untouched string would fail the comparison.
    std::string s = "unread";
    EXPECT_EQ(e.GetBarString(s), com::S_OK);
    return s;
  }
  static std::string Error(IIntelligentMailEncoder& e) {
    std::string s = "unread";
    EXPECT_EQ(e.GetErrorText(s), com::S_OK);
    return s;
  }

  com::ClassRegistry registry_;
};

TEST_F(IntelligentMailEncoderTest, EncodesThroughItsInterface) {
  for (const Example& e : kPublished) {
    SCOPED_TRACE(e.routing);
    com::ComPtr<IIntelligentMailEncoder> encoder = Create();
    ASSERT_TRUE(encoder);
    ASSERT_EQ(encoder->Encode(e.tracking, e.routing), com::S_OK);
    EXPECT_EQ(Bars(*encoder), e.bars);
    EXPECT_EQ(Error(*encoder), "");
    std::string tracking, routing;
    encoder->GetTrackingCode(tracking);
    encoder->GetRoutingCode(routing);
    EXPECT_EQ(tracking, e.tracking);
    EXPECT_EQ(routing, e.routing);
  }
}

// The same object is used for all rows, so anything kept from an earlier encoding would show up in
// a later one.
TEST_F(IntelligentMailEncoderTest, ARefusalAfterASuccessLeavesNoBarsOfEither) {
  com::ComPtr<IIntelligentMailEncoder> encoder = Create();
  ASSERT_TRUE(encoder);
  for (const Refusal& r : kRefused) {
    SCOPED_TRACE(std::string(r.tracking) + " / " + r.routing);
    // Encoding a good pair before each refusal gives the object bars and codes to lose; without it
    // the empty checks below would pass on a new encoder too.
    ASSERT_EQ(encoder->Encode(kPublished[3].tracking, kPublished[3].routing), com::S_OK);
    // A refusal is not a failed call, hence S_OK here as well.
    ASSERT_EQ(encoder->Encode(r.tracking, r.routing), com::S_OK);
    EXPECT_EQ(Bars(*encoder), "");
    EXPECT_NE(Error(*encoder).find(r.says), std::string::npos);
    std::string tracking = "x";
    encoder->GetTrackingCode(tracking);
    EXPECT_EQ(tracking, "");
  }
  // and a success after a refusal clears the error text
  ASSERT_EQ(encoder->Encode(kPublished[1].tracking, kPublished[1].routing), com::S_OK);
  EXPECT_EQ(Error(*encoder), "");
  EXPECT_EQ(Bars(*encoder), kPublished[1].bars);
}

TEST_F(IntelligentMailEncoderTest, EveryCreationIsANewEmptyEncoder) {
  com::ComPtr<IIntelligentMailEncoder> first = Create();
  ASSERT_TRUE(first);
  // Four digits are refused, which leaves an error text in the first encoder that the second must
  // not show.
  first->Encode("0123", "");
  com::ComPtr<IIntelligentMailEncoder> second = Create();
  ASSERT_TRUE(second);
  // Both objects are still held here, so different addresses do mean different objects; a released
  // one could have had its memory reused.
  EXPECT_NE(static_cast<void*>(first.get()), static_cast<void*>(second.get()));
  EXPECT_EQ(Bars(*second), "");
  EXPECT_EQ(Error(*second), "");
  EXPECT_NE(Error(*first), "");
}

TEST_F(IntelligentMailEncoderTest, AnswersTheSameMembersByName) {
  com::ComPtr<com::IDispatch> encoder = registry_.CreateObject("{5FF50C48-151F-4913-A052-EEF44DCF4D53}");
  EXPECT_TRUE(com::Call(encoder, "Encode", kTracking, "012345678").ToBool());
  EXPECT_EQ(com::Get(encoder, "BarString").ToString(), kPublished[2].bars);
  // Lower case on purpose: member names are found whatever their case.
  EXPECT_EQ(com::Get(encoder, "errortext").ToString(), "");
  EXPECT_EQ(com::Get(encoder, "TrackingCode").ToString(), kTracking);
  EXPECT_EQ(com::Get(encoder, "RoutingCode").ToString(), "012345678");
  // By name, a refusal comes back as False and not as a raised error, and it empties the bars of
  // the success above.
  EXPECT_FALSE(com::Call(encoder, "Encode", kTracking, "0123").ToBool());
  EXPECT_EQ(com::Get(encoder, "BarString").ToString(), "");
  EXPECT_NE(com::Get(encoder, "ErrorText").ToString(), "");
  // The interface's slots are the members' DISPIDs, in order.
  const char* names[] = {"BarString", "TrackingCode", "ErrorText", "RoutingCode", "Encode"};
  // DISPIDs count from 1 and the array from 0, so BarString at i = 0 must be 1 and Encode at i = 4
  // must be 5; reordering the dispatch table breaks this.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(com::DispIdOf(encoder.get(), names[i]), i + 1) << names[i];
  // The interface is reachable from the dispatch face, and shares its identity.
  com::ComPtr<IIntelligentMailEncoder> typed = encoder.As<IIntelligentMailEncoder>();
  ASSERT_TRUE(typed);
  // COM compares objects by their IUnknown pointer, so asking for it from either interface must
  // give the same address.
  EXPECT_EQ(typed.As<com::IUnknown>().get(), encoder.As<com::IUnknown>().get());
}

}  // namespace
}  // namespace barcode
