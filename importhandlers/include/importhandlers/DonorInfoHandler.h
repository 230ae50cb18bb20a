// The donor-information handler (BVHandler.cDonorInfoHandler): the texts that describe a donor
// rather than copy a column — trace name, first- and last-name lines of a couple, display name,
// profile, the one-line donation and membership descriptions, and the salutations and
// addressees of the donor and the spouse. Its handler text names twenty elements: the name
// parts (columns, "|STATIC|" texts, "?IGNORE?", or "column;;PARSE;;part;;style" for a part of a
// free-form name), the amount, the key, the display format and the two profile flags. A
// failure gives Empty; a blank result the default.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/NameParsing.h"

namespace bvhandler {

class cDonorInfoHandler : public com::Object {
 public:
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  void Init(com::Variant& node, std::int16_t importMode) { importMode_ = importMode; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cDonorInfoHandler"; }

 private:
  // The part `partWord` of the free-form name `name` parsed in `style` (one parse per name).
  std::string ParseName(const std::string& name, const std::string& style, const std::string& partWord) {
    return names_.Part(name, style, partWord);
  }
  std::string ResolveElement(const com::Variant& source, const std::string& element);
  com::Variant Compute(const com::Variant& source, const std::vector<std::string>& parts);

  std::int16_t importMode_ = 0;
  PoolLease lease_;  // keeps the thread's connections open while the handler lives
  NameParser names_;
};

}  // namespace bvhandler
