// The error collection's keys and positions, and the event relay's by-reference answer.
#include <gtest/gtest.h>

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/qcErrors.h"

namespace tandrel {
namespace {

// Exercises the error collection and then the event relay. The first test grows and shrinks one
// collection, so its expected counts depend on the order of the steps. The second connects a
// handler to a sink and checks that a change to the parameter travels back to the caller, and that
// a disabled sink delivers nothing.
TEST(ErrorCollection, EntriesByPositionAndKey) {
  auto errors = com::MakeObject<qcErrors>();
  errors->Add(qErrorValidateFailed, "3", "The line is not valid.");
  errors->Add(qErrorValidateFailed, "3", "The line is not valid.");
  EXPECT_EQ(errors->Count(), 2);
  EXPECT_EQ(errors->Item(com::Variant(1))->Number(), qErrorValidateFailed);
  EXPECT_EQ(errors->Item(com::Variant(1))->Field(), "3");
  EXPECT_EQ(errors->Item(com::Variant(2))->Key(), "");

  // The result is the new entry's position, 3. Its key is the text "0"; the earlier entries have
  // empty keys and may therefore repeat.
  EXPECT_EQ(errors->AddObject(com::MakeObject<qcError>(3100, "Name", "in use", "0")), 3);
  EXPECT_EQ(errors->Item(com::Variant("0"))->Description(), "in use");
  EXPECT_THROW(errors->AddObject(com::MakeObject<qcError>(1, "", "", "0")), com::ComError);
  EXPECT_EQ(errors->Count(), 3);
  EXPECT_THROW(errors->Item(com::Variant(4)), com::ComError);
  EXPECT_THROW(errors->Item(com::Variant("nine")), com::ComError);

  // Removes by key first, then by position, leaving one of three entries.
  errors->Remove(com::Variant("0"));
  errors->Remove(com::Variant(1));
  EXPECT_EQ(errors->Count(), 1);

  auto before = errors->NewEnum();
  errors->Clear();
  EXPECT_EQ(errors->Count(), 0);
  com::Variant item;
  EXPECT_EQ(before->Next(1, &item, nullptr), com::S_OK);  // the old entries are still walked
}

// A transaction's handler: answers the tax-code query by emptying the parameter.
class Handler : public com::Object {
 public:
  int calls = 0;
  // Both parameters are references, so assigning to param changes the caller's own Variant.
  void qoEvent(com::Variant& id, com::Variant& param) {
    ++calls;
    if (id.ToInt32() == qoEventItemTaxCodeQuery) param = com::Variant("");
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Handler>("Handler").Method("qoEvent", &Handler::qoEvent).Done();
    return table;
  }
};

TEST(EventRelay, AHandlersAnswerReachesTheCaller) {
  auto sink = com::MakeObject<qcEventSink>();
  auto handler = com::MakeObject<Handler>();
  std::uint32_t cookie = 0;
  sink->Events().Advise(handler.get(), cookie);
  com::Variant id(static_cast<std::int32_t>(qoEventItemTaxCodeQuery)), param("State Tax");
  sink->Raise(id, param);
  EXPECT_EQ(handler->calls, 1);
  EXPECT_EQ(param.ToString(), "");

  // With the sink disabled, the handler stays connected but is not called, and the parameter keeps
  // its text.
  sink->SetDisabled(true);
  com::Variant again("County Tax");
  sink->Raise(id, again);
  EXPECT_EQ(handler->calls, 1);
  EXPECT_EQ(again.ToString(), "County Tax");
}

}  // namespace
}  // namespace tandrel
