// Loading an add-in's XML files (local or remote) into a document, with a code and a text;
// the module definition formats (reference files and full definitions) and their readers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/object.h"
#include "qvml/ModuleDef.h"

namespace xml {
class Document;
class Node;
}

namespace qvml {

namespace ContentLoader {
// True when `text` begins with "http://" or "https://" in any letter case.
bool IsRemoteUrl(std::string_view text);
// The code answered for a plain-http address that is not on this machine.
constexpr int kInsecureSource = 5;
// Whether an add-in definition or script may be read from `address`: a local file, an https
// address, or an http address of this machine (127.0.0.1, ::1, localhost).
bool IsAcceptedSource(const std::string& address);
// 0 on success with `document` set; otherwise a code and `errText`.
int LoadXmlFile(const std::string& fileName, com::ComPtr<xml::Document>& document, std::string& errText);
}  // namespace ContentLoader

// What a reference file says about its add-in.
struct ModuleInfo {
  std::string id, url, title, description, publisher, website;
  bool enabled = false;
  bool restrictedInstall = false;
};

// A new, uninitialised definition record for the reference file `file` that says `info`.
com::ComPtr<ModuleDef> NewModuleDef(const std::string& file, const ModuleInfo& info);

// Reads a reference file; nullopt when it cannot be read or its root has no id. Without
// withRestricted the restricted-install flag is not read, so a malformed one does no harm.
std::optional<ModuleInfo> ReadModuleInfo(const std::string& file, bool withRestricted = true);

// The Boolean of a definition text: "true"/"false" in any case or a number; anything else
// fails with the type-mismatch error.
bool DefinitionBool(const std::string& text);

// The text of the reference file that installing writes for `info` (key in lower case).
std::string ComposeReferenceFile(const ModuleInfo& info);

// The module element chosen by the version table of `definition` for `appVersion`, or null.
// A row whose parts are not numbers fails with the conversion error.
com::ComPtr<xml::Node> SelectModuleByVersion(xml::Document& definition, const std::string& appVersion);

// The base location of an add-in's files from its definition address and the module
// element's `base` attribute.
std::string ComputeBase(const std::string& url, const std::string& baseAttribute);

// Module.LoadDefinition: reads the reference file and the full definition of `def`, selects
// the module element and works out the base; false (with a trace line) when it cannot.
bool LoadDefinition(ModuleDef& def);

// The text of the element at `path` under `node`, nullopt when missing.
std::optional<std::string> TextAt(const xml::Node& node, const std::string& path);

}  // namespace qvml
