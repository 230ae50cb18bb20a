// Importer (ProgID TARVEX_1_1_59.Importer): the entry a caller creates to run an import. It
// hands out import contexts and runs one: the map-file loader fills the context from its map
// document, then the context's Execute runs with the context as the thread's current import.
#pragma once

#include <cstdint>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "tarvex/ImportContext.h"

namespace tarvex {

// The context whose Execute is running inside Importer.Import on this thread, or null.
ImportContext* CurrentImportContext() noexcept;

class Importer : public com::Object {
 public:
  com::ComPtr<ImportContext> CreateImportContext();
  // Never raises: a failure is result 1 with "Import failed!" and its chain in the error log.
  std::int32_t Import(com::Variant& ctxt);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.Importer"; }
};

}  // namespace tarvex
