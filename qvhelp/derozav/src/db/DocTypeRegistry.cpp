#include "db/DocTypeRegistry.h"

#include "doctypes/Html.h"
#include "doctypes/SgmlNorm.h"

const std::array<const char*, DOCTYPE_REGISTRY::kCount>& DOCTYPE_REGISTRY::Names() {
  static const std::array<const char*, kCount> names = {
      "SIMPLE",   "SGMLTAG",  "FIRSTLINE", "COLONDOC",  "IAFADOC",  "MAILFOLDER", "REFERBIB", "IRLIST",
      "LISTDIGEST", "MAILDIGEST", "MEDLINE", "FILMLINE", "MEMODOC", "SGMLNORM",   "HTML",     "ONELINE",
      "PARA",     "FILENAME", "FTP",       "EMACSINFO", "GOPHER",   "BIBTEX",     "USMARC",   "ANZLIC",
      "DIF",      "GILS",     "FGDC",      "FGDCSITE",  "MARCDUMP", "GILSXML",    "CIPP",     "EOS_GUIDE",
      "HTMLTAG",  "SOIF",     "ANZMETA",   "TAGLIST",   "CIPC"};
  return names;
}

DOCTYPE_REGISTRY::DOCTYPE_REGISTRY(IDBOBJ* db) : Db(db), Default(std::make_unique<DOCTYPE>(db)) {}

namespace {
std::unique_ptr<DOCTYPE> Create(const STRING& name, IDBOBJ* db) {
  if (name == "SGMLNORM") return std::make_unique<SGMLNORM>(db);
  if (name == "HTML") return std::make_unique<HTML>(db);
  return nullptr;  // the other types are not built yet
}
}  // namespace

DOCTYPE* DOCTYPE_REGISTRY::GetDocType(const STRING& name) {
  if (name.GetLength() == 0) return Default.get();
  STRING upper(name);
  upper.UpperCase();
  for (int i = 0; i < kCount; ++i) {
    if (upper != Names()[static_cast<size_t>(i)]) continue;
    auto& slot = Slots[static_cast<size_t>(i)];
    if (!slot) slot = Create(upper, Db);
    return slot.get();
  }
  return Default.get();
}

void DOCTYPE_REGISTRY::ListNames(STRINGLIST* out) const {
  for (const char* name : Names()) out->AddEntry(name);
}
