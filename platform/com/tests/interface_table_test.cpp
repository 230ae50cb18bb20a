// The global interface table: register, fetch (a reference of the caller's own), revoke, and
// the answers for cookies that name nothing.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "com/dispatch.h"
#include "com/interface_table.h"

namespace com {
namespace {

// Follows the interface table through an object's reference count: registering adds the table's
// reference, each fetch adds one for the caller, and revoking gives the table's back. The tests
// share the one table that Instance() returns, so each registration that succeeds is revoked
// before its test ends. Calls that cannot succeed must return an error and clear their output.
class Held : public Object {};

TEST(InterfaceTableTest, AFetchIsANewReferenceUntilTheCookieIsRevoked) {
  auto& table = GlobalInterfaceTable::Instance();
  ComPtr<Held> object = MakeObject<Held>();
  const std::uint32_t before = object->RefCount();
  std::uint32_t cookie = 0;
  ASSERT_EQ(table.RegisterInterfaceInGlobal(static_cast<IDispatch*>(object.get()), IID_IDispatch, cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(object->RefCount(), before + 1);  // the table's own
  {
    // The inner scope ends this reference before the revoke, so the count can fall back to exactly
    // its starting value.
    ComPtr<IDispatch> fetched = table.Fetch<IDispatch>(cookie);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched.get(), static_cast<IDispatch*>(object.get()));
    EXPECT_EQ(object->RefCount(), before + 2);
  }
  EXPECT_EQ(table.RevokeInterfaceFromGlobal(cookie), S_OK);
  EXPECT_EQ(object->RefCount(), before);
  // Starts non-null, so the null check below proves that the failed call cleared it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(table.GetInterfaceFromGlobal(cookie, IID_IDispatch, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(table.RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
}

TEST(InterfaceTableTest, RegistrationFailsForNothingAndForAnInterfaceTheObjectLacks) {
  auto& table = GlobalInterfaceTable::Instance();
  // Starts at 7, so the zero below must have been written by the failed registration.
  std::uint32_t cookie = 7;
  EXPECT_EQ(table.RegisterInterfaceInGlobal(nullptr, IID_IDispatch, cookie), E_INVALIDARG);
  EXPECT_EQ(cookie, 0u);
  ComPtr<Held> object = MakeObject<Held>();
  EXPECT_EQ(table.RegisterInterfaceInGlobal(static_cast<IDispatch*>(object.get()), IID_IEnumVARIANT, cookie),
            E_NOINTERFACE);
  EXPECT_EQ(cookie, 0u);
}

TEST(InterfaceTableTest, ThreadsFetchAtOnceEachWithItsOwnReference) {
  auto& table = GlobalInterfaceTable::Instance();
  ComPtr<Held> object = MakeObject<Held>();
  std::uint32_t cookie = 0;
  ASSERT_EQ(table.RegisterInterfaceInGlobal(static_cast<IDispatch*>(object.get()), IID_IDispatch, cookie), S_OK);
  std::vector<std::thread> threads;
  // Atomic because four threads add to it; 4 threads times 1000 fetches gives the 4000 expected
  // below.
  std::atomic<int> found{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i)
        if (table.Fetch<IDispatch>(cookie)) ++found;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(found.load(), 4000);
  EXPECT_EQ(table.RevokeInterfaceFromGlobal(cookie), S_OK);
}

}  // namespace
}  // namespace com
