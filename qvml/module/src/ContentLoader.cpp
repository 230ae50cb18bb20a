// Loading XML files for the engine and the module definition formats: reading reference
// files, composing the one installing writes, choosing the module element that fits the
// running version, working out the base location, and Module.LoadDefinition.
#include "qvml/ContentLoader.h"

#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "net/url.h"
#include "qvml/Globals.h"
#include "qvml/WebPages.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"
#include "xml/xpath.h"

namespace qvml {
namespace {

// Handles two XML formats: the reference file in the modules folder, which holds an add-in's id,
// url and enabled flag, and the definition that the url points to. ReadModuleInfo and NewModuleDef
// turn a reference file into a ModuleDef, and ComposeReferenceFile writes that format.
// LoadDefinition later follows the url, picks the module element for the running version and
// stores it in the ModuleDef with its base location.
std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// Empty parts are kept and the result has at least one element: "5..2" gives "5", "" and "2", and
// an empty string gives one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::int64_t Number(const std::string& part) { return com::Variant(part).ToInt64(); }

// Callers take 0 for success, so a failed load whose error code is 0 is reported as -1.
std::string ParseFailure(const xml::Document& doc, int& code) {
  const auto& error = doc.LastError();
  code = error.ErrorCode() ? error.ErrorCode() : -1;
  return "Parsing of xml file failed: " + error.Reason() + " (" + std::to_string(code) + ")";
}

}  // namespace

// An absent node gives nullopt and an empty element an empty string, so callers can keep an
// earlier value when the element is missing.
std::optional<std::string> TextAt(const xml::Node& node, const std::string& path) {
  com::ComPtr<xml::Node> found = node.SelectSingleNode(path);
  if (!found) return std::nullopt;
  return found->text();
}

namespace ContentLoader {

bool IsRemoteUrl(std::string_view text) {
  const std::string lower = com::AsciiLower(text.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower == "https://";
}

bool IsAcceptedSource(const std::string& address) {
  if (!IsRemoteUrl(address)) return true;
  const std::string lower = com::AsciiLower(address);
  if (lower.rfind("https://", 0) == 0) return true;
  const std::optional<net::UrlParts> parts = net::CrackUrl(address);
  if (!parts) return false;
  const std::string host = com::AsciiLower(parts->host);
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// Judge the result by the code, not the pointer: after a local parse failure `document` is set but
// holds no usable content. A remote fetch can also raise when there is no connection, so callers
// that must go on need a catch.
int LoadXmlFile(const std::string& fileName, com::ComPtr<xml::Document>& document, std::string& errText) {
  if (Trim(fileName).empty()) {
    errText = "Filename was empty";
    return 1;
  }
  if (IsRemoteUrl(fileName)) {
    if (!IsAcceptedSource(fileName)) {
      errText = "Add-in files are accepted over https or from local files only: " + fileName;
      return kInsecureSource;
    }
    return WebPages::DownloadXml(fileName, document, errText);
  }
  document = com::MakeObject<xml::Document>();
  // With async off, Load returns only when parsing is finished, so its answer can be tested at
  // once.
  document->put_async(false);
  if (!document->Load(fileName)) {
    int code = 0;
    errText = ParseFailure(*document, code);
    return code;
  }
  return 0;
}

}  // namespace ContentLoader

// Examples: " True " gives true, "0" gives false and "-1" gives true.
bool DefinitionBool(const std::string& text) {
  const std::string t = com::AsciiLower(Trim(text));
  if (t == "true") return true;
  if (t == "false") return false;
  return com::Variant(Trim(text)).ToDouble() != 0;  // a number; anything else is a type mismatch
}

std::optional<ModuleInfo> ReadModuleInfo(const std::string& file, bool withRestricted) {
  auto doc = com::MakeObject<xml::Document>();
  doc->put_async(false);
  if (!doc->Load(file)) return std::nullopt;
  com::ComPtr<xml::Node> root = doc->documentElement();
  if (!root) return std::nullopt;
  std::optional<std::string> id = root->Attribute("id");
  // The key names temporary files and a module of the host: one with separators is refused.
  if (!id || !IsSafeId(*id)) return std::nullopt;
  ModuleInfo info;
  info.id = *id;
  // Only the word "true", in any case, enables; "1" or a missing attribute means disabled.
  info.enabled = com::AsciiLower(Trim(root->Attribute("enabled").value_or(""))) == "true";
  info.url = Trim(root->Attribute("url").value_or(""));
  info.title = TextAt(*doc, "/qvml/title").value_or("");
  info.description = TextAt(*doc, "/qvml/description").value_or("");
  info.publisher = TextAt(*doc, "/qvml/publisher").value_or("");
  info.website = TextAt(*doc, "/qvml/website").value_or("");
  // Leaving before the flag is converted means a malformed one cannot raise here;
  // restrictedInstall then keeps its default.
  if (!withRestricted) return info;
  if (auto restricted = TextAt(*doc, "/qvml/restrictedinstall")) info.restrictedInstall = DefinitionBool(*restricted);
  return info;
}

// The dom and base members are not set here; LoadDefinition fills them.
com::ComPtr<ModuleDef> NewModuleDef(const std::string& file, const ModuleInfo& info) {
  auto def = com::MakeObject<ModuleDef>();
  def->path = file;
  def->key = info.id;
  def->url = info.url;
  def->enabled = info.enabled;
  def->remote = ContentLoader::IsRemoteUrl(info.url);
  def->title = info.title;
  def->description = info.description;
  def->publisher = info.publisher;
  def->website = info.website;
  def->restrictedInstall = info.restrictedInstall;
  return def;
}

// Writes no enabled attribute, so a newly installed add-in reads as disabled until EnableModule
// sets it. Escaping the values keeps a quote or ampersand in a title from breaking the XML.
std::string ComposeReferenceFile(const ModuleInfo& info) {
  auto XmlText = [](std::string_view text) { return HtmlEscape(text, true); };
  std::string text = "<qvml id=\"" + XmlText(com::ToLower(info.id)) + "\" url=\"" + XmlText(info.url) + "\">\r\n";
  text += "    <title>" + XmlText(info.title) + "</title>\r\n";
  text += "    <description>" + XmlText(info.description) + "</description>\r\n";
  text += "    <publisher>" + XmlText(info.publisher) + "</publisher>\r\n";
  text += "    <website>" + XmlText(info.website) + "</website>\r\n";
  text += std::string("    <restrictedinstall>") + (info.restrictedInstall ? "True" : "False") + "</restrictedinstall>\r\n";
  text += "</qvml>";
  return text;
}

com::ComPtr<xml::Node> SelectModuleByVersion(xml::Document& definition, const std::string& appVersion) {
  const std::vector<std::string> app = Split(appVersion, '.');
  com::ComPtr<xml::NodeList> rows = definition.SelectNodes("/qvml/info/versions/version");
  for (const com::ComPtr<xml::Node>& row : rows->Nodes()) {
    std::optional<std::string> match = row->Attribute("match");
    std::optional<std::string> module = row->Attribute("module");
    if (!match || !module) continue;
    const bool exact = row->Attribute("type").value_or("") == "exact";
    std::string padded = *match;
    while (Split(padded, '.').size() < 4) padded += ".*";
    const std::vector<std::string> parts = Split(padded, '.');
    int count = 0;
    for (std::size_t i = 0; i < parts.size() && count < 4; ++i) {
      // Raised even when the row has "*" here: version "5.2" against "5.2.*.*" fails at the third
      // part, since the length is checked first.
      if (i >= app.size()) com::Raise(9, "LoadDefinition", "Subscript out of range");
      const std::string& m = parts[i];
      if (exact) {
        if (m == "*" || Number(m) == Number(app[i])) ++count;
        continue;
      }
      if (m == "*") {
        count = 4;
      } else {
        const std::int64_t mv = Number(m), av = Number(app[i]);
        if (mv == av) ++count;
        else if (mv < av) count = 4;
        else break;
      }
    }
    // The row names a module of its own document; the name goes into the path as a literal, so
    // a quote in it belongs to the id looked for, never to the expression.
    if (count >= 4) return definition.SelectSingleNode("/qvml/module[@id=" + xml::XPathLiteral(*module) + "]");
  }
  return nullptr;
}

// For "C:\addins\def.xml" an empty attribute gives "C:\addins\", "./img" gives "C:\addins\./img/",
// and a value not starting with a dot replaces the folder. A url without separators and no
// attribute gives an empty base.
std::string ComputeBase(const std::string& url, const std::string& baseAttribute) {
  std::string base;
  std::string slashed = url;
  // Characters are swapped one for one, so a position found in the copy also holds in `url`, whose
  // own separators are kept.
  for (char& c : slashed) if (c == '\\') c = '/';
  const std::size_t last = slashed.rfind('/');
  if (last != std::string::npos) base = url.substr(0, last + 1);
  const std::string value = Trim(baseAttribute);
  if (!value.empty()) {
    base = value[0] == '.' ? base + value : value;
    if (base.back() != '/') base += "/";
  }
  return base;
}

// Needs def.path and the application object set beforehand. Handled failures are traced and answer
// false; errors raised by a fetch or the version comparison pass through to the caller.
bool LoadDefinition(ModuleDef& def) {
  com::ComPtr<xml::Document> doc;
  std::string err;
  if (ContentLoader::LoadXmlFile(def.path, doc, err) != 0) {
    Tracing::TraceModule(def.key, "The .module reference file is invalid and will be ingored (" + def.path + "). " + err);
    return false;
  }
  // LoadModule supplies only key and path, so the url comes from the reference file, and `remote`
  // must be worked out after this step.
  if (com::ComPtr<xml::Node> root = doc->SelectSingleNode("/qvml")) {
    if (auto url = root->Attribute("url")) def.url = Trim(*url);
  }
  doc.reset();
  def.remote = ContentLoader::IsRemoteUrl(def.url);
  const bool online = HostShell::Online();  // asked for local definitions too
  if (def.remote && !online) {
    Tracing::TraceModule(def.key, "Module needs to be online but application is not. Skipping");
    return false;
  }
  if (ContentLoader::LoadXmlFile(def.url, doc, err) != 0) {
    Tracing::TraceModule(def.key, "Module could not be loaded: " + def.url + ". " + err);
    return false;
  }
  const std::string version = com::Get(Globals::GetApp(), "Version").ToString();
  def.dom = SelectModuleByVersion(*doc, version);
  if (!def.dom) {
    Tracing::TraceModule(def.key, "There was no version match in module definition file. No match for " + version);
    return false;
  }
  def.base = ComputeBase(def.url, def.dom->Attribute("base").value_or(""));
  return true;
}

}  // namespace qvml
