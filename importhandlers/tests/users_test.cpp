// The user handler on a users table like the application's (no sign-in column, users known by
// full name): names matched without regard to case or blanks, blank names giving the default, a
// new user made inactive with its assigned-to entry once, and refused (id 0) without the right; and the
// import task handler's follow-up conversions.
#include <gtest/gtest.h>

#include "handler_fixture.h"
#include "host/Application.h"
#include "importhandlers/ImportHandler.h"
#include "importhandlers/UserHandler.h"
#include "procedures/accessors.h"

namespace bvhandler {
namespace {

class UserHandlerTest : public HandlerTest {
 protected:
  void SetUp() override {
    Exec(in, {"CREATE TABLE Donors (ID LONG, Owner TEXT(50))", "INSERT INTO Donors VALUES (1, 'jsmith')",
              "INSERT INTO Donors VALUES (2, ' JSMITH ')", "INSERT INTO Donors VALUES (3, '  ')",
              "INSERT INTO Donors VALUES (4, 'newbie')", "INSERT INTO Donors VALUES (5, NULL)"});
    Exec(out, {"CREATE TABLE INTERNAL_users (userId COUNTER PRIMARY KEY, fullName TEXT(100), roleId LONG DEFAULT 2, "
               "deleted LONG DEFAULT 0, active LONG DEFAULT -1)",
               "INSERT INTO INTERNAL_users (fullName) VALUES ('Admin')", "INSERT INTO INTERNAL_users (fullName) VALUES ('jsmith')",
               "INSERT INTO INTERNAL_users (fullName) VALUES ('Ann')", "INSERT INTO INTERNAL_users (fullName) VALUES ('ANN')",
               "CREATE TABLE donor_list_assignedto (id COUNTER PRIMARY KEY, [value] TEXT(100), description TEXT(50), "
               "[order] LONG, [default] BIT, visible BIT, FKuserid LONG)",
               "INSERT INTO donor_list_assignedto ([value], description, [order], [default], visible, FKuserid) "
               "VALUES ('Admin', '', 3, 1, 1, 1)"});
    admin->role = 4;
    app->security->currentUser = admin;
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
    Variant node;
    handler->Init(node, 3);
  }
  void TearDown() override { benivo::modQuorvane::SetApplication({}); }
  Variant User(std::int32_t row, const std::string& p3 = "OWNER", const std::string& def = "7") {
    return Value(*handler, Context(out), SourceOn(row), "custom::u::DONORS::" + p3, p3, def);
  }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<hostdouble::User> admin = com::MakeObject<hostdouble::User>();
  com::ComPtr<cUserHandler> handler = com::MakeObject<cUserHandler>();
};

TEST_F(UserHandlerTest, NamesAreMatchedAndANewUserIsMadeInactiveOnce) {
  EXPECT_EQ(User(1).ToInt32(), 2);
  EXPECT_EQ(User(2).ToInt32(), 2);
  EXPECT_EQ(User(3).ToInt32(), 7);                 // blank: the default as a number
  EXPECT_EQ(User(3, "OWNER", "none").ToInt32(), 0);
  EXPECT_EQ(User(3, "OWNER", "6.5").ToInt32(), 6);  // rounded half to even
  EXPECT_EQ(User(3, "OWNER", "7.5").ToInt32(), 8);
  EXPECT_EQ(User(1, "|STATIC|ann").ToInt32(), 3);  // two equal names: the first is kept
  const std::int32_t id = User(4).ToInt32();
  EXPECT_EQ(id, 5);
  EXPECT_EQ(User(4).ToInt32(), id);
  EXPECT_EQ(Rows(out, "SELECT fullName, roleId, active FROM INTERNAL_users WHERE userId = 5"),
            std::vector<std::string>{"newbie|2|0"});
  EXPECT_EQ(Rows(out, "SELECT [value], [order], [default], visible, FKuserid FROM donor_list_assignedto ORDER BY id"),
            (std::vector<std::string>{"Admin|3|1|1|1", "newbie|4|1|1|5"}));
  EXPECT_THROW(User(5), com::ComError);  // a Null is no name
  // The cache's own members show the users read (the first of two equal names) and the one added.
  EXPECT_EQ(handler->Count(), 4);
  EXPECT_EQ(com::Get(handler->Item(Variant("JSMITH")), "UserId").ToInt32(), 2);
  EXPECT_EQ(com::Get(handler->Item(Variant("ann")), "UserId").ToInt32(), 3);
  handler->Remove(Variant("newbie"));
  EXPECT_EQ(handler->Count(), 3);
  handler->Reset();
  EXPECT_EQ(handler->Count(), 0);
}

// Each handler object reads the users at its first value and keeps what it read: a name
// changed in the table afterwards reaches only a handler that reads later.
TEST_F(UserHandlerTest, EachHandlerObjectReadsTheUsersOnce) {
  EXPECT_EQ(User(1, "|STATIC|ANN").ToInt32(), 3);
  Exec(out, {"UPDATE INTERNAL_users SET fullName = 'Bea' WHERE userId = 3"});
  EXPECT_EQ(User(1, "|STATIC|ANN").ToInt32(), 3);

  auto second = com::MakeObject<cUserHandler>();
  Variant node;
  second->Init(node, 3);
  auto value = [&](const std::string& p3) {
    return Value(*second, Context(out), SourceOn(1), "custom::u::DONORS::" + p3, p3, "7").ToInt32();
  };
  EXPECT_EQ(value("|STATIC|BEA"), 3);
  EXPECT_EQ(value("|STATIC|ANN"), 4);
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM INTERNAL_users"), std::vector<std::string>{"4"});
}

// A new name with blanks around it is stored trimmed; the next handler finds that row again
// rather than adding the name a second time.
TEST_F(UserHandlerTest, ANewNameWithBlanksIsAddedOnceAcrossHandlers) {
  const std::int32_t id = User(1, "|STATIC|  CARL ").ToInt32();
  EXPECT_EQ(id, 5);
  auto second = com::MakeObject<cUserHandler>();
  Variant node;
  second->Init(node, 3);
  EXPECT_EQ(Value(*second, Context(out), SourceOn(1), "custom::u::DONORS::|STATIC| CARL", "|STATIC| CARL", "7").ToInt32(), id);
  EXPECT_EQ(Rows(out, "SELECT fullName FROM INTERNAL_users WHERE userId >= 5"), std::vector<std::string>{"CARL"});
}

TEST_F(UserHandlerTest, WithoutTheRightToAddUsersANewNameGivesZero) {
  admin->role = 1;
  EXPECT_EQ(User(1).ToInt32(), 2);
  EXPECT_EQ(User(4).ToInt32(), 0);
  benivo::modQuorvane::SetApplication({});
  EXPECT_EQ(User(4).ToInt32(), 0);
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM INTERNAL_users"), std::vector<std::string>{"4"});
  // Outside transfer, and for "?IGNORE?", the default text; nothing is read.
  EXPECT_EQ(User(1, "?IGNORE?").ToString(), "7");
  Variant node;
  handler->Init(node, 2);
  EXPECT_EQ(Value(*handler, Context("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nonexistent/x.bds"), SourceOn(1),
                  "custom::u::DONORS::OWNER", "OWNER", "7")
                .ToString(),
            "7");
}

using com::Variant;

// A source whose record set has one column, holding `value`, whatever its name.
class OneColumnSource : public com::Object {
 public:
  Variant value;
  Variant Value() const { return value; }
  Variant Item(const Variant&) { return Self(); }
  Variant Self() { return Variant(static_cast<com::IDispatch*>(this)); }
  const com::DispatchTable& Table() const override {
    using C = OneColumnSource;
    static const auto t = com::DispatchTable::Build<C>("Source")
                              .Get("RS", &C::Self)
                              .Get("Fields", &C::Self)
                              .Method("Item", &C::Item)
                              .Get("Value", &C::Value)
                              .Done();
    return t;
  }
};

TEST(ImportHandler, FollowUpsBecomeActions) {
  auto source = com::MakeObject<OneColumnSource>();
  auto handler = com::MakeObject<cImportHandler>();
  struct Case {
    Variant value;
    const char* text;
    const char* expected;  // "<empty>" for Empty; a date as its day number
  } cases[] = {
      {Variant(std::string("Follow-Up")), "COMMAND::GETACTIONTYPE", "2"},
      {Variant(std::string("call")), "COMMAND::GETACTIONTYPE", "<empty>"},
      {Variant(std::string("FOLLOW-UP")), "COMMAND::GETACTIONGROUP", "Task"},
      {Variant(std::string("call")), "COMMAND::GETACTIONGROUP", "call"},
      {Variant(com::Date{45000}), "COMMAND::OFFSET::7", "day 45007"},
      {Variant(std::int32_t{0}), "COMMAND::OFFSET::7", "0"},
      {Variant(std::string("0")), "COMMAND::OFFSET::7", "0"},
      {Variant(std::string("5")), "COMMAND::OFFSET::7", "57"},
      {Variant(std::int32_t{5}), "COMMAND::OFFSET::7", "12"},
      {Variant(std::string("")), "COMMAND::OFFSET::7", ""},
      {Variant(std::string("ab")), "COMMAND::OFFSET::7", "ab7"},
      {Variant(std::string("Follow-Up")), "command::GETACTIONTYPE", "<empty>"},
      {Variant::Null(), "COMMAND::GETACTIONTYPE", "<empty>"},
      {Variant::Null(), "COMMAND::GETACTIONGROUP", "<empty>"},
      {Variant::Null(), "COMMAND::OFFSET::7", "<empty>"},
      {Variant::Null(), "COMMAND::SOMETHINGELSE", "<empty>"},
  };
  const Variant src(static_cast<com::IDispatch*>(source.get()));
  for (const auto& c : cases) {
    source->value = c.value;
    const Variant v = handler->GetValue(Variant(), src, std::string("CUSTOM::t::X::DUE::") + c.text, 6, 0, "t", "X",
                                        "DUE", 0, Variant());
    const std::string shown = v.IsEmpty()                         ? "<empty>"
                              : v.Deref().vt() == com::VT_DATE ? "day " + std::to_string(static_cast<int>(v.ToDate().days))
                                                               : v.ToDisplayString();
    EXPECT_EQ(shown, c.expected) << c.text;
  }
  // A missing part raises with the handler's source in front of the description.
  source->value = Variant(std::string("x"));
  try {
    handler->GetValue(Variant(), src, "CUSTOM::t::X::DUE::COMMAND", 6, 0, "t", "X", "DUE", 0, Variant());
    ADD_FAILURE() << "a text without its operation answered";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.source(), "BVHandler");
    EXPECT_EQ(e.description(), "BVHandler...Subscript out of range");
  }
  EXPECT_TRUE(handler->GetValue(Variant(), src, "CUSTOM::t::X::?IGNORE?::COMMAND::GETACTIONGROUP", 6, 0, "t", "X",
                                "?IGNORE?", 0, Variant())
                  .IsEmpty());
}

}  // namespace
}  // namespace bvhandler
