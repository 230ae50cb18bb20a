// The one place where statement text in the Jet dialect becomes the engine's: the SQL layer's
// translator when it is built, otherwise the text as it is (with @@IDENTITY answered from the
// connection's last insert), so statements already written for the engine still run.
#pragma once

#include <string>
#include <string_view>

namespace ado::detail {

std::string ToEngineSql(std::string_view jetSql);

}  // namespace ado::detail
