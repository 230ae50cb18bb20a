// UTF-8 ↔ JavaScript strings (UTF-16), with a copy-free path for ASCII, which names and most
// texts are.
#include "js.h"

#include <vector>

#include "com/strings.h"

namespace script::detail {

namespace {

JSStringRef Create(std::string_view utf8) {
  constexpr std::size_t kStack = 128;
  JSChar stack[kStack] = {};
  bool ascii = true;
  for (unsigned char c : utf8)
    if (c >= 0x80) { ascii = false; break; }
  if (ascii) {
    std::vector<JSChar> heap;
    JSChar* out = stack;
    if (utf8.size() > kStack) {
      heap.resize(utf8.size());
      out = heap.data();
    }
    for (std::size_t i = 0; i < utf8.size(); ++i) out[i] = static_cast<unsigned char>(utf8[i]);
    return JSStringCreateWithCharacters(out, utf8.size());
  }
  std::u16string wide = com::Utf8ToUtf16(utf8);
  return JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(wide.data()), wide.size());
}

}  // namespace

JsString::JsString(std::string_view utf8) : s_(Create(utf8)) {}

std::string ToUtf8(JSStringRef s) {
  const JSChar* p = JSStringGetCharactersPtr(s);
  const std::size_t n = JSStringGetLength(s);
  std::string out;
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] >= 0x80) {
      return com::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(p), n));
    }
    out[i] = static_cast<char>(p[i]);
  }
  return out;
}

std::string ToUtf8(JSContextRef ctx, JSValueRef v) {
  JSValueRef ex = nullptr;
  JSStringRef s = JSValueToStringCopy(ctx, v, &ex);
  if (!s) return {};
  JsString held(s);
  return ToUtf8(s);
}

JSValueRef MakeString(JSContextRef ctx, std::string_view utf8) {
  JsString s(utf8);
  return JSValueMakeString(ctx, s.get());
}

JSValueRef GetProperty(JSContextRef ctx, JSObjectRef obj, const char* name) {
  JSStringRef n = JSStringCreateWithUTF8CString(name);
  JSValueRef ex = nullptr;
  JSValueRef v = JSObjectGetProperty(ctx, obj, n, &ex);
  JSStringRelease(n);
  return v && !ex ? v : JSValueMakeUndefined(ctx);
}

}  // namespace script::detail
