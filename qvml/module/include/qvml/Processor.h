// Showing an add-in's pages and windows: relative addresses get the add-in's base in front,
// remote files are fetched into the temporary folder under names built from checked ids, and
// the module context is asked to show the title bar, page and navigation bar, or a window.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "qvml/ModuleDef.h"

namespace qvml {

// The module context's UI type for a plain address.
constexpr std::int32_t uiURL = 3;
// WS_OVERLAPPEDWINDOW: a window without style words.
constexpr std::int32_t kDefaultWindowStyle = 0x00CF0000;

// One remembered page.
class ProcessorCache : public com::Object {
 public:
  std::string key, page, titlebar, navbar, title;
  std::int16_t height = 0, width = 0;
  const com::DispatchTable& Table() const override;

#define QVML_CACHE_TEXT(Name, field) \
  std::string Get##Name() const { return field; } \
  void Set##Name(const std::string& v) { field = v; }
#define QVML_CACHE_NUMBER(Name, field) \
  std::int16_t Get##Name() const { return field; } \
  void Set##Name(std::int16_t v) { field = v; }
  QVML_CACHE_TEXT(Key, key)
  QVML_CACHE_TEXT(Page, page)
  QVML_CACHE_TEXT(Titlebar, titlebar)
  QVML_CACHE_TEXT(Navbar, navbar)
  QVML_CACHE_TEXT(Title, title)
  QVML_CACHE_NUMBER(Height, height)
  QVML_CACHE_NUMBER(Width, width)
#undef QVML_CACHE_TEXT
#undef QVML_CACHE_NUMBER
};

class Processor : public com::Object {
 public:
  // 0 when the page was shown; 1 with `errStr` when it was not.
  // The bars are read as text only when the page is built afresh: a remembered page shows
  // whatever they hold.
  std::int16_t ProcessURL(const std::string& id, const std::string& url, ModuleDef& def, std::string& errStr,
                          const com::Variant& titlebar = com::Variant(std::string()), std::int16_t titlebarHeight = 56,
                          const com::Variant& navbar = com::Variant(std::string()), bool cache = true);
  // ProcessURL as scripts call it: the definition as an object, the application object (the
  // engine's own is used), the error text by reference and the optional bars, height and cache.
  com::Variant ProcessURLMember(const std::string& id, const std::string& url, com::Variant& moddef, com::Variant& app,
                                com::Variant& errStr, const com::Variant& titlebar, const com::Variant& titlebarHeight,
                                const com::Variant& navbar, const com::Variant& cache);
  std::size_t CacheSize() const { return cache_.size(); }
  const com::DispatchTable& Table() const override;

 private:
  // The entry remembered under the lower-case `key`, if any.
  bool GetCache(const std::string& key, com::ComPtr<ProcessorCache>& found) const;
  // Remembers `entry` under its lower-case key unless one is there already: entries are
  // never replaced.
  void AddCache(const com::ComPtr<ProcessorCache>& entry);

  std::map<std::string, com::ComPtr<ProcessorCache>> cache_;  // by lower-case page id
};

class WindowProcessor : public com::Object {
 public:
  // The class is kept as given: a Null one names no file, and fails only when the window is
  // asked for by it, after a remote page was fetched.
  std::int16_t ProcessURL(const std::string& url, ModuleDef& def, std::string& errStr, com::IDispatch* queryString,
                          const com::Variant& windowClass = com::Variant("*"),
                          std::int32_t windowStyle = kDefaultWindowStyle);
  com::Variant ProcessURLMember(const std::string& url, com::Variant& moddef, com::Variant& app, com::Variant& errStr,
                                com::Variant& queryString, com::Variant& windowClass, const com::Variant& windowStyle);
  const com::DispatchTable& Table() const override;
};

// The query text of a host query string: "name=value&" for each parameter, names and values
// percent-encoded; empty when there is none.
std::string QueryText(com::IDispatch* queryString);
// Whether an address is relative (holds no "://").
inline bool IsRelative(const std::string& address) { return address.find("://") == std::string::npos; }
// The local file for `address` asked of the module context, or empty when it does not exist.
std::string ExistingUIFile(ModuleDef& def, const std::string& address);

}  // namespace qvml
