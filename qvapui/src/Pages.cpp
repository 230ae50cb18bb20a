// The library's pages: the files of pages/res compiled in as one table, registered under
// their res: names. A few pages come from one template with the parts that differ filled in
// (the three navigation bars, the two side borders, the toolbar with and without module
// buttons, the four add-in templates). Every page that shows the theme gets the theme's style
// sheet linked while it loads.
#include "Pages.h"

#include <utility>
#include <vector>

#include "com/strings.h"
#include "web/resources.h"

namespace qvapui {
namespace {

struct SourceFile {
  const char* file;
  const char* text;
};

constexpr SourceFile kSources[] = {
#include "pages.inc"
};

constexpr const char* kLibrary = "qvapui.dll";

// The link to the current theme's style sheet, written while the page loads. A page that is
// not the program's own has no external object and keeps the library's style only.
constexpr std::string_view kThemeLink =
    "<script>try { var qvml__Cache = String(window.external.CacheDir); document.write('<link rel=\"stylesheet\" "
    "type=\"text/css\" href=\"' + (qvml__Cache.charAt(0) === '/' ? 'file://' + encodeURI(qvml__Cache) : qvml__Cache) + "
    "'/UI/Themes/' + encodeURIComponent(window.external.Shell.Theme) + '/theme.css\">'); } catch (e) { }</script>";

std::string Replace(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

using Fills = std::vector<std::pair<std::string_view, std::string_view>>;

std::string Fill(std::string_view file, const Fills& fills) {
  std::string text(PageSource(file));
  text = Replace(std::move(text), "<!--theme-->", kThemeLink);
  for (const auto& [key, value] : fills) text = Replace(std::move(text), key, value);
  return text;
}

std::string_view TypeOf(std::string_view file) {
  if (file.ends_with(".js")) return "js";
  if (file.ends_with(".css")) return "css";
  return "HTML";
}

std::string_view Stem(std::string_view file) { return file.substr(0, file.rfind('.')); }

// Files that are templates, not pages of their own.
bool IsTemplate(std::string_view file) {
  return file == "navbar.html" || file == "border.html" || file == "toolbar.html" || file == "qvml-template.js";
}

}  // namespace

std::string_view PageSource(std::string_view file) {
  for (const SourceFile& s : kSources)
    if (com::EqualsNoCase(file, s.file)) return s.text;
  return {};
}

void RegisterPictures(web::ResourceRegistry& registry);

void RegisterPages(web::ResourceRegistry& registry) {
  for (const SourceFile& s : kSources) {
    std::string_view file = s.file;
    if (IsTemplate(file)) continue;
    registry.Register(kLibrary, Stem(file), Fill(file, {}), std::string(TypeOf(file)));
  }
  struct Navbar {
    const char* name;
    const char* id;
    const char* caption;
    const char* routine;
    const char* action;
  };
  for (const Navbar& n : {Navbar{"navbarback", "btnBack", "&lt; Back", "Back", "GoBack"},
                          Navbar{"navbarcancel", "btnCancel", "Cancel", "Cancel", "Cancel"},
                          Navbar{"navbardone", "btnDone", "Done", "Done", "Return"}}) {
    registry.Register(kLibrary, n.name,
                      Fill("navbar.html", {{"@ID@", n.id}, {"@CAPTION@", n.caption}, {"@NAME@", n.routine},
                                           {"@ACTION@", n.action}}));
  }
  registry.Register(kLibrary, "borderleft", Fill("border.html", {{"@CLASS@", "border-left"}}));
  registry.Register(kLibrary, "borderright", Fill("border.html", {{"@CLASS@", "border-right"}}));
  registry.Register(kLibrary, "toolbar", Fill("toolbar.html", {{"@EMPTY@", "false"}}));
  registry.Register(kLibrary, "toolbar-empty", Fill("toolbar.html", {{"@EMPTY@", "true"}}));
  struct Qvml {
    const char* kind;
    const char* folder;
    const char* extra;
  };
  for (const Qvml& q : {Qvml{"page", "Page", " id=\"qvml__body\""}, Qvml{"dialog", "Dialog", ""},
                        Qvml{"window", "Window", " id=\"qvml__body\""},
                        Qvml{"subpage", "Subpage", " onload=\"qvml__subpageBodyOnload()\""}}) {
    registry.Register(kLibrary, std::string("qvml-") + q.kind,
                      Fill("qvml-template.js", {{"@KIND@", q.kind}, {"@FOLDER@", q.folder}, {"@EXTRA@", q.extra}}),
                      "js");
  }
  RegisterPictures(registry);
}

}  // namespace qvapui
