// The host's dialog object and how the core reads the return values its pages set.
#include "core/DialogTemplate.h"

#include "com/error.h"
#include "com/late.h"
#include "host_access.h"

namespace benivo {

using com::Variant;

Variant ShellDialog() { return com::Get(core::Shell(), "Dialog"); }

bool IsTrueReturn(const Variant& value) {
  const Variant& v = value.Deref();
  if (v.IsBool()) return v.RawBool();
  if (v.IsNumber()) return v.ToDouble() != 0;
  if (v.IsString()) {
    try {
      return v.ToBool();
    } catch (const com::ComError&) {
      return false;
    }
  }
  return false;
}

}  // namespace benivo
