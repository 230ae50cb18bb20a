// The connection's members for the database export (its connect, close and settings), the
// package's forms, its last opened company file and the data event subscriptions.
#include "ado/connection.h"
#include "com/error.h"
#include "com/late.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/modSystem.h"
#include "tandrel/payments/BillPayments.h"
#include "tandrel/xmlBldr.h"
#include "tandrel/export/modAccess.h"
#include "xml/node.h"

namespace tandrel {

std::int32_t QBConnection::ConnectForDB(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                                        const std::string& CompanyPath) {
  auto& session = State().session;
  // The export names its company file before anything is opened; a failure keeps the name.
  if (!CompanyPath.empty()) companyPath_ = session.companyPath = CompanyPath;
  plainOpen_ = true;
  try {
    OpenAndQuery(AppID, AppName, OpenMode, CompanyPath);
  } catch (const com::ComError& e) {
    plainOpen_ = false;
    session.ticket.clear();
    auto processor = std::move(session.processor);
    session.processor = nullptr;
    if (processor) com::Call(processor, "CloseConnection");  // its error is raised instead
    com::Raise(e.number(), "TandrelDB", e.description());
  }
  plainOpen_ = false;
  return 0;
}

// A caller that reads the connection before setting one gets a new one, unopened, to open and
// hand back; an export through it opens the export's own connection text.
com::ComPtr<com::IDispatch> QBConnection::adoConnection() const {
  auto& connection = State().session.adoConnection;
  if (!connection) connection = com::MakeObject<ado::Connection>();
  return connection;
}

com::Variant QBConnection::CloseConnectionDB() {
  if (!State().session.openedByConnect) CloseConnection();
  return {};
}

com::Variant QBConnection::UpdateDatabase(const com::Variant& XmlDom, const std::string& DatabasePath,
                                          const std::string& TableName) {
  auto* node = XmlDom.vt() == com::VT_DISPATCH ? xml::Node::FromDispatch(XmlDom.ToDispatch().get()) : nullptr;
  if (!node) com::Raise(13, "QBConnection", "Type mismatch");
  exportdb::ExportFirstResponse(*node, DatabasePath, TableName);
  return {};
}

void QBConnection::RaiseRecordProcessed2(std::int32_t CurrentRecord, std::int32_t TotalRecord, bool& bCancel) {
  // The flag goes to the sinks by reference: each sink gets its own copy of the arguments, so a
  // flag passed by value would lose what a sink set.
  com::Variant cancel(bCancel);
  com::Variant args[3] = {com::Variant(CurrentRecord), com::Variant(TotalRecord), com::Ref(cancel)};
  events_.FireWith("RecordProcessed2", std::span<com::Variant>(args, 3));
  bCancel = cancel.ToBool();
  if (auto& handler = State().session.recordProcessed) handler(CurrentRecord, TotalRecord, bCancel);
}

std::int32_t QBConnection::RegisterEventGUID(const std::string& sGUID) {
  State().session.eventGUID = sGUID;
  return 0;
}

com::ComPtr<DataEventSubcriptions> QBConnection::DataEventSubscriptions() {
  if (!dataEventSubscriptions_) {
    dataEventSubscriptions_ = com::MakeObject<DataEventSubcriptions>();
    dataEventSubscriptions_->SetIsMaster(true);
  }
  return dataEventSubscriptions_;
}

com::ComPtr<UISubscriptions> QBConnection::UISubscriptions() {
  if (!uiSubscriptions_) uiSubscriptions_ = com::MakeObject<tandrel::UISubscriptions>();
  return uiSubscriptions_;
}

com::ComPtr<UIExtensionSubscriptions> QBConnection::UIExtensionSubscriptions() {
  if (!uiExtensionSubscriptions_) uiExtensionSubscriptions_ = com::MakeObject<tandrel::UIExtensionSubscriptions>();
  return uiExtensionSubscriptions_;
}

std::string QBConnection::LastOpenCompanyFile() const {
  return modSystem::ReadIniValue("c:\\Program Files\\Intuit\\QuickBooks Pro\\qbw.ini", "PREFS", "DataFile");
}

void QBConnection::DisplayQBForm(std::int32_t FormType, const std::string& ListOrTxnId) {
  RequireVersion(30000);
  const char* family = nullptr;
  std::string typeText;  // the form's type when not the object type's own tag
  switch (FormType) {
    case 14: case 20: case 21: case 26:
      family = "List";
      break;
    case 22: case 23: case 27: case 29: case 32: case 33: case 34: case 36: case 38: case 39: case 40:
    case 41: case 44: case 48: case 50: case 51: case 52: case 59:
      family = "Txn";
      break;
    case 42:
      family = "Txn";
      if (!ListOrTxnId.empty()) {
        // A stored payment's form is the one of its kind: by check when it names a bank account.
        auto payments = com::MakeObject<BillPayments>();
        auto payment = payments->GetByTxnID(ListOrTxnId, true);
        if (!payment)
          com::Raise(static_cast<std::int32_t>(0x80040407u), "tandrel:QBConnection:DisplayQBForm",
                     "An invalid list or txn ID was passed.");
        const bool byCheck = !payment->BankAccount().empty() || !payment->BankAccountListID().empty();
        typeText = byCheck ? "BillPaymentCheck" : "BillPaymentCreditCard";
      } else {
        // The package's add forms name no method: its TxnDisplayAddType takes "BillPayment" and no
        // "BillPaymentCheck" (only the modify forms name the method).
        typeText = "BillPayment";
      }
      break;
    default:
      com::Raise(static_cast<std::int32_t>(0x80040406u), "tandrel:QBConnection:DisplayQBForm",
                 "This operation is not supported for the indicated object type.");
  }
  const std::string kind = std::string(family) + "Display" + (ListOrTxnId.empty() ? "Add" : "Mod");
  xmlBldr b;
  b.NewClear();
  b.OpenAggregateOnly(kind + "Rq");
  b.CreateElement(kind + "Type", typeText.empty() ? EnumToXml(FormType, qoeObjectType) : typeText);
  if (!ListOrTxnId.empty()) b.CreateElement(std::string(family) + "ID", ListOrTxnId);
  b.EndAggregate(kind + "Rq");
  b.NewSendRequest();
}

}  // namespace tandrel
