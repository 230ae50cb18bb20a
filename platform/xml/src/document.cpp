// The document: parsing with libxml2 (safe settings: no network, no external entities, no
// entity expansion, and a budget for the text entity references stand for), the parse error
// of the last load, saving, and node creation.
#include "xml/document.h"

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlsave.h>

#include <libxml/parserInternals.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "com/error.h"
#include "xml/declaration.h"
#include "net/transfer.h"
#include "net/url.h"
#include "tree.h"

namespace xml {
namespace {

// Load, LoadBytes and LoadXml bring their input to Parse, which swaps in a new tree on success; on
// failure the document becomes empty and parseError_ says why. The tree sits in a shared holder
// together with the selection settings, and Adopt is the step that changes holders and carries
// those settings over. Bad input to a load is told by a false return and the error object, while a
// wrong argument to save, setProperty or a create method raises a DOM error. Created nodes belong
// to the current document but have no parent until a node method inserts them.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// The character after "<?xml" must be white space, so that a leading "<?xml-stylesheet ...?>" is
// not taken for a declaration. The size test comes before bytes[5] is read. A UTF-8 byte order
// mark is skipped first.
bool StartsWithDeclaration(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes.starts_with("<?xml") && bytes.size() > 5 &&
         (bytes[5] == ' ' || bytes[5] == '\t' || bytes[5] == '\r' || bytes[5] == '\n');
}

// An empty string counts as blank too, since nothing other than white space is found in it.
bool IsBlank(std::string_view s) {
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Line `line` (1-based) of `text`, and the offset where it starts.
std::pair<std::string, std::size_t> SourceLine(std::string_view text, int line) {
  std::size_t start = 0;
  for (int i = 1; i < line && start < text.size(); ++i) {
    std::size_t nl = text.find('\n', start);
    // Fewer lines than asked for: an empty text and the offset of the end, so the caller still
    // gets a usable position.
    if (nl == std::string_view::npos) return {"", text.size()};
    start = nl + 1;
  }
  std::size_t end = text.find('\n', start);
  std::string s(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  // Only the line feed ends a line here, so the carriage return of a CR LF pair is still on the
  // text and is taken off.
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return {s, start};
}

// Second-level properties that are kept for getProperty but change nothing here.
constexpr const char* kPlainProperties[] = {
    "ServerHTTPRequest", "NewParser", "ProhibitDTD", "AllowDocumentFunction", "AllowXsltScript",
    "MaxElementDepth", "MaxXMLSize", "ResolveExternals", "UseInlineSchema", "ValidateOnParse",
    "ForcedResync", "MultipleErrorMessages", "NormalizeAttributeValues"};

// Entities stay references in the tree, so a small document can stand for a huge text: one
// entity of ten thousand characters referenced a hundred thousand times reads as a
// gigabyte. This adds up what the references expand to, each entity measured once, and
// stops as soon as the total passes the budget.
class ExpansionMeter {
 public:
  explicit ExpansionMeter(std::size_t budget) : budget_(budget) {}

  // False once the references under `node` and its siblings stand for more than the budget.
  bool Within(xmlNodePtr node) {
    // Plain text directly in the document is not counted (false), as it is there once and already
    // part of the input size. Only what references add is held against the budget.
    std::size_t total = 0;
    SizeOf(node, total, false);
    return total <= budget_;
  }

 private:
  // One past the budget stands for "too much", whatever the real size is. It makes the loops in
  // SizeOf stop and Within return false.
  std::size_t Over() const { return budget_ + 1; }
  // The comparison is made by subtraction so that the sum cannot wrap around. With a budget of 100
  // and a size of 60, adding 40 gives 100, which still passes; adding 50 exceeds the 40 left and
  // gives 101.
  void Add(std::size_t& size, std::size_t more) const {
    size = more > budget_ - std::min(size, budget_) ? Over() : size + more;
  }

  // Adds to `size` what the nodes expand to; `countText`: plain text counts too (inside an
  // entity, whose text every reference repeats).
  void SizeOf(xmlNodePtr first, std::size_t& size, bool countText) {
    // The size test in the loop condition ends the walk early at each level of the recursion, so a
    // document far over the budget costs little more than one just over it.
    for (xmlNodePtr n = first; n && size <= budget_; n = n->next) {
      if (n->type == XML_ENTITY_REF_NODE) {
        // In libxml2 the children pointer of a reference node leads to the entity's declaration,
        // not to nodes of its own. It must therefore not be walked like an element's children.
        Add(size, Size(reinterpret_cast<xmlEntityPtr>(n->children)));
        continue;
      }
      if (countText && n->content) Add(size, static_cast<std::size_t>(xmlStrlen(n->content)));
      if (n->type == XML_ELEMENT_NODE) {
        // Attribute values can hold references too, and their nodes hang under the attribute, not
        // under the element's children.
        for (xmlAttrPtr a = n->properties; a; a = a->next) SizeOf(a->children, size, countText);
        SizeOf(n->children, size, countText);
      }
    }
  }
  // The text length an entity expands to, references within it expanded too; one that
  // refers back to itself counts as too much.
  std::size_t Size(xmlEntityPtr entity) {
    if (!entity || entity->type != XML_ENTITY_DECL) return 0;
    // The entry is made with the kMeasuring mark before the content is walked. If the walk comes
    // back to the same entity, the mark is still there and the answer is Over. An entity of 1,000
    // characters referenced ten times by another is walked once and adds its 1,000 ten times.
    auto [it, fresh] = sizes_.try_emplace(entity, kMeasuring);
    if (!fresh) return it->second == kMeasuring ? Over() : it->second;
    std::size_t size = 0;
    // An entity without parsed nodes is measured by the length of its declared text; a negative
    // length counts as zero.
    if (entity->children) SizeOf(entity->children, size, true);
    else Add(size, static_cast<std::size_t>(std::max(entity->length, 0)));
    sizes_[entity] = size;  // the recursion may have rehashed the map
    return size;
  }

  // Marks an entity whose measuring has begun but not ended. It is never added to a size, because
  // Size turns it into Over first.
  static constexpr std::size_t kMeasuring = static_cast<std::size_t>(-1);
  std::size_t budget_;
  std::unordered_map<xmlEntityPtr, std::size_t> sizes_;
};

// As libxml2 allows when it expands entities itself: ten times the input, and never less than
// its own limit for one text.
std::size_t ExpansionBudget(std::size_t inputBytes) {
  // The fixed limit is ten million in libxml2, so an input of 500 KB still gets ten million, while
  // one of 2,000,000 bytes gets twenty million.
  return std::max<std::size_t>(XML_MAX_TEXT_LENGTH, inputBytes * 10);
}

}  // namespace

// DISPID_VALUE makes errorCode the default member, so a script can test the parse error object
// itself as a number.
const com::DispatchTable& ParseError::Table() const {
  static const auto table = com::DispatchTable::Build<ParseError>("IXMLDOMParseError")
      .Get("errorCode", &ParseError::ErrorCode, com::DISPID_VALUE)
      .Get("reason", &ParseError::Reason)
      .Get("line", &ParseError::Line)
      .Get("linepos", &ParseError::LinePos)
      .Get("filepos", &ParseError::FilePos)
      .Get("srcText", &ParseError::SrcText)
      .Get("url", &ParseError::Url)
      .Done();
  return table;
}

// Versions below 4 start with XSLPattern as the selection language; from 4 on, the holder's own
// default stays. A script can change either through setProperty.
Document::Document(int version) : Document(detail::NewEmptyDocument()) {
  if (version < 4) holder_->selectionLanguage = "XSLPattern";
}

// The Node constructor does not enter itself in a document node, so the link from the tree back to
// this object is the holder's documentObject, set here.
Document::Document(std::shared_ptr<detail::DocHolder> holder)
    : Node(holder, reinterpret_cast<xmlNodePtr>(holder->doc)) {
  holder_->documentObject = this;
  parseError_ = com::MakeObject<ParseError>();
}

Document::~Document() {
  // The holder may live on through other nodes, so its pointer must not outlast this object. It is
  // left alone if it names another object.
  if (holder_->documentObject == this) holder_->documentObject = nullptr;
}

// Settings are copied before holder_ is overwritten, so a selection language set before a load
// still holds after it. Nodes a script took from the old tree share the old holder and keep that
// tree alive; it just no longer points back to this document.
void Document::Adopt(std::shared_ptr<detail::DocHolder> holder) {
  detail::Touch();
  holder->selectionLanguage = holder_->selectionLanguage;
  holder->selectionNamespaces = holder_->selectionNamespaces;
  if (holder_->documentObject == this) holder_->documentObject = nullptr;
  holder_ = std::move(holder);
  holder_->documentObject = this;
  node_ = reinterpret_cast<xmlNodePtr>(holder_->doc);
}

// For failures with no position in the source: line, column and source text keep their defaults. A
// new error object is made each time, so one that a script already holds keeps its values.
void Document::Fail(std::int32_t code, std::string reason, std::string_view url) {
  auto error = com::MakeObject<ParseError>();
  error->errorCode = code;
  error->reason = std::move(reason);
  error->url = std::string(url);
  parseError_ = error;
  Adopt(detail::NewEmptyDocument());
}

bool Document::Parse(std::string_view bytes, std::string_view url, bool textIsUtf8) {
  url_ = std::string(url);
  std::string_view body = bytes;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  // Blank input is answered before the parser runs, so it gets the "no top level element" error in
  // place of a syntax error.
  if (IsBlank(body)) {
    Fail(kErrorNoTopElement, "XML document must have a top level element.", url);
    return false;
  }
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), &xmlFreeParserCtxt);
  if (!ctxt) throw com::ComError(com::E_OUTOFMEMORY);
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (!shareNames_) options |= XML_PARSE_NODICT;
  if (!preserveWhiteSpace_) options |= XML_PARSE_NOBLANKS;
  std::string urlText(url);
  // For text that is already UTF-8 the encoding is named here, which overrides one in the
  // declaration: a string that says encoding="UTF-16" is still read as UTF-8. Bytes from a file or
  // a server go by their own mark or declaration.
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                    urlText.empty() ? nullptr : urlText.c_str(),
                                    textIsUtf8 ? "UTF-8" : nullptr, options);
  // Without a document type there is no entity to expand, and nothing to measure.
  const bool declaresEntities = doc && (doc->intSubset || doc->extSubset);
  if (doc && ctxt->wellFormed && declaresEntities &&
      !ExpansionMeter(ExpansionBudget(bytes.size())).Within(xmlDocGetRootElement(doc))) {
    // No holder owns the tree yet, so it has to be freed by hand on this path and on the one for
    // malformed input.
    xmlFreeDoc(doc);
    Fail(kErrorMalformedBase + XML_ERR_ENTITY_LOOP, "Detected an entity reference loop", url);
    return false;
  }
  if (doc && ctxt->wellFormed) {
    auto holder = detail::DocHolder::Own(doc);
    holder->declaration = StartsWithDeclaration(bytes);
    Adopt(std::move(holder));
    parseError_ = com::MakeObject<ParseError>();
    return true;
  }
  if (doc) xmlFreeDoc(doc);
  const xmlError* e = xmlCtxtGetLastError(ctxt.get());
  auto error = com::MakeObject<ParseError>();
  // The parser's own report of an empty document is mapped to the same error as blank input.
  if (e && e->code == XML_ERR_DOCUMENT_EMPTY) {
    Fail(kErrorNoTopElement, "XML document must have a top level element.", url);
    return false;
  }
  error->errorCode = kErrorMalformedBase + (e ? e->code : 1);
  error->reason = detail::TrimEnd(e && e->message ? e->message : "The document is not well-formed.");
  error->line = e ? e->line : 0;
  // libxml2 gives the column of a syntax error in int2, counted from 1.
  error->linepos = e ? e->int2 : 0;
  auto [lineText, lineStart] = SourceLine(bytes, error->line);
  error->srcText = lineText;
  // The column is turned into an offset from 0: a line that starts at offset 3 with the error in
  // column 2 gives 4. A column of 0 gives the start of the line.
  error->filepos = static_cast<std::int32_t>(lineStart) + std::max(error->linepos - 1, 0);
  error->url = std::string(url);
  Adopt(detail::NewEmptyDocument());
  parseError_ = error;
  return false;
}

