// The caption of a merge key as the merge-field picker lists it ("Last Gift Amount" for
// lastPaymentAmountAll), the key compared without regard to case; empty for a key the program
// does not caption (a module's field brings its own name).
#pragma once

#include <string_view>

namespace donors::templates {

std::string_view FieldCaption(std::string_view key);

}  // namespace donors::templates
