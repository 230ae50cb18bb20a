/*
 * Answers the protocol calls without moving any data over a network: apart from QueryInterface,
 * each method here passes a fixed text to TraceLine and reports S_OK, and no call depends on an
 * earlier one.
 */
#include "HttpFilter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "idb/Messages.h"

namespace qvhelp {

void TraceLine(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  derozav::Trace(line);
}

HRESULT CHttpFilter::QueryInterface(const IID& wanted, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The reference is taken for the caller before the pointer goes out, so the caller owes one
  // Release.
  if (wanted == com::IID_IUnknown || wanted == IID_IInternetProtocolRoot || wanted == IID_IInternetProtocol) {
    AddRef();
    *out = static_cast<IUnknown*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT CHttpFilter::Start() {
  TraceLine("CHttpFilter::Start ()\n");
  return S_OK;
}
HRESULT CHttpFilter::Continue() {
  TraceLine("CHttpFilter::Continue ()\n");
  return S_OK;
}
HRESULT CHttpFilter::Abort() {
  TraceLine("CHttpFilter::Abort ()\n");
  return S_OK;
}
HRESULT CHttpFilter::Terminate() {
  TraceLine("CHttpFilter::Terminate ()\n");
  return S_OK;
}
HRESULT CHttpFilter::Read(void* buffer, std::uint32_t size, std::uint32_t* read) {
  TraceLine("CHttpFilter::Read()\n");
  // sizeof counts the closing zero, so one is taken off and 11 bytes remain: a size of 4 copies 4
  // bytes, a size of 100 copies 11, and a null buffer copies none.
  const std::uint32_t n = buffer ? std::min<std::uint32_t>(size, sizeof kTestText - 1) : 0;
  if (n) std::memcpy(buffer, kTestText, n);
  if (read) *read = n;
  return S_OK;
}
HRESULT CHttpFilter::Seek() {
  TraceLine("CHttpFilter::Seek()\n");
  return S_OK;
}
HRESULT CHttpFilter::LockRequest() {
  TraceLine("CHttpFilter::LockRequest()\n");
  return S_OK;
}
HRESULT CHttpFilter::UnlockRequest() {
  TraceLine("CHttpFilter::UnlockRequest()\n");
  return S_OK;
}

}  // namespace qvhelp