bool Document::LoadXml(std::string_view text) { return Parse(text, {}, true); }

bool HasDeclaration(const Document& document) {
  // The cast only serves the accessor, which takes a non-const node; nothing is changed through
  // it.
  const auto& holder = detail::NodeAccess::Holder(const_cast<Document&>(document));
  return holder && holder->declaration;
}

bool Document::LoadBytes(std::string_view bytes, std::string_view url) { return Parse(bytes, url, false); }

bool Document::Load(std::string_view source) {
  std::string path;
  if (auto parts = net::CrackUrl(source)) {
    using net::Scheme;
    if (parts->schemeId == Scheme::Http || parts->schemeId == Scheme::Https ||
        parts->schemeId == Scheme::Ftp) {
      try {
        net::TransferOptions options;
        options.connectTimeout = std::chrono::seconds(30);
        options.receiveTimeout = std::chrono::seconds(60);
        net::Response r = net::Fetch({"GET", std::string(source), {}, {}}, options);
        if (r.status >= 400) {
          Fail(kErrorResourceNotFound,
               "The server answered " + std::to_string(r.status) + " " + r.statusText + ".", source);
          return false;
        }
        return Parse(r.body, source, false);
      } catch (const net::NetError& e) {
        Fail(kErrorResourceNotFound, e.what(), source);
        return false;
      }
    }
    if (parts->schemeId == Scheme::File) {
      // Escapes in a file address are undone, so "/data/a%20b.xml" opens "/data/a b.xml". If that
      // fails, the path is used as it stands. The result is allocated by libxml2 and goes back
      // through xmlFree once copied.
      char* unescaped = xmlURIUnescapeString(parts->path.c_str(), 0, nullptr);
      path = unescaped ? unescaped : parts->path;
      xmlFree(unescaped);
    } else if (parts->scheme.size() > 1) {
      // A scheme of a single letter does not end here: it is taken for a drive, as in
      // "C:\data\a.xml", and the whole source is then opened as a file path.
      Fail(kErrorResourceNotFound, "The address cannot be loaded: " + std::string(source), source);
      return false;
    }
  }
  if (path.empty()) path = detail::SlashPath(std::string(source));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(kErrorObjectNotFound, "The system cannot locate the object specified.", source);
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // An empty file leaves the string empty, and Parse reports that as a missing top level element.
  return Parse(bytes.str(), source, false);
}

