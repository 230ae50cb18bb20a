// The UI library's classes by ProgID (found without regard to case) and its page resources
// (res://qvapui.dll/…), registered when the host loads the library.
#include "ClassExtender.h"
#include "Flatmenu.h"
#include "Listview.h"
#include "Pages.h"
#include "StockObjects.h"
#include "WidgetPanel.h"
#include "com/registry.h"
#if QVAPUI_WITH_GTK
#include "gtk/cairo_canvas.h"
#endif
#include "qvapui/MenuEngine.h"
#include "qvapui/qvapui.h"
#include "web/page_control.h"
#include "web/resources.h"

namespace qvapui {
namespace {

constexpr const char* kControlsJs =
#include "controls.js.inc"
    ;
constexpr const char* kControlsCss =
#include "controls.css.inc"
    ;

}  // namespace

void RegisterQvapuiClasses(com::ClassRegistry& registry) {
#if QVAPUI_WITH_GTK
  // Menu texts are measured as the desktop draws them.
  SetTextMeasurer([](const MenuStyle& style, std::string_view text, bool bold) {
    const gtk::TextSize size = gtk::MeasureText({style.face, style.points, bold ? 700 : 400}, text);
    return TextExtent{size.width, size.height};
  });
#endif
  // The library's six classes, in the order of its class table.
  registry.RegisterClass<Flatmenu>(Flatmenu::kProgId, com::MakeGuid("74039047-D111-4ABD-9A86-982A6C78821B"));
  registry.RegisterClass<Listview>(Listview::kProgId, com::MakeGuid("0BB61E47-CD52-47D4-AEC3-C79F6C017748"));
  registry.RegisterClass<Reportview>(Reportview::kProgId, com::MakeGuid("A690BF33-1CDE-40D5-B677-FE4475494B85"));
  registry.RegisterClass<WidgetPanel>(WidgetPanel::kProgId, com::MakeGuid("B3717845-492B-4EDA-9E19-1B7990C97EA1"));
  registry.RegisterClass<ClassExtender>(ClassExtender::kProgId, com::MakeGuid("63475EAD-CBAA-4D65-A649-44757D34B668"));
  registry.RegisterClass<Wrapper>(Wrapper::kProgId, com::MakeGuid("1C809067-2D08-4B9D-9772-612404BE049F"));
  // The standard font object, which pages create to give a control its Font.
  registry.RegisterClass<StockFont>(StockFont::kProgId, StockFont::kClsid);
  // The page elements of the controls, for hosts that show a control by its ProgID alone.
  const std::string controls = std::string("res://") + kLibrary + "/controls.js";
  for (const auto& [progId, tag] : {std::pair{Flatmenu::kProgId, "bv-flatmenu"}, std::pair{Listview::kProgId, "bv-listview"},
                                    std::pair{Reportview::kProgId, "bv-reportview"},
                                    std::pair{WidgetPanel::kProgId, "bv-widgetpanel"}})
    web::RegisterPageElement(progId, {tag, controls});
  web::ResourceRegistry& res = web::ResourceRegistry::Global();
  res.Register(kLibrary, "pagecontrol.js", std::string(web::PageControlScript()), "js");
  res.Register(kLibrary, "controls.js", kControlsJs, "js");
  res.Register(kLibrary, "controls.css", kControlsCss, "css");
  RegisterPages(res);
}

}  // namespace qvapui

BV_EXPORT_CLASSES(qvapui::RegisterQvapuiClasses)
