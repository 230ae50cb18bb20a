// Page and window processors. A page is remembered under its lower-case id for the life of
// the add-in module that owns the processor, so a remote page is fetched once.
#include "qvml/Processor.h"

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "net/url.h"
#include "qvml/ContentLoader.h"
#include "qvml/Globals.h"
#include "qvml/WebPages.h"

namespace qvml {

std::string QueryText(com::IDispatch* queryString) {
  if (!queryString || com::Get(queryString, "Count").ToInt32() == 0) return {};
  std::string text;
  com::ForEach(com::Variant(queryString), [&](const com::Variant& name) {
    const std::string n = name.ToString();
    const com::Variant item = com::Call(queryString, "Item", n);
    const std::string value = item.IsObject() ? com::CallId(item, com::DISPID_VALUE).ToString() : item.ToString();
    text += net::PercentEncode(n) + "=" + net::PercentEncode(value) + "&";
  });
  return text;
}

std::string ExistingUIFile(ModuleDef& def, const std::string& address) {
  const std::string answer = com::Call(def.ctxt, "GetUIFile", uiURL, "file://" + address).ToString();
  const std::string path = answer.size() > 7 ? answer.substr(7) : std::string();
  return !path.empty() && Globals::Files().FileExists(path) ? answer : std::string();
}

const com::DispatchTable& ProcessorCache::Table() const {
  static const auto table = com::DispatchTable::Build<ProcessorCache>("ProcessorCache")
      .Property("Key", &ProcessorCache::GetKey, &ProcessorCache::SetKey)
      .Property("Page", &ProcessorCache::GetPage, &ProcessorCache::SetPage)
      .Property("Titlebar", &ProcessorCache::GetTitlebar, &ProcessorCache::SetTitlebar)
      .Property("Navbar", &ProcessorCache::GetNavbar, &ProcessorCache::SetNavbar)
      .Property("Title", &ProcessorCache::GetTitle, &ProcessorCache::SetTitle)
      .Property("Height", &ProcessorCache::GetHeight, &ProcessorCache::SetHeight)
      .Property("Width", &ProcessorCache::GetWidth, &ProcessorCache::SetWidth)
      .Done();
  return table;
}

bool Processor::GetCache(const std::string& key, com::ComPtr<ProcessorCache>& found) const {
  const auto at = cache_.find(com::AsciiLower(key));
  if (at == cache_.end()) return false;
  found = at->second;
  return true;
}

void Processor::AddCache(const com::ComPtr<ProcessorCache>& entry) {
  com::ComPtr<ProcessorCache> present;
  if (!GetCache(entry->key, present)) cache_.emplace(com::AsciiLower(entry->key), entry);
}

std::int16_t Processor::ProcessURL(const std::string& id, const std::string& url, ModuleDef& def, std::string& errStr,
                                   const com::Variant& titlebar, std::int16_t titlebarHeight,
                                   const com::Variant& navbar, bool cache) {
  const std::string key = com::AsciiLower(id);
  com::ComPtr<ProcessorCache> entry;
  if (!GetCache(key, entry) || !cache) {
    // A Null bar is the conversion's error, before anything is fetched or shown.
    const std::string bar = titlebar.ToString(), nav = navbar.ToString();
    entry = com::MakeObject<ProcessorCache>();
    entry->page = url;
    entry->titlebar = bar;
    entry->navbar = nav;
    entry->key = key;
    if (IsRelative(entry->page)) {
      entry->page = def.base + entry->page;
      if (!entry->titlebar.empty()) entry->titlebar = def.base + entry->titlebar;
      if (!entry->navbar.empty()) entry->navbar = def.base + entry->navbar;
    }
    if (ContentLoader::IsRemoteUrl(entry->page)) {
      if (!HostShell::Online()) {
        errStr = "This page requires you to be online";
        return 1;
      }
      // The ids name the local copies in the temporary folder: one that could leave the
      // folder is refused. A local page names no file after its id and takes any.
      if (!IsSafeId(key) || !IsSafeId(def.key)) {
        errStr = "The page id is not valid";
        return 1;
      }
      const std::string query = QueryText(com::Get(HostShell::Shell(), "QueryString").ToDispatch().get());
      const std::string prefix = TempFiles::GetTempFolder() + def.key + "-" + entry->key;
      auto fetch = [&](std::string& address, const char* suffix) {
        const std::string local = prefix + suffix;
        if (WebPages::DownloadFile(address, local, errStr, query) != 0) return false;
        address = local;
        return true;
      };
      if (!entry->titlebar.empty() && !fetch(entry->titlebar, "-cache-titlebar.htm")) return 1;
      if (!entry->navbar.empty() && !fetch(entry->navbar, "-cache-navbar.htm")) return 1;
      if (!fetch(entry->page, "-cache.htm")) return 1;
    } else {
      const std::string file = ExistingUIFile(def, entry->page);
      if (file.empty()) {
        errStr = "Url does not exist";
        return 1;
      }
      entry->page = file;
      // The bars are loaded by address as the page is: a local one is a file:// address.
      for (std::string* address : {&entry->titlebar, &entry->navbar})
        if (!address->empty() && IsRelative(*address)) *address = "file://" + *address;
    }
    if (cache) AddCache(entry);
  }
  if (!entry->titlebar.empty()) com::Call(def.ctxt, "LoadTitlebar", uiURL, entry->titlebar, titlebarHeight);
  com::Call(def.ctxt, "LoadPanel", uiURL, entry->page);
  if (!entry->navbar.empty()) com::Call(def.ctxt, "LoadNavbar", uiURL, entry->navbar);
  return 0;
}

namespace {

// The add-in definition a script hands over; anything else is a type mismatch.
ModuleDef& DefinitionOf(const com::Variant& moddef) {
  auto* def = dynamic_cast<ModuleDef*>(com::DispatchOf(moddef.Deref()));
  if (!def) com::RaiseTypeMismatch("QVML_1_12.Processor");
  return *def;
}

bool Omitted(const com::Variant& v) { return v.Deref().IsMissing(); }

}  // namespace

com::Variant Processor::ProcessURLMember(const std::string& id, const std::string& url, com::Variant& moddef,
                                         com::Variant&, com::Variant& errStr, const com::Variant& titlebar,
                                         const com::Variant& titlebarHeight, const com::Variant& navbar,
                                         const com::Variant& cache) {
  ModuleDef& def = DefinitionOf(moddef);
  const com::Variant bar = Omitted(titlebar) ? com::Variant(std::string()) : titlebar.Deref();
  const com::Variant nav = Omitted(navbar) ? com::Variant(std::string()) : navbar.Deref();
  const std::int16_t height = Omitted(titlebarHeight) ? std::int16_t{56} : titlebarHeight.Deref().ToInt16();
  const bool remember = Omitted(cache) ? true : cache.Deref().ToBool();
  std::string err = errStr.Deref().IsMissing() ? std::string() : errStr.Deref().ToString();
  const std::int16_t result = ProcessURL(id, url, def, err, bar, height, nav, remember);
  errStr = err;
  return com::Variant(result);
}

const com::DispatchTable& Processor::Table() const {
  static const auto table =
      com::DispatchTable::Build<Processor>("Processor").Method("ProcessURL", &Processor::ProcessURLMember).Done();
  return table;
}

std::int16_t WindowProcessor::ProcessURL(const std::string& url, ModuleDef& def, std::string& errStr,
                                         com::IDispatch* queryString, const com::Variant& windowClass,
                                         std::int32_t windowStyle) {
  std::string address = IsRelative(url) ? def.base + url : url;
  if (ContentLoader::IsRemoteUrl(address)) {
    if (!HostShell::Online()) {
      errStr = "This page requires you to be online";
      return 1;
    }
    // A Null class joins the file name as nothing.
    const std::string name = windowClass.IsNull() ? std::string() : windowClass.ToString();
    if (!IsSafeId(def.key) || (!name.empty() && !IsSafeId(name))) {
      errStr = "The window id is not valid";
      return 1;
    }
    const std::string local = TempFiles::GetTempFolder() + def.key + "-window-" + name + "-cache.htm";
    if (WebPages::DownloadFile(address, local, errStr, QueryText(queryString)) != 0) return 1;
    address = local;
  } else {
    address = ExistingUIFile(def, address);
    if (address.empty()) {
      errStr = "Url does not exist";
      return 1;
    }
  }
  com::Call(def.ctxt, "LoadWindow", uiURL, address, windowClass.ToString(),
            queryString ? com::Variant(queryString) : com::Variant::Nothing(), "", std::int16_t{0}, std::int16_t{0},
            windowStyle);
  return 0;
}

com::Variant WindowProcessor::ProcessURLMember(const std::string& url, com::Variant& moddef, com::Variant&,
                                               com::Variant& errStr, com::Variant& queryString,
                                               com::Variant& windowClass, const com::Variant& windowStyle) {
  ModuleDef& def = DefinitionOf(moddef);
  const com::Variant cls = Omitted(windowClass) ? com::Variant("*") : windowClass.Deref();
  const std::int32_t style = Omitted(windowStyle) ? kDefaultWindowStyle : windowStyle.Deref().ToInt32();
  std::string err = errStr.Deref().IsMissing() ? std::string() : errStr.Deref().ToString();
  const com::Variant& query = queryString.Deref();
  const std::int16_t result =
      ProcessURL(url, def, err, query.IsObject() ? query.ToDispatch().get() : nullptr, cls, style);
  errStr = err;
  return com::Variant(result);
}

const com::DispatchTable& WindowProcessor::Table() const {
  static const auto table = com::DispatchTable::Build<WindowProcessor>("WindowProcessor")
                                .Method("ProcessURL", &WindowProcessor::ProcessURLMember)
                                .Done();
  return table;
}

}  // namespace qvml
