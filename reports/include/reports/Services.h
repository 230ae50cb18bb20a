// The reports module's services object (App.Modules.Reports): the saved-report manager, a new
// report engine per GetReport, the print preview window and the report dialogs opened for
// pages; and Dialogs, the factory of the progress, save-report and e-mail dialogs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "reports/ReportEngine.h"
#include "reports/ReportManage.h"

namespace reports {

// One dialog of Dialogs.NewDialog: the values it opens with (Value(name) = …) go on the host
// dialog's clipboard, Show opens its page and answers the page's return value; after a True
// answer the values are those the page left.
class ReportDialog final : public com::Object {
 public:
  ReportDialog(std::string page, std::int32_t width, std::int32_t height, std::vector<std::string> outputs,
               std::vector<std::string> required);

  com::Variant Value(const std::string& name) const;
  void SetValue(const std::string& name, const com::Variant& value);
  // Opens the page and answers its return value once it has closed.
  com::Variant Show();
  // Opens the page and returns at once (the progress window): the caller updates and closes
  // the host's open dialog.
  void Open();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ReportDialog"; }

 private:
  void PassInputs();
  std::string page_;
  std::int32_t width_, height_;
  std::vector<std::string> outputs_, required_;
  std::map<std::string, com::Variant, com::NoCaseLess> values_;
};

class Dialogs final : public com::Object {
 public:
  // "showprogress", "savereportformat" or "email" (trimmed, any case); Nothing for another key.
  com::Variant NewDialog(const std::string& key);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialogs"; }
};

class Services final : public com::Object {
 public:
  com::ComPtr<ReportManage> GetReportManage();
  com::ComPtr<ReportEngine> GetReport() { return com::MakeObject<ReportEngine>(); }
  void PrintPreview(com::Variant& sharpGrid, com::Variant& caption, com::Variant& subCaption,
                    const com::Variant& smartEntry);
  com::Variant CustomizeReportFavorites(const com::Variant& listName, const com::Variant& contentType);
  com::Variant CustomizeReport(com::Variant& engine, const com::Variant& pageHint,
                               const com::Variant& newDateSelection);
  com::Variant GetReportParameters(com::Variant& engine, const com::Variant& sourceValue, const com::Variant& sourceType,
                                   const com::Variant& selectValue, const com::Variant& pageSourceValue);
  com::Variant GetPrintHeadings(const com::Variant& preview, com::Variant& heading, com::Variant& subHeading,
                                const com::Variant& viewType, com::Variant& fitToPage, com::Variant& repeatHeaders,
                                com::Variant& orientation);
  com::ComPtr<Dialogs> GetDialogs();
  // Whether the definition at `path` (as a report list names it) comes with the program.
  bool DefinitionInstalled(const std::string& path);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Services"; }

 private:
  com::ComPtr<ReportManage> manage_;
  com::ComPtr<Dialogs> dialogs_;
};

}  // namespace reports
