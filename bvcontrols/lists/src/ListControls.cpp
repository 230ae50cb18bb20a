// Registration of the list controls (Register.h).
#include "bvcontrols/ListControls.h"

#include "bvcontrols/ListControl.h"
#include "bvcontrols/SmartListLoader.h"
#include "bvcontrols/QueryBuilderDetails.h"
#include "bvcontrols/SmartListView.h"
#include "com/guid.h"
#include "com/registry.h"
#include "grid/renderer.h"
#include "web/resources.h"

namespace bvcontrols {
namespace {

// The text between the equals sign and the semicolon is the content of the included file, so that
// file has to hold string literals and no semicolon of its own.
constexpr const char* kListsJs =
#include "lists.js.inc"
    ;
constexpr const char* kListsCss =
#include "lists.css.inc"
    ;

}  // namespace

// Classes come first, then page elements, then the resources they load. QueryBuilderCategory gets
// a class but no page element: it holds data for QueryBuilderDetails and draws nothing itself.
void RegisterListControls(com::ClassRegistry& registry) {
  registry.RegisterClass<SmartListView>(SmartListView::kProgId, com::MakeGuid("5D0C1E8A-2B7F-4E1C-9A63-3F2B8C1D7E40"));
  registry.RegisterClass<ListControl>(ListControl::kProgId, com::MakeGuid("8E41B2C7-6D95-4F0A-B3E8-71C2D9A4F615"));
  registry.RegisterClass<QueryBuilderDetails>(QueryBuilderDetails::kProgId,
                                              com::MakeGuid("CFA4D786-4F96-47E5-87FE-61377451D135"));
  registry.RegisterClass<QueryBuilderCategory>(QueryBuilderCategory::kProgId,
                                               com::MakeGuid("18179855-EDF0-4369-8B9E-DA8BE53F3C03"));
  registry.RegisterClass<SmartListLoader>(SmartListLoader::kProgId, com::MakeGuid("3B6F0D52-91A4-4C7E-8E2D-5A1C7B9F0E34"));
  // The address repeats the pair kLibrary and lists.js under which the script is registered below.
  // Renaming one side alone would leave the four page elements pointing at a name with no
  // resource.
  const std::string script = std::string("res://") + kLibrary + "/lists.js";
  web::RegisterPageElement(SmartListView::kProgId, {"bv-smartlistview", script});
  web::RegisterPageElement(ListControl::kProgId, {"bv-listcontrol", script});
  web::RegisterPageElement(QueryBuilderDetails::kProgId, {"bv-querybuilderdetails", script});
  web::RegisterPageElement(SmartListLoader::kProgId, {"bv-smartlistloader", script});
  web::ResourceRegistry& res = web::ResourceRegistry::Global();
  // The scripts are copied into strings here, so the registry gets text that does not depend on
  // how the functions returned it.
  res.Register(kLibrary, "pagecontrol.js", std::string(web::PageControlScript()), "js");
  res.Register(kLibrary, "grid.js", std::string(grid::RendererScript()), "js");
  res.Register(kLibrary, "grid.css", std::string(grid::RendererStyles()), "css");
  res.Register(kLibrary, "lists.js", kListsJs, "js");
  res.Register(kLibrary, "lists.css", kListsCss, "css");
}

}  // namespace bvcontrols
