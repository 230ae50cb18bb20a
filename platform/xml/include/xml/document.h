// The XML document (MSXML2.DOMDocument): loading from text, files and web addresses,
// the parse error of the last load, saving, node creation and the selection properties.
// A load always completes before it returns, so readyState is 4 afterwards whatever
// `async` says; callers that wait for readyState find it ready at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/strings.h"
#include "xml/node.h"

namespace xml {

// Error codes of parseError.errorCode beyond the parser's own.
constexpr std::int32_t kErrorObjectNotFound = static_cast<std::int32_t>(0x800C0006);   // no such file
constexpr std::int32_t kErrorResourceNotFound = static_cast<std::int32_t>(0x800C0005); // web address failed
constexpr std::int32_t kErrorNoTopElement = static_cast<std::int32_t>(0xC00CE558);     // empty document
// A malformed document: this base plus the parser's error number.
constexpr std::int32_t kErrorMalformedBase = static_cast<std::int32_t>(0xC00CE000);

// What went wrong in the last load; errorCode 0 when it succeeded.
class ParseError : public com::Object {
 public:
  std::int32_t errorCode = 0;
  std::string reason;
  std::int32_t line = 0;
  std::int32_t linepos = 0;
  std::int32_t filepos = 0;
  std::string srcText;
  std::string url;

  std::int32_t ErrorCode() const { return errorCode; }
  std::string Reason() const { return reason; }
  std::int32_t Line() const { return line; }
  std::int32_t LinePos() const { return linepos; }
  std::int32_t FilePos() const { return filepos; }
  std::string SrcText() const { return srcText; }
  std::string Url() const { return url; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "msxml"; }
};

class Document : public Node {
 public:
  // `version` 3 or 4: which DOMDocument it stands for (the default selection language).
  explicit Document(int version = 4);
  ~Document() override;

  // ---- loading and saving ----
  bool LoadXml(std::string_view text);
  // A file path ("\" and "/" both separate), a file:// URL or an http(s)/ftp address.
  bool Load(std::string_view source);
  // Bytes whose encoding the parser detects (a declaration or byte-order mark).
  bool LoadBytes(std::string_view bytes, std::string_view url = {});
  // Writes the document to `path`, in its declared encoding (UTF-8 when none).
  void Save(const std::filesystem::path& path) const;
  const ParseError& LastError() const { return *parseError_; }

  bool async() const { return async_; }
  void put_async(bool value) { async_ = value; }
  bool preserveWhiteSpace() const { return preserveWhiteSpace_; }
  void put_preserveWhiteSpace(bool value) { preserveWhiteSpace_ = value; }
  // Loads that follow keep their element and attribute names in one table of the document,
  // which parses a large document faster; a node carried into another document takes copies
  // of its names. Off by default.
  void ShareNames(bool value) { shareNames_ = value; }
  std::int32_t readyState() const { return 4; }
  com::ComPtr<ParseError> parseError() const { return parseError_; }
  std::string url() const { return url_; }

  // "SelectionLanguage" ("XPath" or "XSLPattern"; both select with XPath 1.0),
  // "SelectionNamespaces" ("xmlns:a='uri' xmlns:b='uri'"), and the other second-level
  // properties, which are kept but change nothing. An unknown name raises an error.
  void SetProperty(const std::string& name, const com::Variant& value);
  com::Variant GetProperty(const std::string& name) const;

  // ---- nodes ----
  com::ComPtr<Node> documentElement() const;
  void SetDocumentElement(Node& element);
  com::ComPtr<Node> CreateElement(const std::string& name);
  com::ComPtr<Node> CreateTextNode(const std::string& data);
  com::ComPtr<Node> CreateCDATASection(const std::string& data);
  com::ComPtr<Node> CreateComment(const std::string& data);
  com::ComPtr<Node> CreateAttribute(const std::string& name);
  com::ComPtr<Node> CreateProcessingInstruction(const std::string& target, const std::string& data);

  const com::DispatchTable& Table() const override;

 private:
  friend struct detail::NodeAccess;
  // Wraps an existing libxml2 document (a node's document after its owner reloaded).
  explicit Document(std::shared_ptr<detail::DocHolder> holder);
  // Makes `holder` the document's content, keeping the settings.
  void Adopt(std::shared_ptr<detail::DocHolder> holder);
  // Parses; on failure empties the document and records why.
  bool Parse(std::string_view bytes, std::string_view url, bool textIsUtf8);
  void Fail(std::int32_t code, std::string reason, std::string_view url);

  bool loadMember(const com::Variant& source);
  bool loadXmlMember(const std::string& text) { return LoadXml(text); }
  void saveMember(const com::Variant& destination);
  void setDocumentElementMember(com::IDispatch* element);

  bool async_ = true;
  bool preserveWhiteSpace_ = false;
  bool shareNames_ = false;
  std::string url_;
  com::ComPtr<ParseError> parseError_;
  std::map<std::string, com::Variant> properties_;
};

}  // namespace xml
