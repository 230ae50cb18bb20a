// Export and e-mail of a report (see reports/ReportEngine.h): the export and e-mail details
// dialogs, the CSV file (the view's columns over the rows of the caller's item list; a view without
// any exports nothing) and the report sent through the mail object with the user's stored account.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/registry.h"
#include "com/strings.h"
#include "host.h"
#include "procedures/text.h"
#include "reports/Template.h"
#include "reports/Csv.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRows.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace reports {

namespace fs = std::filesystem;

std::vector<std::pair<std::string, std::string>> ReportEngine::ExportColumns(std::int32_t view) {
  std::vector<std::pair<std::string, std::string>> columns;
  auto nodes = ViewNode(view)->SelectNodes("columns/column");
  for (std::int32_t i = 0; i < nodes->length(); ++i) {
    auto n = nodes->item(i);
    // A column whose right the user lacks is kept out of the file, as out of the grid.
    const std::string field = n->Attribute("field").value_or("");
    if (Withheld(field)) continue;
    // The heading is the column element's first child node (its text).
    const auto heading = n->firstChild();
    if (!heading) host::Fail("ReportEngine.ExportToCSV", "A column of the view (\"" + field + "\") has no heading.");
    const com::Variant text = heading->nodeValue();
    columns.emplace_back(field, text.IsNull() || text.IsEmpty() ? std::string() : text.ToString());
  }
  return columns;
}

std::int32_t ReportEngine::WriteCsv(const std::string& path) {
  const auto columns = ExportColumns(CurrentView());
  if (columns.empty()) return -1;
  // The rows are the caller's item list's, whatever else the engine was handed; the set is
  // closed when the file is written.
  if (!List.IsObject() || List.IsNothing())
    host::Fail("ReportEngine.ExportToCSV", "The report has no list of records to export: the page hands it none.");
  ado::RowReader rows(com::Get(List, "Recordset"), true);
  std::vector<std::size_t> at;
  std::vector<std::string> line;
  for (const auto& [field, heading] : columns) {
    at.push_back(rows.Column(field));
    line.push_back(heading);
  }
  // Written beside the target and put in its place only once complete.
  const fs::path target(path);
  fs::path temp = target;
  temp += ".part" + std::to_string(std::random_device{}() % 100000);
  std::int32_t lines = 0;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) host::Fail("ReportEngine.ExportToCSV", "The file \"" + path + "\" cannot be written: " + std::generic_category().message(errno) + ".");
    std::string chunk = CsvLine(line);
    for (; !rows.AtEnd(); rows.MoveNext(), ++lines) {
      for (std::size_t i = 0; i < at.size(); ++i) {
        const com::Variant v = InColumnType(columns[i].first, rows.Value(at[i]));
        line[i] = v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
      }
      chunk += CsvLine(line);
      if (chunk.size() > (1 << 16)) {
        out << chunk;
        chunk.clear();
      }
    }
    out << chunk;
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      host::Fail("ReportEngine.ExportToCSV", "The file \"" + path + "\" could not be written completely.");
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    host::Fail("ReportEngine.ExportToCSV", "The file \"" + path + "\" cannot be written: " + ec.message() + ".");
  }
  return lines;
}

namespace {

// The wait cursor and the status bar's progress indicator of an export: SetWaitCursor turns the
// indicator on, and nothing but the next page update would turn it off, so the export ends it
// itself once the file is written or the export has failed. A shell that cannot end it must not
// hide the export's own outcome: that one call's failure is passed over.
class ExportWait {
 public:
  ExportWait() { com::Call(host::Shell(), "SetWaitCursor"); }
  ExportWait(const ExportWait&) = delete;
  ExportWait& operator=(const ExportWait&) = delete;
  ~ExportWait() { End(); }
  void End() noexcept {
    if (!on_) return;
    on_ = false;
    try {
      com::Call(host::Shell(), "ShowProgress", false);
    } catch (...) {
    }
  }

 private:
  bool on_ = true;
};

}  // namespace

void ReportEngine::ExportToCSV(const com::Variant& filename, const com::Variant& ignoreEvent) {
  host::RequireRight("reports/export", "ReportEngine.ExportToCSV", "export report data");
  CheckReportUrl();
  if (filename.Deref().IsMissing()) {
    host::SetClip("ReportEngine", com::Variant(static_cast<com::IDispatch*>(this)));
    com::Call(host::Shell(), "Navigate", std::string("quorvane://reports/export"),
              (ignoreEvent.Deref().IsMissing() ? com::Variant(false) : ignoreEvent.Deref()));
    return;
  }
  const std::string path = host::Text(filename);
  if (path.empty()) return;
  // A name without its folder would land wherever the program happens to run.
  if (!fs::path(path).is_absolute())
    host::Fail("ReportEngine.ExportToCSV", "Enter the whole path of the file, beginning with its folder, such as /home/me/donors.csv.");
  ExportWait wait;
  // The filter and view exported are the current ones, written back as a render writes them.
  std::int32_t view = 0, filter = 0;
  ResolveViewAndFilter(std::nullopt, std::nullopt, view, filter);
  const std::int32_t lines = WriteCsv(path);
  wait.End();  // before the message, which the user reads with the work done
  if (lines < 0) host::MsgBox("The report contains no records. Export has been skipped.");
  else host::MsgBox("Export has completed successfully.");
}

