// The add-in record and its keyed collection, as automation objects.
#include "qvml/ModuleDef.h"

#include "com/late.h"
#include "xml/node.h"

namespace qvml {

com::Variant ModuleDef::GetDom() const {
  return dom ? com::Variant(static_cast<com::IDispatch*>(dom.get())) : com::Variant::Nothing();
}

void ModuleDef::SetDom(com::IDispatch* node) { dom = node ? xml::Node::FromDispatch(node) : nullptr; }

com::Variant ModuleDef::GetCtxt() const {
  return ctxt ? com::Variant(ctxt.get()) : com::Variant::Nothing();
}

const com::DispatchTable& ModuleDef::Table() const {
  static const auto table = com::DispatchTable::Build<ModuleDef>("ModuleDef")
      .Property("Key", &ModuleDef::GetKey, &ModuleDef::SetKey)
      .Property("Title", &ModuleDef::GetTitle, &ModuleDef::SetTitle)
      .Property("Description", &ModuleDef::GetDescription, &ModuleDef::SetDescription)
      .Property("Publisher", &ModuleDef::GetPublisher, &ModuleDef::SetPublisher)
      .Property("RestrictedInstall", &ModuleDef::GetRestrictedInstall, &ModuleDef::SetRestrictedInstall)
      .Property("Website", &ModuleDef::GetWebsite, &ModuleDef::SetWebsite)
      .Property("Url", &ModuleDef::GetUrl, &ModuleDef::SetUrl)
      .Property("Path", &ModuleDef::GetPath, &ModuleDef::SetPath)
      .Property("Available", &ModuleDef::GetAvailable, &ModuleDef::SetAvailable)
      .Property("Enabled", &ModuleDef::GetEnabled, &ModuleDef::SetEnabled)
      .Property("Initialized", &ModuleDef::GetInitialized, &ModuleDef::SetInitialized)
      .Property("Remote", &ModuleDef::GetRemote, &ModuleDef::SetRemote)
      .Get("Dom", &ModuleDef::GetDom)
      .PutRef("Dom", &ModuleDef::SetDom)
      .Property("Base", &ModuleDef::GetBase, &ModuleDef::SetBase)
      .Get("Ctxt", &ModuleDef::GetCtxt)
      .PutRef("Ctxt", &ModuleDef::SetCtxt)
      .Property("NotFoundPage", &ModuleDef::GetNotFoundPage, &ModuleDef::SetNotFoundPage)
      .Done();
  return table;
}

void ModuleDefs::Add(com::ComPtr<ModuleDef> item, const std::string& key) {
  items_->Add(com::Variant(static_cast<com::IDispatch*>(item.get())), key);
}

ModuleDef* ModuleDefs::At(std::size_t position) const {
  return static_cast<ModuleDef*>(com::DispatchOf(items_->Item(position)));
}

const com::DispatchTable& ModuleDefs::Table() const {
  static const auto table = com::DispatchTable::Build<ModuleDefs>("ModuleDefs")
      .Get("Item", &ModuleDefs::Item)
      .Get("Count", &ModuleDefs::Count)
      .Get("NewEnum", &ModuleDefs::NewEnum, com::DISPID_NEWENUM)
      .Done();
  return table;
}

}  // namespace qvml
