// The report dialogs' inputs, outputs and pages, and the factory (see reports/Dialogs.h).
#include "reports/Dialogs.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "host.h"
#include "procedures/text.h"

namespace reports {

using com::Variant;

namespace {

// The table's Title and Heading (get, let and set), as every controller starts.
template <class D>
com::DispatchTable::Builder<D> TitledTable(const char* name) {
  // Each member is registered for plain assignment and again with PutRef, so a script's Set
  // reaches the same setter. The builder is returned unfinished: the caller chains its own members
  // and calls Done.
  auto table = com::DispatchTable::Build<D>(name);
  table.Property("Title", &D::GetTitle, &D::SetTitle)
      .PutRef("Title", &D::SetTitle)
      .Property("Heading", &D::GetHeading, &D::SetHeading)
      .PutRef("Heading", &D::SetHeading);
  return table;
}

// A page's answer as text, "" when it left none.
std::string TextOf(const Variant& v) { return host::Text(v); }

}  // namespace

// The title and heading are common to the dialogs here; each OnHandleInputValues calls this before
// adding its own inputs.
void ReportDialog::TitleInputs() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
}

// ---- ShowProgressDialog ----

void ShowProgressDialog::OnHandleInputValues() {
  TitleInputs();
  Input(allowCancel_, "AllowCancel", "allowcancel", true);
  // The content file is named last, once the inputs have been handed over.
  template_->SetContentFile("dialog-show-progress.htm");
}

const com::DispatchTable& ShowProgressDialog::Table() const {
  using D = ShowProgressDialog;
  static const auto table = TitledTable<D>("ShowProgressDialog")
                                .Property("AllowCancel", &D::GetAllowCancel, &D::SetAllowCancel)
                                .PutRef("AllowCancel", &D::SetAllowCancel)
                                .Method("Create", &D::Create)
                                .Method("Load", &D::Load)
                                .Done();
  return table;
}

// ---- DialogSaveReport ----

void DialogSaveReport::OnHandleInputValues() {
  TitleInputs();
  InputByRef(engine_, "ReportEngine", "reportengine");
  template_->SetContentFile("dialog-save-report.htm");
}

void DialogSaveReport::OnHandleReturnValue(Variant& returnValue) {
  // Without a true return the page's output is not read, and reportId_ keeps the value it had.
  if (!modkit::IsTrueReturn(returnValue)) return;
  Variant name("reportId"), empty;
  reportId_ = template_->GetOutputValue(name, empty);
}

const com::DispatchTable& DialogSaveReport::Table() const {
  using D = DialogSaveReport;
  static const auto table = TitledTable<D>("DialogSaveReport")
                                .Property("ReportEngine", &D::GetReportEngine, &D::SetReportEngine)
                                .PutRef("ReportEngine", &D::SetReportEngine)
                                .Property("ReportId", &D::GetReportId, &D::SetReportId)
                                .PutRef("ReportId", &D::SetReportId)
                                .Method("Create", &D::Create)
                                .Method("Load", &D::Load)
                                .Done();
  return table;
}

// ---- DialogEmail ----

void DialogEmail::OnHandleInputValues() {
  TitleInputs();
  // These members are plain C++ values, so each is wrapped in a Variant for the call. The names
  // must match those the page reads, and those OnHandleReturnValue asks for afterwards.
  Input(Variant(from_), "fromaddress", "fromaddress");
  Input(Variant(to_), "toaddress", "toaddress");
  Input(Variant(subject_), "subject", "subject");
  Input(Variant(body_), "body", "body");
  Input(Variant(showTo_), "showTo", "showTo");
  Input(Variant(showFormat_), "showFormat", "showFormat");
  Input(Variant(format_), "format", "format");
  Input(Variant(reports_), "reports", "reports");
  Input(Variant(filename_), "filename", "filename");
  Input(Variant(style_), "style", "style");
  Input(Variant(enableFormat_), "enableformat", "enableformat");
  template_->SetContentFile(kPage);
}

