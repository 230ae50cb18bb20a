// The open-ended automation interface of the document and security objects: a name their own
// table does not know is looked up in the provider's IDispatch and reached with the provider's
// dispatch id raised by 1000; calls with an id of 1000 or more go to the provider unchanged.
#pragma once

#include "com/dispatch.h"
#include "com/dynamic_members.h"

namespace quorvane {

class ProviderPassThrough : public com::Object, public com::DynamicMemberKinds {
 public:
  static constexpr com::DISPID kOffset = 1000;

  // A provider's failure as the member's answer: with the provider's error text it is raised
  // again so that the caller gets the text; without one it is the plain HRESULT.
  static com::HRESULT Pass(com::HRESULT hr);

  // A provider's method stays a method: a page's `App.Security.SigninToNewDatabase(path)` is
  // one call with its argument, not a read of the member followed by a call of its value.
  bool IsCalledDynamic(com::DISPID id) override;

 protected:
  // The provider's IDispatch, or null when there is none.
  virtual com::IDispatch* Target() const = 0;

  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                             com::Variant* result, com::ExcepInfo* excep) override;
};

}  // namespace quorvane