// The document is written to memory first and the file is opened only after that has worked. A
// document that cannot be put into its encoding therefore does not truncate the existing file.
void Document::Save(const std::filesystem::path& path) const {
  auto* doc = reinterpret_cast<xmlDocPtr>(node_);
  const char* encoding = doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
  int options = XML_SAVE_AS_XML | (holder_->declaration ? 0 : XML_SAVE_NO_DECL);
  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buf(xmlBufferCreate(), &xmlBufferFree);
  if (!buf) throw com::ComError(com::E_OUTOFMEMORY);
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf.get(), encoding, options);
  bool ok = ctxt && xmlSaveDoc(ctxt, doc) >= 0;
  // Closing flushes the output and frees the context, so it has to run even after a failed save;
  // that is why it stands to the left of "&& ok".
  if (ctxt) ok = xmlSaveClose(ctxt) >= 0 && ok;
  if (!ok) detail::RaiseDom("The document could not be written in the encoding " + std::string(encoding) + ".");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(xmlBufferContent(buf.get())), xmlBufferLength(buf.get()));
  // The stream is closed before it is tested, since buffered data may only fail to reach the disk
  // at that point.
  out.close();
  if (!out) detail::RaiseDom("The document could not be written to " + path.string() + ".");
}

void Document::SetProperty(const std::string& name, const com::Variant& value) {
  if (com::EqualsNoCase(name, "SelectionLanguage")) {
    std::string v = value.ToString();
    // The value is stored in one fixed spelling, whatever case the script used. Any other language
    // is refused and the current one stays.
    if (com::EqualsNoCase(v, "XPath")) holder_->selectionLanguage = "XPath";
    else if (com::EqualsNoCase(v, "XSLPattern")) holder_->selectionLanguage = "XSLPattern";
    else detail::RaiseDom("The value of SelectionLanguage is not valid: " + v);
    return;
  }
  if (com::EqualsNoCase(name, "SelectionNamespaces")) {
    holder_->selectionNamespaces = value.ToString();
    return;
  }
  for (const char* known : kPlainProperties)
    if (com::EqualsNoCase(name, known)) {
      // The key is the spelling from the list, not the caller's, so that a later read with other
      // capitals finds the same entry.
      properties_[known] = value;
      return;
    }
  detail::RaiseDom("Property name is invalid: " + name);
}

