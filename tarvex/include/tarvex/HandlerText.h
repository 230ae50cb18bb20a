// Handler texts: a handler kind and its parameters separated by "::".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

// The pieces of `text` between the "::" separators, in order (one piece when there is none).
std::vector<std::string> SplitHandlerText(std::string_view text);

}  // namespace tarvex
