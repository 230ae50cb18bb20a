// The editors' page elements (Resources.h).
#include "editors/Resources.h"

#include <string>

#include "richtext/surface.h"
#include "web/page_control.h"
#include "web/resources.h"

namespace editors {

namespace {

// Makes a page element for an editor class from one shared script template: the placeholders are
// filled in, the scripts and stylesheet registered under the library's name, and the ProgID then
// tied to the tag and its script.
constexpr std::string_view kElementScript =
#include "editor.js.inc"
    ;

// The search resumes behind the inserted text, so a replacement that contains `what` is not
// expanded again. `what` must not be empty.
void Replace(std::string& text, std::string_view what, std::string_view with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) text.replace(at, what.size(), with);
}

}  // namespace

void RegisterEditorElement(std::string_view library, std::string_view progId, std::string_view tag, bool mail) {
  std::string element(kElementScript);
  Replace(element, "__TAG__", tag);
  Replace(element, "__PROGID__", progId);
  Replace(element, "__MAIL__", mail ? "true" : "false");
  auto& res = web::ResourceRegistry::Global();
  const std::string lib(library);
  res.Register(lib, "pagecontrol.js", std::string(web::PageControlScript()), "js");
  // Named by tag, so two elements of one library keep separate scripts: kxlabel.dll gets
  // bv-kxlabel.js and bv-kxminieditor.js.
  res.Register(lib, std::string(tag) + ".js", std::string(richtext::SurfaceScript()) + "\n" + element, "js");
  res.Register(lib, "editor.css", std::string(richtext::SurfaceStyles()), "css");
  web::RegisterPageElement(progId, {std::string(tag), "res://" + lib + "/" + std::string(tag) + ".js"});
}

}  // namespace editors
