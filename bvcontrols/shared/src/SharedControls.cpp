// Registration of the shared controls (see Register.h).
#include "bvcontrols/SharedControls.h"

#include "bvcontrols/ButtonDropdown.h"
#include "bvcontrols/MenuDropdown.h"
#include "bvcontrols/PictureViewer.h"
#include "bvcontrols/ReportGrid.h"
#include "bvcontrols/SummaryList.h"
#include "grid/renderer.h"
#include "web/page_control.h"
#include "web/resources.h"

namespace bvcontrols {
namespace {

// Makes the shared controls known in two places under the same ProgIDs: as classes in the COM
// registry and as page elements in the web layer. A single call to RegisterSharedControls does
// both and then puts scripts and styles into the global resource registry. The text of the
// controls' own script is compiled in through an include.
constexpr const char* kSharedJs =
#include "controls-shared.js.inc"
    ;

}  // namespace

void RegisterSharedControls(com::ClassRegistry& registry) {
  registry.RegisterClass<ButtonDropdown>(ButtonDropdown::kProgId, com::MakeGuid("5C1E7A20-7B3D-4F59-9E2A-0B6D3C8F1A01"));
  registry.RegisterClass<MenuDropdown>(MenuDropdown::kProgId, com::MakeGuid("5C1E7A20-7B3D-4F59-9E2A-0B6D3C8F1A02"));
  registry.RegisterClass<PictureViewer>(PictureViewer::kProgId, com::MakeGuid("5C1E7A20-7B3D-4F59-9E2A-0B6D3C8F1A03"));
  registry.RegisterClass<SummaryList>(SummaryList::kProgId, com::MakeGuid("5C1E7A20-7B3D-4F59-9E2A-0B6D3C8F1A04"));
  registry.RegisterClass<KXReportGrid>(KXReportGrid::kProgId, com::MakeGuid("5C1E7A20-7B3D-4F59-9E2A-0B6D3C8F1A05"));
  // All five page elements name this one script. Its address repeats the library and file name
  // under which the script is registered below, so the two must change together or the elements
  // point at a resource that is not there.
  const std::string script = std::string("res://") + kLibrary + "/controls-shared.js";
  web::RegisterPageElement(ButtonDropdown::kProgId, {"bv-buttondropdown", script});
  web::RegisterPageElement(MenuDropdown::kProgId, {"bv-menudropdown", script});
  web::RegisterPageElement(PictureViewer::kProgId, {"bv-pictureviewer", script});
  web::RegisterPageElement(SummaryList::kProgId, {"bv-summarylist", script});
  web::RegisterPageElement(KXReportGrid::kProgId, {"bv-kxreportgrid", script});
  web::ResourceRegistry& res = web::ResourceRegistry::Global();
  res.Register(kLibrary, "controls-shared.js", kSharedJs, "js");
  // The grid's page side, for pages that place only these controls.
  res.Register(kLibrary, "pagecontrol.js", std::string(web::PageControlScript()), "js");
  res.Register(kLibrary, "grid.js", std::string(grid::RendererScript()), "js");
  res.Register(kLibrary, "grid.css", std::string(grid::RendererStyles()), "css");
}

}  // namespace bvcontrols
