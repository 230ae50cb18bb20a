// A request message read in one pass over its bytes into a flat table of its elements and
// texts, with names and texts left in place in the message (only a text with character
// references is decoded, into a side buffer). Reading a large add message this way makes no
// document, no node objects and no copies of its names.
//
// It reads the plain form the library writes: a declaration, processing instructions,
// elements with attributes, texts with the predefined entities and character references.
// Anything else (a DOCTYPE, comments, CDATA, namespaces, a carriage return, bytes that are
// not UTF-8 or not XML characters) and anything not well-formed makes Read fail, and the
// message takes the document's path, which accepts or refuses it as it always has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/node.h"

namespace qbxmlrp {

class FlatMessage {
 public:
  class View;

  // False when the text is not in the plain form (or not well-formed).
  bool Read(std::string_view text);
  View Root() const;

 private:
  // Kept small: a large message has a quarter of a million entries.
  struct Span {
    std::uint32_t at = 0;
    std::uint32_t size : 31 = 0;
    std::uint32_t decoded : 1 = 0;  // in decoded_, not in the message
  };
  struct Entry {
    Span span;  // an element's name or a text's text
    std::int32_t firstChild = -1, next = -1;
    std::uint32_t firstAttribute = 0;
    std::uint16_t attributes = 0;
    bool element = true;
  };
  struct Attr {
    Span name, value;
  };

  std::string_view Of(Span s) const {
    return s.decoded ? std::string_view(decoded_).substr(s.at, s.size) : text_.substr(s.at, s.size);
  }
  bool ReadElement(std::size_t& at, std::int32_t& index);
  bool ReadText(std::size_t from, std::size_t to, Span& out);
  bool ReadName(std::size_t& at, Span& name) const;

  std::string_view text_;
  std::string decoded_;
  std::vector<Entry> entries_;
  std::vector<Attr> attributes_;
  std::int32_t root_ = -1;
};

// One element or text of a FlatMessage, read with the members of the XML layer's view (the
// description check and the handlers are written once for both). Valid while its message is.
class FlatMessage::View {
 public:
  View() = default;
  explicit operator bool() const { return message_ != nullptr; }
  xml::NodeType Type() const { return Entry().element ? xml::NodeType::Element : xml::NodeType::Text; }
  bool IsElement() const { return message_ && Entry().element; }
  bool NameIs(std::string_view name) const { return IsElement() && message_->Of(Entry().span) == name; }
  std::string Name() const { return IsElement() ? std::string(message_->Of(Entry().span)) : "#text"; }

  View FirstChild() const { return At(Entry().firstChild); }
  View Next() const { return At(Entry().next); }
  View FirstElement() const;
  View NextElement() const;
  View Child(std::string_view name) const;
  bool HasElementChildren() const { return bool(FirstElement()); }

  // All text below it, as the document's text gives it.
  std::string Text() const;
  // The same text where it lies when it is one piece (no text, or one text child), else
  // nullopt; valid while its message is.
  std::optional<std::string_view> TextInPlace() const;
  bool TextIsBlank() const;
  std::optional<std::string> Attribute(std::string_view name) const;

 private:
  friend class FlatMessage;
  View(const FlatMessage* message, std::int32_t index) : message_(message), index_(index) {}
  View At(std::int32_t index) const { return index < 0 ? View() : View(message_, index); }
  const FlatMessage::Entry& Entry() const { return message_->entries_[std::size_t(index_)]; }
  void AppendText(std::string& out) const;

  const FlatMessage* message_ = nullptr;
  std::int32_t index_ = -1;
};

}  // namespace qbxmlrp
