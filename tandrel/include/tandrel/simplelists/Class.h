// `Class`: one entry of the class list, which transactions and their lines point to. Classes
// are added, never modified, through the library; callers get them from `Classes`.
#pragma once

#include "tandrel/simplelists/SimpleListElement.h"

namespace tandrel {

inline constexpr ListTraits kClassTraits{"Class", 10, 13, true, false};
inline constexpr SimpleListKind kClassKind{
    .traits = kClassTraits, .activeAsDigit = false, .addOnlySetters = false, .userDataAfterState = true};

class Class : public SimpleListElement {
 public:
  Class() : SimpleListElement(kClassKind) {}
};

}  // namespace tandrel
