// Reading and writing the option properties.
#include <string>

#include "EngineFrame.h"
#include "com/strings.h"
#include "server/ArgumentShapes.h"
#include "server/OptionTable.h"
#include "server/engine.h"

namespace plotara::server {

using com::Variant;

// Ignores case and returns the first match, or -1. Test for -1 before converting to the
// std::size_t that ReadOption and WriteOption take: neither checks its index.
int FindOption(std::string_view name) {
  for (std::size_t i = 0; i < kOptionCount; ++i)
    if (com::EqualsNoCase(kOptions[i].name, name)) return static_cast<int>(i);
  return -1;
}

Variant Tengine::ReadOption(std::size_t option) {
  const OptionDef& o = kOptions[option];
  return InFrame([&]() -> Variant {
    // A query has the option's code on the right and 0 on the left.
    Variant v = CallDyadic("chQuery", Variant(o.code), Variant(std::int32_t{0}));
    switch (o.kind) {
      case OptionKind::Text: return Variant(v.ToString());
      case OptionKind::Real: return Variant(v.ToDouble());
      case OptionKind::Single: return Variant(static_cast<float>(v.ToDouble()));
      case OptionKind::Whole: return Variant(WholeNumber(v));
      // A margin is read as a whole number but returned as a double.
      case OptionKind::Margin: return Variant(static_cast<double>(WholeNumber(v)));
      case OptionKind::Any:
        if (v.IsArray() && v.RawArray()->elementType() != com::VT_VARIANT) return CoerceArray(v, com::VT_VARIANT);
        return v;
    }
    return v;
  });
}

void Tengine::WriteOption(std::size_t option, const Variant& value) {
  const OptionDef& o = kOptions[option];
  InFrame([&] {
    Variant right;
    switch (o.kind) {
      case OptionKind::Text: right = Variant(value.ToString()); break;
      case OptionKind::Real: case OptionKind::Margin: right = Variant(value.ToDouble()); break;
      // Rounding to single comes first, so 0.1 is sent as about 0.1000000015.
      case OptionKind::Single: right = Variant(static_cast<double>(value.ToSingle())); break;
      // Whole numbers travel as text: 12 is sent as "12".
      case OptionKind::Whole: right = Variant(std::to_string(value.ToInt32())); break;
      case OptionKind::Any:
        // A zero writtenAs means that the value goes over uncoerced.
        right = o.writtenAs ? CoerceArray(value, o.writtenAs) : Variant(value.Deref());
        break;
    }
    // A write has the value on the right and the code on the left, the reverse of a query.
    CallDyadic("chFix", right, Variant(o.code));
  });
}

}  // namespace plotara::server