com::Variant Document::GetProperty(const std::string& name) const {
  if (com::EqualsNoCase(name, "SelectionLanguage")) return com::Variant(holder_->selectionLanguage);
  if (com::EqualsNoCase(name, "SelectionNamespaces")) return com::Variant(holder_->selectionNamespaces);
  for (const char* known : kPlainProperties)
    if (com::EqualsNoCase(name, known)) {
      auto it = properties_.find(known);
      // A known property that was never set reads as an empty variant; only an unknown name is an
      // error.
      return it == properties_.end() ? com::Variant() : it->second;
    }
  detail::RaiseDom("Property name is invalid: " + name);
}

com::ComPtr<Node> Document::documentElement() const {
  return detail::Wrap(xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node_)));
}

void Document::SetDocumentElement(Node& element) {
  if (element.Type() != NodeType::Element) detail::RaiseDom("The document element must be an element.");
  // An existing root has to be replaced, because appending a second element to a document is
  // refused.
  if (com::ComPtr<Node> root = documentElement()) ReplaceChild(element, *root);
  else AppendChild(element);
}

com::ComPtr<Node> Document::CreateElement(const std::string& name) {
  // A prefixed name such as "a:b" is valid here, but the element is made without a namespace and
  // carries the whole string as its name.
  if (xmlValidateQName(X(name), 0) != 0) detail::RaiseDom("The element name is not valid: " + name);
  return detail::WrapNew(xmlNewDocNode(holder_->doc, nullptr, X(name), nullptr));
}

