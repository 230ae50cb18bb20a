#include "tarvex/HandlerText.h"

namespace tarvex {

std::vector<std::string> SplitHandlerText(std::string_view text) {
  std::vector<std::string> parts;
  for (;;) {
    auto at = text.find("::");
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 2);
  }
}

}  // namespace tarvex
