// Opening and closing the table of contents' branches, over the rows of the pane's page.
#include "qvhlpmod/Contents.h"

#include <cstdlib>

#include "com/late.h"

namespace qvhlpmod {

bool ExpandChildren(ContentsRow& clicked) {
  const std::optional<int> depth = clicked.Depth();
  if (!depth) return false;
  std::unique_ptr<ContentsRow> row = clicked.Next();
  if (!row) return false;
  // A following row without a depth ends the walk at once; the clicked row's glyph still turns.
  if (row->Shown()) {
    for (; row; row = row->Next()) {
      const std::optional<int> d = row->Depth();
      if (!d || *d <= *depth) break;
      if (row->Expander() == "6") row->SetExpander("4");
      row->Show(false);
    }
    clicked.SetExpander("4");
    return false;
  }
  for (; row; row = row->Next()) {
    const std::optional<int> d = row->Depth();
    if (!d || *d <= *depth) break;
    if (*d == *depth + 1) row->Show(true);
  }
  clicked.SetExpander("6");
  return true;
}

namespace {

// A row element of the page: its attribute "depth", its style's display, the first element of
// the cell at its depth. Text nodes between rows are passed over.
class ElementRow : public ContentsRow {
 public:
  explicit ElementRow(com::Variant element) : element_(std::move(element)) {}

  std::optional<int> Depth() override {
    try {
      const com::Variant value = com::Call(element_, "getAttribute", std::string("depth"));
      if (value.IsNull() || value.IsEmpty()) return std::nullopt;
      const std::string text = value.ToDisplayString();
      char* end = nullptr;
      const long depth = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0') return std::nullopt;
      return static_cast<int>(depth);
    } catch (const com::ComError&) {
      return std::nullopt;
    }
  }
  bool Shown() override { return com::Get(Style(), "display").ToDisplayString() != "none"; }
  void Show(bool shown) override { com::Put(Style(), "display", std::string(shown ? "" : "none")); }
  std::string Expander() override {
    const com::Variant glyph = Glyph();
    return glyph.IsObject() && !glyph.IsNothing() ? com::Get(glyph, "innerHTML").ToDisplayString() : std::string();
  }
  void SetExpander(const std::string& text) override {
    const com::Variant glyph = Glyph();
    if (!glyph.IsObject() || glyph.IsNothing()) return;
    com::Put(glyph, "innerHTML", text);
    // The pane's style sheet draws the glyph by this attribute (a style cannot read the text).
    com::Call(glyph, "setAttribute", std::string("state"), text);
  }
  std::unique_ptr<ContentsRow> Next() override {
    for (com::Variant node = com::Get(element_, "nextSibling"); node.IsObject() && !node.IsNothing();
         node = com::Get(node, "nextSibling"))
      if (com::Get(node, "nodeType").ToInt32() == 1) return std::make_unique<ElementRow>(node);
    return nullptr;
  }

 private:
  com::Variant Style() { return com::Get(element_, "style"); }
  com::Variant Glyph() {
    const std::optional<int> depth = Depth();
    if (!depth || *depth < 1) return com::Variant();
    const com::Variant cell = com::Call(com::Get(element_, "cells"), "item", std::int32_t{*depth - 1});
    if (!cell.IsObject() || cell.IsNothing()) return com::Variant();
    return com::Get(cell, "firstElementChild");
  }

  com::Variant element_;
};

}  // namespace

std::unique_ptr<ContentsRow> PageRow(const com::Variant& element) { return std::make_unique<ElementRow>(element); }

}  // namespace qvhlpmod
