#include "tarvex/Importer.h"

#include "com/late.h"
#include "tarvex/Errors.h"
#include "tarvex/MapLoader.h"

namespace tarvex {

namespace {

thread_local ImportContext* currentContext = nullptr;

// Holds the thread's current import for the length of one run.
class CurrentImport {
 public:
  explicit CurrentImport(ImportContext& context) { currentContext = &context; }
  ~CurrentImport() { currentContext = nullptr; }
  CurrentImport(const CurrentImport&) = delete;
  CurrentImport& operator=(const CurrentImport&) = delete;
};

}  // namespace

ImportContext* CurrentImportContext() noexcept { return currentContext; }

com::ComPtr<ImportContext> Importer::CreateImportContext() {
  auto context = com::MakeObject<ImportContext>();
  context->Trace().SetTraceLevel(2);
  context->ImportMode = importTransferData;
  return context;
}

std::int32_t Importer::Import(com::Variant& ctxt) {
  // A custom handler or an event handler that starts another import while one runs would
  // share the thread's current import, and clearing it at the end would leave the first one's
  // handlers without their context: the second one fails like any other import, and the first
  // one keeps its current import and goes on.
  if (currentContext) {
    AppendErrorLog(-1, "Import failed!\r\nAn import is already running.");
    return 1;
  }
  try {
    auto* context = dynamic_cast<ImportContext*>(com::DispatchOf(ctxt));
    if (!context) com::RaiseTypeMismatch();
    com::ComPtr<ImportContext> keep(context);
    LoadImportMap(*context);
    CurrentImport current(*context);
    return context->Execute();
  } catch (...) {
    // Whatever failed, also outside the automation errors, ends as an import failure.
    AppendErrorLog(-1, "Import failed!\r\n" + CaughtError().description());
    return 1;
  }
}

const com::DispatchTable& Importer::Table() const {
  static const auto table = com::DispatchTable::Build<Importer>("_Importer")
      .Method("CreateImportContext", &Importer::CreateImportContext)
      .Method("Import", &Importer::Import)
      .Done();
  return table;
}

}  // namespace tarvex
