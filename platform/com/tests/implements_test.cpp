// An object answering extra interfaces: each is reached by its id, they share one reference
// count with the object, and an id it does not offer is refused.
#include "com/implements.h"

#include <gtest/gtest.h>

#include "com/dispatch.h"

namespace {

constexpr com::IID IID_IFirst = com::MakeGuid("6A1D0C11-0B7E-4F0B-9D41-2C3E5A6B7C01");
constexpr com::IID IID_ISecond = com::MakeGuid("6A1D0C11-0B7E-4F0B-9D41-2C3E5A6B7C02");
constexpr com::IID IID_IOther = com::MakeGuid("6A1D0C11-0B7E-4F0B-9D41-2C3E5A6B7C03");

class IFirst : public com::IUnknown {
 public:
  static constexpr const com::IID& iid = IID_IFirst;
  virtual int First() = 0;
};

class ISecond : public com::IUnknown {
 public:
  static constexpr const com::IID& iid = IID_ISecond;
  virtual int Second() = 0;
};

class Both final : public com::Implements<IFirst, ISecond> {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Both>("Both").Done();
    return table;
  }
  int First() override { return 1; }
  int Second() override { return 2; }
};

TEST(Implements, ExtraInterfacesShareTheObjectsCount) {
  auto object = com::MakeObject<Both>();
  IFirst* first = nullptr;
  ISecond* second = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IFirst, reinterpret_cast<void**>(&first)), com::S_OK);
  ASSERT_EQ(object->QueryInterface(IID_ISecond, reinterpret_cast<void**>(&second)), com::S_OK);
  EXPECT_EQ(first->First(), 1);
  EXPECT_EQ(second->Second(), 2);

  com::IUnknown* fromFirst = nullptr;
  com::IUnknown* fromSecond = nullptr;
  ASSERT_EQ(first->QueryInterface(com::IID_IUnknown, reinterpret_cast<void**>(&fromFirst)), com::S_OK);
  ASSERT_EQ(second->QueryInterface(com::IID_IUnknown, reinterpret_cast<void**>(&fromSecond)), com::S_OK);
  EXPECT_EQ(fromFirst, fromSecond);  // one identity

  // Four references taken above plus the smart pointer's own: releasing them all ends at one.
  fromFirst->Release();
  fromSecond->Release();
  first->Release();
  EXPECT_EQ(second->Release(), 1u);

  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(object->QueryInterface(IID_IOther, &other), com::E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
