// Building XPath expressions from values: a value goes into a predicate as a literal that
// no quote in it can end early.
#pragma once

#include <string>
#include <string_view>

namespace xml {

// 'value' when it has no apostrophe, "value" when it has no double quote, otherwise a
// concat() of pieces (a value with both kinds of quote).
std::string XPathLiteral(std::string_view value);

}  // namespace xml
