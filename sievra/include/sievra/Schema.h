// The builder schema (App.Modules.Sievra.Schema): one XML document merged from the builder
// files that the registered smart-list types carry, with the criteria of the donor and gift
// custom fields generated into it on every read of Dom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"

namespace xml {
class Node;
}

namespace sievra {

class Schema : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Schema"; }

  // The merged document: built on first read, custom-field criteria refreshed on every read.
  com::Variant Dom();
  void Reset();
  com::Variant Reload();
  // The XML of the document, or of the first element an expression selects.
  std::string Text(const com::Variant& xpathQuery) const;
  // Grows with every change of the document's content (a build or a refresh).
  std::uint64_t Version() const { return version_; }

 private:
  void Rebuild();
  void BuildFromTypes();
  void RefreshCustomFields();
  void RemoveCustomFields();
  void AddCustomFields();
  void AddFieldsOf(const com::Variant& definitions, bool gift);

  com::Variant merged_;
  bool built_ = false;
  std::uint64_t version_ = 0;
  // The nodes the last generation added; only these are removed before the next one.
  std::vector<com::ComPtr<xml::Node>> generated_;
};

// App.Modules.Sievra.Schema.Dom.
com::Variant SchemaDom();

}  // namespace sievra
