// The builder schema (App.Modules.Sievra.Schema): one XML document merged from the builder
// files that the registered smart-list types carry, with the criteria of the donor and gift
// custom fields generated into it (again whenever the fields changed since the last read of Dom).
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

  // The merged document: built on first read; on every read the custom fields are compared
  // with those whose criteria it holds, which are made again when they differ.
  com::Variant Dom();
  void Reset();
  com::Variant Reload();
  // The XML of the document, or of the first element an expression selects.
  std::string Text(const com::Variant& xpathQuery) const;
  // Grows with every change of the document's content (a build or a refresh).
  std::uint64_t Version() const { return version_; }
  // Whether the document was built and holds the criteria of the custom fields as they are now
  // (read, not the document walked: what a reader may have changed in it is found on its next
  // read of Dom).
  bool HoldsTheCustomFields();

 private:
  void Rebuild();
  void BuildFromTypes();
  // A custom field as its criteria are made from it.
  struct CustomField {
    std::int32_t id = 0, type = 0;
    std::string caption;
    bool operator==(const CustomField&) const = default;
  };
  static void ReadCustomFields(const com::Variant& definitions, std::vector<CustomField>& out);
  void RefreshCustomFields();
  void RemoveCustomFields();
  bool GeneratedNodesStand() const;
  void AddFieldsOf(const std::vector<CustomField>& definitions, bool gift);

  com::Variant merged_;
  bool built_ = false;
  std::uint64_t version_ = 0;
  // The nodes the last generation added; only these are removed before the next one.
  std::vector<com::ComPtr<xml::Node>> generated_;
  // Each generated node's XML as it was made, to tell a node a reader changed.
  std::vector<std::string> generatedXml_;
  // The custom fields of the last generation, and whether the document holds their criteria.
  std::vector<CustomField> donorFields_, giftFields_;
  bool customFieldsCurrent_ = false;
};

// App.Modules.Sievra.Schema.Dom.
com::Variant SchemaDom();

}  // namespace sievra
