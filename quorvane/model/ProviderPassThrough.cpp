// Name lookup and call routing to the provider.
#include "model/ProviderPassThrough.h"

#include "com/error.h"

namespace quorvane {

com::HRESULT ProviderPassThrough::Pass(com::HRESULT hr) {
  if (com::Succeeded(hr)) return hr;
  auto info = com::TakeErrorInfo();
  if (!info) return hr;
  // Raised again as the provider left it: an empty source stays empty.
  if (!info->description.empty()) throw com::ComError::PassedOn(hr, info->source, info->description);
  com::SetErrorInfo(std::move(*info));  // the provider's source stays the caller's to read
  return hr;
}

com::HRESULT ProviderPassThrough::ResolveName(std::string_view name, com::DISPID& id) {
  com::IDispatch* target = Target();
  if (!target) return com::DISP_E_UNKNOWNNAME;
  com::DISPID inner = 0;
  com::HRESULT hr = target->GetIDsOfNames(name, inner);
  if (com::Failed(hr)) return hr;
  // A provider member numbered below 0 (its enumerator, -4) gets an id under the offset: the
  // name is found, and a call of it is routed to this object's own members like any such id.
  id = inner + kOffset;
  return hr;
}

com::HRESULT ProviderPassThrough::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                                com::Variant* result, com::ExcepInfo* excep) {
  com::IDispatch* target = Target();
  if (id < kOffset || !target) return com::DISP_E_MEMBERNOTFOUND;
  return target->Invoke(id - kOffset, flags, args, result, excep);
}

bool ProviderPassThrough::IsCalledDynamic(com::DISPID id) {
  com::IDispatch* target = Target();
  return target && id >= kOffset && com::IsCalledMember(target, id - kOffset);
}

}  // namespace quorvane
