// The record of one add-in (ModuleDef) and the keyed collection of such records (ModuleDefs)
// that the installed-modules list answers. Every class of the engine reads and writes these
// records; the engine-wide registry of loaded add-ins holds them (Globals.h).
#pragma once

#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "xml/node.h"

namespace qvml {

class ModuleDef : public com::Object {
 public:
  std::string key, title, description, publisher, website, url, path, base, notFoundPage;
  bool restrictedInstall = false, available = false, enabled = false, initialized = false,
       remote = false;
  com::ComPtr<xml::Node> dom;          // the selected module element; empty until selected
  com::ComPtr<com::IDispatch> ctxt;    // the module context the host gave the wrapper

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVML_1_12.ModuleDef"; }

#define QVML_TEXT(Name, field) \
  std::string Get##Name() const { return field; } \
  void Set##Name(const std::string& v) { field = v; }
#define QVML_FLAG(Name, field) \
  bool Get##Name() const { return field; } \
  void Set##Name(bool v) { field = v; }
  QVML_TEXT(Key, key)
  QVML_TEXT(Title, title)
  QVML_TEXT(Description, description)
  QVML_TEXT(Publisher, publisher)
  QVML_TEXT(Website, website)
  QVML_TEXT(Url, url)
  QVML_TEXT(Path, path)
  QVML_TEXT(Base, base)
  QVML_TEXT(NotFoundPage, notFoundPage)
  QVML_FLAG(RestrictedInstall, restrictedInstall)
  QVML_FLAG(Available, available)
  QVML_FLAG(Enabled, enabled)
  QVML_FLAG(Initialized, initialized)
  QVML_FLAG(Remote, remote)
#undef QVML_TEXT
#undef QVML_FLAG
  com::Variant GetDom() const;
  void SetDom(com::IDispatch* node);
  com::Variant GetCtxt() const;
  void SetCtxt(com::IDispatch* context) { ctxt = context; }
};

// A keyed collection of definitions in insertion order; an unknown key or position fails.
class ModuleDefs : public com::Object {
 public:
  ModuleDefs() : items_(com::MakeObject<com::Collection>()) {}
  com::Variant Item(const com::Variant& index) const { return items_->Lookup(index); }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  // Engine-internal: adds `item` under `key`; a key already present fails.
  void Add(com::ComPtr<ModuleDef> item, const std::string& key);
  ModuleDef* At(std::size_t position) const;  // 1-based

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVML_1_12.ModuleDefs"; }

 private:
  com::ComPtr<com::Collection> items_;
};

}  // namespace qvml
