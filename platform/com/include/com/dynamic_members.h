// What an object with dynamic members (names its member table does not know, reached through
// ResolveName and InvokeDynamic) tells a caller about them: which of them are methods. Script
// bridges ask this (through IsCalledMember) before they read `obj.Name`: a method read as a
// property would be invoked without the arguments the script goes on to pass.
#pragma once

#include "com/object.h"

namespace com {

class DynamicMemberKinds {
 public:
  // Whether dynamic member `id` must be called (a method, or a property with arguments).
  virtual bool IsCalledDynamic(DISPID id) = 0;

 protected:
  ~DynamicMemberKinds() = default;
};

}  // namespace com