com::ComPtr<Node> Document::CreateTextNode(const std::string& data) {
  // The data is taken literally: "&amp;" stays five characters and is not read as a reference.
  return detail::WrapNew(xmlNewDocText(holder_->doc, detail::WholeText(data)));
}

com::ComPtr<Node> Document::CreateCDATASection(const std::string& data) {
  return detail::WrapNew(xmlNewCDataBlock(holder_->doc, detail::WholeText(data), static_cast<int>(data.size())));
}

com::ComPtr<Node> Document::CreateComment(const std::string& data) {
  return detail::WrapNew(xmlNewDocComment(holder_->doc, detail::WholeText(data)));
}

com::ComPtr<Node> Document::CreateAttribute(const std::string& name) {
  if (xmlValidateQName(X(name), 0) != 0) detail::RaiseDom("The attribute name is not valid: " + name);
  return detail::WrapNew(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(holder_->doc, X(name), nullptr)));
}

com::ComPtr<Node> Document::CreateProcessingInstruction(const std::string& target, const std::string& data) {
  // Stricter than for elements and attributes: a target may not contain a colon.
  if (xmlValidateNCName(X(target), 0) != 0) detail::RaiseDom("The target name is not valid: " + target);
  return detail::WrapNew(xmlNewDocPI(holder_->doc, X(target), detail::WholeText(data)));
}

// ---- automation ----

bool Document::loadMember(const com::Variant& source) {
  if (!source.IsString()) detail::RaiseDom("load takes a file path or an address.");
  return Load(source.RawString());
}

void Document::saveMember(const com::Variant& destination) {
  if (destination.IsString()) {
    Save(detail::SlashPath(destination.RawString()));
    return;
  }
  if (destination.IsObject()) {
    if (auto* other = dynamic_cast<Document*>(Node::FromDispatch(destination.RawDispatch()))) {
      // The target parses the serialized text and so gets a tree of its own, sharing no nodes with
      // this one. Any settings it has for selection stay.
      other->LoadXml(xml());
      return;
    }
  }
  detail::RaiseDom("save takes a file path or another document.");
}

void Document::setDocumentElementMember(com::IDispatch* element) {
  SetDocumentElement(RequireNode(element));
}

const com::DispatchTable& Document::Table() const {
  // Built once, on the first call, and shared by all documents. The Node members are inherited,
  // and documentElement is entered for both Put and PutRef so that assignment works with and
  // without Set.
  static const auto table = com::DispatchTable::Build<Document>("DOMDocument")
      .Inherit(Node::Members())
      .Property("async", &Document::async, &Document::put_async)
      .Property("preserveWhiteSpace", &Document::preserveWhiteSpace, &Document::put_preserveWhiteSpace)
      .Method("load", &Document::loadMember)
      .Method("loadXML", &Document::loadXmlMember)
      .Method("save", &Document::saveMember)
      .Get("readyState", &Document::readyState)
      .Get("parseError", &Document::parseError)
      .Get("url", &Document::url)
      .Get("documentElement", &Document::documentElement)
      .Put("documentElement", &Document::setDocumentElementMember)
      .PutRef("documentElement", &Document::setDocumentElementMember)
      .Method("createElement", &Document::CreateElement)
      .Method("createTextNode", &Document::CreateTextNode)
      .Method("createCDATASection", &Document::CreateCDATASection)
      .Method("createComment", &Document::CreateComment)
      .Method("createAttribute", &Document::CreateAttribute)
      .Method("createProcessingInstruction", &Document::CreateProcessingInstruction)
      .Method("setProperty", &Document::SetProperty)
      .Method("getProperty", &Document::GetProperty)
      .Done();
  return table;
}

namespace detail {

com::ComPtr<Node> NodeAccess::MakeDocument(std::shared_ptr<DocHolder> holder) {
  // The constructor enters the new object as the holder's documentObject, so the holder should not
  // already have one that is in use.
  return com::ComPtr<Node>(new Document(std::move(holder)));
}

}  // namespace detail
}  // namespace xml
