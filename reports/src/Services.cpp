// The services object (see reports/Services.h).
#include "reports/Services.h"

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "com/error.h"
#include "host.h"

namespace reports {

namespace {

// Opens a page of the module in the host's dialog window and answers what it returned; the
// clipboard is emptied afterwards.
com::Variant OpenDialog(const std::string& page, const std::string& title, std::int32_t width, std::int32_t height) {
  const com::Variant dialog = host::Dialog();
  com::Call(host::Context(), "LoadDialog", std::int32_t{host::kUiModule}, page, title, width, height);
  com::Variant answer = com::Get(dialog, "ReturnValue");
  return answer;
}

void ClearClipboard() { com::Call(host::Dialog(), "ClearClipboard"); }

com::Variant Given(const com::Variant& v) { return v.Deref(); }


// The preview's window style: modal, sizing border, system menu, no icon (786500), shown with
// its caption, as the host's windows take their style bits.
constexpr std::int32_t kVisibleWithCaption = 0x10000000 | 0x00C00000;

void Session(const std::string& name, const com::Variant& value) {
  const com::Variant session = com::Get(host::App(), "Session");
  if (value.IsObject()) com::PutRef(session, "Value", name, value);
  else com::Put(session, "Value", name, value);
}

// The grid's rows as an HTML table (the grid's own HTML export), "" when it has none.
std::string GridHtml(const com::Variant& grid) {
  namespace fs = std::filesystem;
  if (!grid.IsObject() || grid.IsNothing()) return {};
  const fs::path file = fs::temp_directory_path() / ("benivo-preview-" + std::to_string(std::random_device{}()) + ".htm");
  std::string html;
  try {
    const com::Variant control = com::HasMember(grid, "Control") ? com::Get(grid, "Control") : grid;
    com::Call(control, "Export", file.string(), std::int32_t{2});
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    html = text.str();
  } catch (const com::ComError&) {  // a grid that cannot export previews empty
  }
  std::error_code ec;
  fs::remove(file, ec);
  return html;
}

}  // namespace

com::ComPtr<ReportManage> Services::GetReportManage() {
  if (!manage_) manage_ = com::MakeObject<ReportManage>();
  return manage_;
}

com::ComPtr<Dialogs> Services::GetDialogs() {
  if (!dialogs_) dialogs_ = com::MakeObject<Dialogs>();
  return dialogs_;
}

void Services::PrintPreview(com::Variant& sharpGrid, com::Variant& caption, com::Variant& subCaption,
                            const com::Variant& smartEntry) {
  Session("grid", sharpGrid.Deref());
  Session("caption", caption.Deref());
  Session("subcaption", subCaption.Deref());
  Session("smartentry", smartEntry.Deref().IsMissing() ? com::Variant(false) : smartEntry.Deref());
  // A text view passes its rendered HTML instead of the grid, which does not hold its rows.
  const com::Variant& shown = sharpGrid.Deref();
  Session("previewhtml", com::Variant(shown.IsString() ? shown.ToString() : GridHtml(shown)));
  com::Call(host::Context(), "LoadWindow", std::int32_t{host::kUiModule}, std::string("preview.htm"),
            std::string("printwindow"), com::Variant::Nothing(), std::string(), std::int32_t{650}, std::int32_t{500},
            std::int32_t{786500 | kVisibleWithCaption});
}

com::Variant Services::CustomizeReportFavorites(const com::Variant& listName,
                                                const com::Variant& contentType) {
  host::SetClip("listname", listName.Deref());
  if (!contentType.Deref().IsMissing()) host::SetClip("contenttype", contentType.Deref());
  com::Variant answer = OpenDialog("dialog-customize-reportfavorites.htm", "Manage Favorite Reports", 580, 380);
  ClearClipboard();
  return answer;
}

com::Variant Services::CustomizeReport(com::Variant& engine, const com::Variant& pageHint,
                                       const com::Variant& newDateSelection) {
  host::SetClip("report-engine", engine.Deref());
  host::SetClip("page-hint", Given(pageHint));
  host::SetClip("new-date-selection", Given(newDateSelection));
  com::Variant answer = OpenDialog("dialog-report-customize.htm", "Customize Report", 575, 468);
  ClearClipboard();
  return answer;
}

com::Variant Services::GetReportParameters(com::Variant& engine, const com::Variant& sourceValue,
                                           const com::Variant& sourceType, const com::Variant& selectValue,
                                           const com::Variant& pageSourceValue) {
  host::SetClip("report-engine", engine.Deref());
  host::SetClip("source-value", sourceValue.Deref());
  host::SetClip("source-type", sourceType.Deref());
  host::SetClip("select-value", selectValue.Deref());
  host::SetClip("page-source-value", pageSourceValue.Deref());
  com::Variant answer = OpenDialog("dialog-report-getparameters.htm", "Report Choices", 550, 350);
  ClearClipboard();
  return answer;
}

com::Variant Services::GetPrintHeadings(const com::Variant& preview, com::Variant& heading, com::Variant& subHeading,
                                        const com::Variant& viewType, com::Variant& fitToPage,
                                        com::Variant& repeatHeaders, com::Variant& orientation) {
  host::SetClip("preview", preview.Deref());
  host::SetClip("heading", heading.Deref());
  host::SetClip("subheading", subHeading.Deref());
  host::SetClip("viewtype", viewType.Deref());
  host::SetClip("fittopage", fitToPage.Deref());
  host::SetClip("repeatheaders", repeatHeaders.Deref());
  host::SetClip("orientation", orientation.Deref());
  com::Variant answer = OpenDialog("dialog-report-printheadings.htm", "", 470, 250);
  heading = host::Clip("heading");
  subHeading = host::Clip("subheading");
  fitToPage = host::Clip("fittopage");
  repeatHeaders = host::Clip("repeatheaders");
  orientation = host::Clip("orientation");
  ClearClipboard();
  return answer;
}

const com::DispatchTable& Services::Table() const {
  using S = Services;
  static const auto table = com::DispatchTable::Build<S>("Services")
                                .Get("ReportManage", &S::GetReportManage)
                                .Method("GetReport", &S::GetReport)
                                .Method("PrintPreview", &S::PrintPreview)
                                .Method("CustomizeReportFavorites", &S::CustomizeReportFavorites)
                                .Method("CustomizeReport", &S::CustomizeReport)
                                .Method("GetReportParameters", &S::GetReportParameters)
                                .Method("GetPrintHeadings", &S::GetPrintHeadings)
                                .Get("Dialogs", &S::GetDialogs)
                                .Done();
  return table;
}

}  // namespace reports
