// The reports module's three dialogs and their factory. Each controller drives one page of the
// module through its own module-kit dialog template: it hands the page its fields by name on the
// host dialog's clipboard, opens it (Create: a window of its own; Load: the next page of the
// window that is open) and, when the page closes with True, reads the page's answers back.
// - ShowProgressDialog: the progress window of a long section render ("dialog-show-progress.htm");
//   AllowCancel must be given (reported, the window opens all the same).
// - DialogSaveReport: saves the report as a saved report ("dialog-save-report.htm"); the page
//   leaves the saved report's id in ReportId.
// - DialogEmail: the e-mail's sender, recipients, subject, message and form ("dialog-email1.htm");
//   a child page loaded under "configemail" comes back to the e-mail page, which stays open.
// Dialogs.NewDialog makes them by key ("showprogress", "savereportformat", "email").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "modkit/DialogController.h"

namespace reports {

// What the three controllers share: Title and Heading, handed to the page as "title" and
// "heading", and Create and Load.
class ReportDialog : public modkit::DialogController {
 public:
  com::Variant GetTitle() const { return title_; }
  void SetTitle(const com::Variant& v) { title_ = v.Deref(); }
  com::Variant GetHeading() const { return heading_; }
  void SetHeading(const com::Variant& v) { heading_ = v.Deref(); }

  std::string_view ErrorSource() const override { return "BenivoReports"; }

 protected:
  void TitleInputs();
  com::Variant title_, heading_;
};

class ShowProgressDialog final : public ReportDialog {
 public:
  // The progress window opens without waiting (the renderer moves it while it works).
  ShowProgressDialog() { template_->SetMayNotWait(true); }
  com::Variant GetAllowCancel() const { return allowCancel_; }
  void SetAllowCancel(const com::Variant& v) { allowCancel_ = v.Deref(); }
  const com::DispatchTable& Table() const override;

 protected:
  std::optional<std::pair<std::int32_t, std::int32_t>> Size() const override { return {{525, 260}}; }
  void OnHandleInputValues() override;

 private:
  com::Variant allowCancel_;
};

class DialogSaveReport final : public ReportDialog {
 public:
  com::Variant GetReportEngine() const { return engine_; }
  void SetReportEngine(const com::Variant& v) { engine_ = v.Deref(); }
  com::Variant GetReportId() const { return reportId_; }
  void SetReportId(const com::Variant& v) { reportId_ = v.Deref(); }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  com::Variant engine_, reportId_;
};

class DialogEmail final : public ReportDialog {
 public:
  std::string GetFromAddress() const { return from_; }
  std::string GetToAddress() const { return to_; }
  std::string GetSubject() const { return subject_; }
  void SetSubject(const std::string& v) { subject_ = v; }
  std::string GetBody() const { return body_; }
  void SetBody(const std::string& v) { body_ = v; }
  std::int16_t GetFormat() const { return format_; }
  std::string GetFilename() const { return filename_; }
  void SetFilename(const std::string& v) { filename_ = v; }
  void SetShowTo(bool v) { showTo_ = v; }
  void SetReports(bool v) { reports_ = v; }
  void SetShowFormat(bool v) { showFormat_ = v; }
  void SetEnableFormat(bool v) { enableFormat_ = v; }
  void SetStyle(std::int16_t v) { style_ = v; }
  const com::DispatchTable& Table() const override;

  // The restore point under which the e-mail page loads the configuration of e-mail sending.
  static constexpr const char* kConfigCookie = "configemail";
  static constexpr const char* kPage = "dialog-email1.htm";

 protected:
  std::optional<std::pair<std::int32_t, std::int32_t>> Size() const override { return {{550, 425}}; }
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;

 private:
  // The flags and codes the page shows, stored again when the page comes back.
  void DisplayInputs();
  std::string from_, to_, subject_, body_, filename_;
  std::int16_t format_ = 0, style_ = 0;
  bool showTo_ = false, reports_ = false, showFormat_ = true, enableFormat_ = true;
};

class Dialogs final : public com::Object {
 public:
  // "showprogress", "savereportformat" or "email" (trimmed, any case); Empty
  // for another key.
  com::Variant NewDialog(const std::string& key);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialogs"; }
};

}  // namespace reports
