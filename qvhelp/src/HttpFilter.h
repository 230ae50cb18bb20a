// The pluggable-protocol object of the help library. Nothing in the program creates it; its
// members only write trace lines and Read hands out a fixed test text.
#pragma once

#include <cstdint>

#include "Server.h"

namespace qvhelp {

constexpr IID IID_IInternetProtocolRoot = com::MakeGuid("79EAC9E3-BAF9-11CE-8C82-00AA004BA90B");
constexpr IID IID_IInternetProtocol = com::MakeGuid("79EAC9E4-BAF9-11CE-8C82-00AA004BA90B");

class CHttpFilter : public com::Object {
 public:
  static constexpr char kTestText[] = "qvhelp test";  // 11 bytes

  // IUnknown and the two protocol interfaces only: the class has no dispatch interface.
  HRESULT QueryInterface(const IID& wanted, void** out) override;

  HRESULT Start();
  HRESULT Continue();
  HRESULT Abort();
  HRESULT Terminate();
  HRESULT Suspend() { return E_NOTIMPL; }
  HRESULT Resume() { return E_NOTIMPL; }
  // Copies as much of the test text as the buffer holds.
  HRESULT Read(void* buffer, std::uint32_t size, std::uint32_t* read);
  HRESULT Seek();
  HRESULT LockRequest();
  HRESULT UnlockRequest();

 private:
  ServerLock Lock;
};

// A debugger-output line of at most 511 characters.
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qvhelp