namespace {

com::Variant DetailsDialog(const char* page, com::Variant& filename, com::Variant& exportType,
                           const std::optional<bool>& isProtected, const com::Variant& style) {
  host::RequireRight("reports/export", "ReportEngine.GetExportDetails", "export report data");
  const com::Variant dialog = host::Dialog();
  host::SetClip("protected", com::Variant(isProtected.value_or(false)));
  if (!style.Deref().IsMissing()) host::SetClip("style", style.Deref());
  com::Call(host::Context(), "LoadDialog", std::int32_t{host::kUiModule}, std::string(page), std::string("Export"),
            std::int32_t{480}, std::int32_t{300});
  if (host::IsTrue(com::Get(dialog, "ReturnValue"))) {
    filename = com::Variant(host::Text(host::Clip("filename")));
    exportType = host::Clip("exporttype");
  }
  com::Call(dialog, "ClearClipboard");
  // The page's answer as it stands (callers test it against True).
  return com::Get(dialog, "ReturnValue");
}

std::string TempFile(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("benivo-report-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  return (dir / name).string();
}

}  // namespace

com::Variant ReportEngine::GetExportDetails(com::Variant& filename, com::Variant& exportType,
                                    const std::optional<bool>& isProtected, const com::Variant& style) {
  return DetailsDialog("dialog-export1.htm", filename, exportType, isProtected, style);
}

com::Variant ReportEngine::GetEmailDetails(com::Variant& filename, com::Variant& exportType,
                                   const std::optional<bool>& isProtected, const com::Variant& style) {
  return DetailsDialog("dialog-email1.htm", filename, exportType, isProtected, style);
}

bool ReportRows::Send(ReportEngine& e, const std::string& from, const std::string& to, const std::string& subject,
                      const std::string& body, std::int32_t format) {
  host::RequireRight("reports/export", "ReportRows.Send", "export report data");
  if (benivo::TrimBlanks(to).empty()) host::Fail("ReportRows.Send", "Enter the address to send the report to.");
  const com::Variant mail(com::CreateObject("MailBee.SMTP"));
  if (!com::Call(mail, "UseStoredAccount").ToBool())
    host::Fail("ReportRows.Send", "The report cannot be sent: " + com::Get(mail, "ErrDesc").ToString());
  // A sender other than the account's own goes without the account's name.
  const std::string sender = benivo::TrimBlanks(from);
  if (!sender.empty() && com::AsciiLower(sender) != com::AsciiLower(com::Get(mail, "FromAddr").ToString())) {
    com::Put(mail, "FromName", std::string());
    com::Put(mail, "FromAddr", sender);
  }
  com::Put(mail, "ToAddr", to);
  com::Put(mail, "Subject", subject.empty() ? e.Caption() : subject);
  std::string attachment;
  if (format == 2 && e.ViewKind(e.CurrentView()) == viewtypeHtml) {
    com::Variant html, err;
    // The section render reads the rows handed over: the caller's, else the view's own for the
    // while of the render.
    const bool handedOver = e.Recordset.IsObject() && !e.Recordset.IsNothing();
    if (!handedOver) e.Recordset = Open(e, std::nullopt, std::nullopt);
    try {
      e.RenderReportRTF(html, err, std::nullopt, std::nullopt);
    } catch (const com::ComError&) {
      if (!handedOver) e.Recordset = com::Variant();
      throw;
    }
    if (!handedOver) e.Recordset = com::Variant();
    com::Put(mail, "BodyFormat", std::int32_t{1});
    com::Put(mail, "BodyText", "<p>" + EscapeHtml(body) + "</p>" + html.ToString());
    com::Put(mail, "AltBodyText", body);
  } else {
    com::Put(mail, "BodyText", body);
    std::string name = e.Caption() + ".csv";
    for (char& c : name)
      if (c == '/' || c == '\\') c = '-';
    attachment = TempFile(name);
    if (e.WriteCsv(attachment) < 0) host::Fail("ReportRows.Send", "The report has no columns to send.");
    if (!com::Call(mail, "AddAttachment", attachment, name).ToBool())
      host::Fail("ReportRows.Send", "The report cannot be attached: " + com::Get(mail, "ErrDesc").ToString());
  }
  const bool sent = com::Call(mail, "Send").ToBool();
  if (!attachment.empty()) {
    std::error_code ec;
    fs::remove_all(fs::path(attachment).parent_path(), ec);
  }
  if (!sent) host::Fail("ReportRows.Send", "The report was not sent: " + com::Get(mail, "ErrDesc").ToString());
  return true;
}

}  // namespace reports
