// The print-and-mail upload ("BVControls.SmartListLoader", page element
// <bv-smartlistloader>): an in-application dialog that lists the signed-in user's donor
// lists with a check box each and, on UploadData, sends the donors of the checked lists
// (each donor once) as one POSTMAILINGLIST document to the print-and-mail service address
// configured for the installation. Without a configured address, or with a `service`
// parameter naming another one, it says so and sends nothing. The checked lists and the
// upload state are kept in the session, so the dialog shows them again when it reopens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "web/page_control.h"

namespace bvcontrols {

class SmartListLoader final : public web::PageControl {
 public:
  static constexpr const char* kProgId = "BVControls.SmartListLoader";
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartListLoader"; }

  struct Row {
    std::string name;
    com::Variant id;
    bool checked = false;
  };

  // Lists the user's donor lists and restores the remembered selection and state.
  void Initialize(const com::Variant& app);
  std::int32_t SelectedCount() const;
  std::int32_t GetState() const { return state_; }
  void SetState(std::int32_t s) { state_ = s; }
  com::Variant status, xml;
  com::Variant GetStatus() const { return status; }
  void SetStatus(const com::Variant& v) { status = v; }
  com::Variant GetXml() const { return xml; }
  void SetXml(const com::Variant& v) { xml = v; }
  // Sends the donors of the checked lists; the state becomes 1 once the service took them.
  void UploadData();
  void ResetData();
  // The user clicked row `index` (checks or unchecks it).
  void ToggleRow(std::int32_t index);

  const std::vector<Row>& Rows() const { return rows_; }
  const std::string& StatusText() const { return statusText_; }
  bool ListEnabled() const { return listEnabled_; }
  // The upload document for the contacts text given (what is posted, before parsing).
  static std::string UploadDocument(const std::string& partner, const std::string& session, std::int32_t count,
                                    const std::string& contacts);

 protected:
  void OnAttach() override { Render(); }

 private:
  void LoadLists();
  void UpdateButtons(std::int32_t state);
  bool ConnectToApplication();
  void ReportTechnicalError(const std::string& detail);
  void ShowMessageAndRestore(const std::string& text, const std::string& title);
  // The progress bar's width, in percent of its frame.
  void UpdateProgress(std::int32_t current, std::int32_t total);
  std::string Setting(const char* key);
  void Render();

  com::Variant app_ = com::Variant::Nothing();
  std::vector<Row> rows_;
  std::int32_t state_ = 0;
  std::string statusText_, idsText_;
  bool listEnabled_ = true;
  std::int32_t progress_ = 0;
};

}  // namespace bvcontrols
