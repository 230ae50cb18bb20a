// The public face of the Jet Format function (see format.h).
#include "ado/format.h"

#include "jet_format.h"

namespace ado {

std::string Format(const com::Variant& value, std::string_view pattern) { return detail::JetFormat(value, pattern); }

}  // namespace ado
