// ImportContext: one import run. It holds the caller's settings, the loaded map document, the
// sources read from it, the input and output connections, the trace log, the custom handlers
// and the one-level node stack the map-file loader uses. Importer.CreateImportContext makes
// it (the class is not creatable by ProgID); custom handlers receive it as their Context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"
#include "tarvex/ImportModes.h"
#include "tarvex/MapObjects.h"
#include "tarvex/TraceLog.h"

namespace ado {
class Connection;
}
namespace imports {
class ServedSource;
}
namespace win {
class ProgressWindow;
}
namespace xml {
class Document;
}

namespace tarvex {

class ImportContext : public com::FieldObject<ImportContext> {
 public:
  ImportContext();
  ~ImportContext() override;

  using FieldObject::Assign;
  static void Assign(std::int16_t& to, const com::Variant& v) { to = v.ToInt16(); }

  std::string InDSN, OutDSN, Name;
  std::int32_t ImportMode = importBindSources;
  bool ShowProgressWindow = false;
  std::int32_t SourceCount = 0;
  std::int32_t CompactInterval = 0;
  std::int32_t ImportMax = 0;
  std::int16_t InDBType = dbOther;
  std::int16_t OutDBType = dbOther;

  // The map document; set once, by LoadMapFile.
  xml::Document* DefDOM() const { return defDom_.get(); }
  com::Variant GetDefDOM() const;
  void SetDefDOM(com::IDispatch* document);

  com::Variant GetEventHandler() const { return eventHandler_; }
  void SetEventHandler(com::IDispatch* handler);

  com::Variant CurrentNode() const { return currentNode_; }
  void SetCurrentNodeProperty(com::IDispatch* node);
  com::Variant ParentNode() const { return parentNode_; }
  void SetParentNodeProperty(com::IDispatch* node);

  // Any non-zero value is stored as True (-1).
  std::int16_t Recursive() const { return recursive_; }
  void SetRecursive(std::int16_t value) { recursive_ = value != 0 ? -1 : 0; }

  com::Variant ErrorLog() const;
  void SetError(const std::string& msg);
  void toFile() {}

  // Loads the map file; reports through its result and the error log, never raises.
  std::int32_t LoadMapFile(const std::string& path);
  // Runs the import: opens the input and the output, runs one pass per source, closes both.
  std::int32_t Execute();

  xSources& Sources();
  com::Variant GetSources();
  void SetSources(com::IDispatch* sources);
  TraceLog& Trace();
  com::Variant GetTraceLog();
  void SetTraceLog(com::IDispatch* traceLog);
  bool HasTraceLog() const { return static_cast<bool>(traceLog_); }

  // Answers True and does nothing more; the map-file loader tells its progress through it.
  virtual bool SetStatus(const std::string& msg, std::int16_t percentage) { return true; }
  // Creates, initialises and keeps the custom handler of the current node (a `custom` element).
  void AddCustom();
  void SetCurrentNode(const com::Variant& node);
  void SetParentNode(const com::Variant& node);
  void RestoreCurrentNode();
  std::string ResolveContextVariable(const std::string& var) const;
  com::Collection& CustomHandlers();
  com::Variant GetCustomHandlers();
  void SetProgress(std::int32_t& i, std::int32_t& iTotal, std::string& sSubject);

  // The two log files, in the user's private data folder, readable by the user alone.
  void DumpTraceLog();
  void DumpRecordLog();
  std::string TraceLogPath() const;
  std::string RecordLogPath() const;

  // Compacts a Jet output in place when this connection is the only one that has it open
  // (committing what the run wrote so far); otherwise skips it without a word, as a compaction
  // that fails is not reported either.
  void CompactOutput();

  // The open connections (for the passes and the custom handlers' own use).
  ado::Connection* InCn() const { return inCn_.get(); }
  ado::Connection* OutCn() const { return outCn_.get(); }
  // The output connection while a run has it open, else Nothing: custom handlers write through it,
  // so their rows join the run's one transaction.
  com::Variant GetOutputConnection() const;
  // The mail client's namespace of a contact folder input.
  const com::Variant& MapiNamespace() const { return mapiNamespace_; }
  // The copy behind the input when it is a workbook, a text folder or an Access file; null
  // for a document file or a server database.
  imports::ServedSource* ServedInput() const { return served_.get(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.ImportContext"; }

 private:
  void OpenInCn();
  void OpenOutCn();
  void CloseInCn();
  void CloseOutCn();
  void CloseAll();
  void OpenProgressWindow();
  void CloseProgressWindow();

  com::ComPtr<xml::Document> defDom_;
  // Object references: Nothing until set.
  com::Variant eventHandler_ = com::Variant::Nothing();
  com::Variant currentNode_ = com::Variant::Nothing(), parentNode_ = com::Variant::Nothing();
  std::int16_t recursive_ = 0;
  com::ComPtr<xSources> sources_;
  com::ComPtr<TraceLog> traceLog_;
  com::ComPtr<com::Collection> customHandlers_;

  com::ComPtr<ado::Connection> inCn_, outCn_;
  std::unique_ptr<imports::ServedSource> served_;
  std::unique_ptr<win::ProgressWindow> progress_;  // while Execute runs, when asked for
  std::int32_t progressRange_ = 0;
  bool inCnOpen_ = false, outCnOpen_ = false;
  com::Variant outlookApp_, mapiNamespace_;
};

}  // namespace tarvex
