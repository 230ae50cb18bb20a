// User accounts and their administration on a Jet file.
#include "com/enum.h"
#include "testing/slot_order.h"
#include "users_cases.h"

namespace benivo::sectest {
namespace {

class JetUsers : public UsersFixture {};
BV_USERS_TESTS(JetUsers)

// Late binders see the user's and the collection's members in these slots; the collection's
// enumerator is named NewEnum and for-each walks the users in the order of adding.
TEST(UsersMembers, TheirSlotsAndTheEnumerator) {
  auto users = com::MakeObject<Users>();
  testing_support::ExpectOnlyMembers(users->Table(), "Count Add Remove Item NewEnum FromId");
  EXPECT_EQ(com::DispIdOf(users.get(), "NewEnum"), com::DISPID_NEWENUM);
  EXPECT_EQ(com::DispIdOf(users.get(), "Item"), com::DISPID_VALUE);
  testing_support::ExpectOnlyMembers(com::MakeObject<User>()->Table(),
                                     "id AssignToId Name SigninName CanActivate Active Role LastSignin HasPassword "
                                     "AllowCustomOperation ResetPassword ChangePassword GetEmailPreferences "
                                     "SetEmailPreferences");
  for (auto [name, id] : {std::pair{"Ann", 7}, std::pair{"Ben", 3}}) {
    auto user = com::MakeObject<User>();
    user->Init(name, id, 0, true, roleUser);
    users->AddKeyed(user);
  }
  std::vector<std::string> names;
  com::ForEach(com::Variant(com::ComPtr<com::IDispatch>(users)),
               [&](const com::Variant& u) { names.push_back(com::Get(u, "Name").ToDisplayString()); });
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Ben"}));
  EXPECT_EQ(com::Get(com::Call(com::Variant(com::ComPtr<com::IDispatch>(users)), "FromId", 3), "Name").ToDisplayString(),
            "Ben");
}

}  // namespace
}  // namespace benivo::sectest
