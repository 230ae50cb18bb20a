// Small helpers over JavaScriptCore's C API shared by the control and the RegExp object:
// owned strings, UTF-8 in and out, and the watchdog entry points, which the library exports
// but whose header it does not install.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <string_view>

extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef ctx, void* context);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback,
                                                   void* context);
JS_EXPORT void JSContextGroupClearExecutionTimeLimit(JSContextGroupRef group);
}

namespace script::detail {

// A JSStringRef released with the holder.
class JsString {
 public:
  explicit JsString(std::string_view utf8);
  explicit JsString(JSStringRef adopt) noexcept : s_(adopt) {}
  JsString(const JsString&) = delete;
  JsString& operator=(const JsString&) = delete;
  ~JsString() { if (s_) JSStringRelease(s_); }
  JSStringRef get() const noexcept { return s_; }

 private:
  JSStringRef s_;
};

std::string ToUtf8(JSStringRef s);
// String(v); empty when the conversion throws.
std::string ToUtf8(JSContextRef ctx, JSValueRef v);
JSValueRef MakeString(JSContextRef ctx, std::string_view utf8);

// obj[name], or undefined when it throws.
JSValueRef GetProperty(JSContextRef ctx, JSObjectRef obj, const char* name);

}  // namespace script::detail