void DialogEmail::OnHandleReturnValue(Variant& returnValue) {
  // When the user backs out, all members keep what the caller set, so the caller must look at the
  // dialog's result before using them.
  if (!modkit::IsTrueReturn(returnValue)) return;
  // Only what the user can answer is read back: addresses, subject, body, format and filename. The
  // display settings, such as showTo_ and style_, stay as they were set.
  from_ = TextOf(Output("fromaddress"));
  to_ = TextOf(Output("toaddress"));
  subject_ = TextOf(Output("subject"));
  body_ = TextOf(Output("body"));
  // The page's codes are 16-bit numbers; an empty one is 0 (one that is no number, blanks
  // only among them, fails).
  const std::string format = TextOf(Output("format"));
  // "2" gives 2 and "" gives 0. A failure here comes after the addresses, subject and body were
  // replaced but before filename_ is.
  format_ = format.empty() ? std::int16_t{0} : Variant(format).ToInt16();
  filename_ = TextOf(Output("filename"));
}

// The inputs that shape the page rather than fill it in; the addresses, subject, body, format and
// filename are not sent again when the page comes back.
void DialogEmail::DisplayInputs() {
  Input(Variant(reports_), "reports", "reports");
  Input(Variant(style_), "style", "style");
  Input(Variant(enableFormat_), "enableformat", "enableformat");
  Input(Variant(showFormat_), "showFormat", "showFormat");
  Input(Variant(showTo_), "showTo", "showTo");
}

// The configuration of e-mail sending, loaded from the e-mail page, has closed: the e-mail page
// comes back with what it shows and stays open.
void DialogEmail::OnDialogChildComplete(Variant&, const Variant& cookie, Variant& allowClose) {
  // Any other child dialog is ignored, and allowClose stays as the caller passed it.
  if (host::Text(cookie) != kConfigCookie) return;
  const Variant clipboard = com::Get(host::Dialog(), "ClipBoard");
  // Title and heading are put on the dialog's clipboard directly, under the same lower-case keys
  // that TitleInputs uses.
  com::Put(clipboard, "Value", std::string("title"), title_);
  com::Put(clipboard, "Value", std::string("heading"), heading_);
  DisplayInputs();
  template_->SetContentFile(kPage);
  // The page is reached by a relative path that goes up one folder and into reports. The clipboard
  // and inputs are filled before this step, so the page finds them when it loads.
  com::Call(host::Dialog(), "GoNext", std::string("../reports/") + kPage);
  // Deref writes into the caller's own variable; assigning to a local copy would not keep the
  // dialog open. It comes last, so an error in an earlier step leaves allowClose unchanged.
  allowClose.Deref() = Variant(false);
}

const com::DispatchTable& DialogEmail::Table() const {
  using D = DialogEmail;
  // The table shows the direction of each value: FromAddress, ToAddress and Format can only be
  // read, ShowTo, Reports, ShowFormat, Style and EnableFormat can only be set, and Subject,
  // Filename and Body go both ways.
  static const auto table = TitledTable<D>("DialogEmail")
                                .Method("Create", &D::Create)
                                .Method("Load", &D::Load)
                                .Get("FromAddress", &D::GetFromAddress)
                                .Get("ToAddress", &D::GetToAddress)
                                .Property("Subject", &D::GetSubject, &D::SetSubject)
                                .Get("Format", &D::GetFormat)
                                .Property("Filename", &D::GetFilename, &D::SetFilename)
                                .Property("Body", &D::GetBody, &D::SetBody)
                                .Put("ShowTo", &D::SetShowTo)
                                .Put("Reports", &D::SetReports)
                                .Put("ShowFormat", &D::SetShowFormat)
                                .Put("Style", &D::SetStyle)
                                .Put("EnableFormat", &D::SetEnableFormat)
                                .Done();
  return table;
}

// ---- Dialogs ----

Variant Dialogs::NewDialog(const std::string& key) {
  // Blanks around the key and its case don't matter: " Email " finds the same dialog as "email".
  const std::string k = com::AsciiLower(benivo::TrimBlanks(key));
  com::ComPtr<com::IDispatch> made;
  // Each call makes a new object, so two dialogs of one kind share no inputs or answers.
  if (k == "showprogress") made = com::ComPtr<com::IDispatch>(com::MakeObject<ShowProgressDialog>());
  else if (k == "savereportformat") made = com::ComPtr<com::IDispatch>(com::MakeObject<DialogSaveReport>());
  else if (k == "email") made = com::ComPtr<com::IDispatch>(com::MakeObject<DialogEmail>());
  // An unknown key raises no error: the script gets an Empty value and must test for it.
  return made ? Variant(made) : Variant();
}

const com::DispatchTable& Dialogs::Table() const {
  static const auto table =
      com::DispatchTable::Build<Dialogs>("Dialogs").Method("NewDialog", &Dialogs::NewDialog).Done();
  return table;
}

}  // namespace reports
