/*
 * Hands out document type objects by name, at most one per name for each registry. GetDocType
 * upper-cases the name, finds its index in the name table and uses that same index for the slot
 * holding the object. An empty slot is filled through Create on the first request, and later
 * requests get the same pointer. An empty or unknown name ends at the default object, which the
 * constructor builds at once. The registry owns these objects, so the pointers die with it.
 */
#include "db/DocTypeRegistry.h"

#include "doctypes/Anzlic.h"
#include "doctypes/ColonDoc.h"
#include "doctypes/Cip.h"
#include "doctypes/Dif.h"
#include "doctypes/Bibliography.h"
#include "doctypes/EmacsInfo.h"
#include "doctypes/FileNameTypes.h"
#include "doctypes/LineTypes.h"
#include "doctypes/MailFolder.h"
#include "doctypes/MarcDump.h"
#include "doctypes/Medline.h"
#include "doctypes/Soif.h"
#include "doctypes/EosGuide.h"
#include "doctypes/Fgdc.h"
#include "doctypes/Html.h"
#include "doctypes/HtmlTag.h"
#include "doctypes/Locators.h"
#include "doctypes/SgmlNorm.h"
#include "doctypes/TagList.h"
#include "doctypes/UsMarc.h"

const std::array<const char*, DOCTYPE_REGISTRY::kCount>& DOCTYPE_REGISTRY::Names() {
  // A position in this list is also the position in Slots, so the list must hold exactly kCount
  // names. Fewer would still compile, but leave null pointers at the end for GetDocType and
  // ListNames to stumble over. The names are upper case because GetDocType compares them with an
  // upper-cased request.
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
// The comparison is exact, so the caller passes the name already in upper case. A new type needs a
// line here as well as an entry in Names().
std::unique_ptr<DOCTYPE> Create(const STRING& name, IDBOBJ* db) {
  if (name == "SGMLNORM") return std::make_unique<SGMLNORM>(db);
  if (name == "HTML") return std::make_unique<HTML>(db);
  if (name == "SGMLTAG") return std::make_unique<SGMLTAG>(db);
  if (name == "TAGLIST") return std::make_unique<TAGLIST>(db);
  if (name == "HTMLTAG") return std::make_unique<HTMLTAG>(db);
  if (name == "GILS") return std::make_unique<GILS>(db);
  if (name == "GILSXML") return std::make_unique<GILSXML>(db);
  if (name == "FGDCSITE") return std::make_unique<FGDCSITE>(db);
  if (name == "EOS_GUIDE") return std::make_unique<EOS_GUIDE>(db);
  if (name == "CIPC") return std::make_unique<CIPC>(db);
  if (name == "CIPP") return std::make_unique<CIPP>(db);
  if (name == "FGDC") return std::make_unique<FGDC>(db);
  if (name == "ANZMETA") return std::make_unique<ANZMETA>(db);
  if (name == "ANZLIC") return std::make_unique<ANZLIC>(db);
  if (name == "COLONDOC") return std::make_unique<COLONDOC>(db);
  if (name == "IAFADOC") return std::make_unique<IAFADOC>(db);
  if (name == "MEMODOC") return std::make_unique<MEMODOC>(db);
  if (name == "SIMPLE") return std::make_unique<SIMPLE>(db);
  if (name == "FIRSTLINE") return std::make_unique<FIRSTLINE>(db);
  if (name == "ONELINE") return std::make_unique<ONELINE>(db);
  if (name == "PARA") return std::make_unique<PARA>(db);
  if (name == "MAILFOLDER") return std::make_unique<MAILFOLDER>(db);
  if (name == "MAILDIGEST") return std::make_unique<MAILDIGEST>(db);
  if (name == "LISTDIGEST") return std::make_unique<LISTDIGEST>(db);
  if (name == "IRLIST") return std::make_unique<IRLIST>(db);
  if (name == "MEDLINE") return std::make_unique<MEDLINE>(db);
  if (name == "FILMLINE") return std::make_unique<FILMLINE>(db);
  if (name == "REFERBIB") return std::make_unique<REFERBIB>(db);
  if (name == "BIBTEX") return std::make_unique<BIBTEX>(db);
  if (name == "FILENAME") return std::make_unique<FILENAME>(db);
  if (name == "FTP") return std::make_unique<FTP>(db);
  if (name == "GOPHER") return std::make_unique<GOPHER>(db);
  if (name == "SOIF") return std::make_unique<SOIF>(db);
  if (name == "EMACSINFO") return std::make_unique<EMACSINFO>(db);
  if (name == "DIF") return std::make_unique<DIF>(db);
  if (name == "USMARC") return std::make_unique<USMARC>(db);
  if (name == "MARCDUMP") return std::make_unique<MARCDUMP>(db);
  return nullptr;  // every name of the table has a type; kept for a name added before its type
}
}  // namespace

DOCTYPE* DOCTYPE_REGISTRY::GetDocType(const STRING& name) {
  // A record without a type name gets the default object with no search of the table.
  if (name.GetLength() == 0) return Default.get();
  STRING upper(name);
  upper.UpperCase();
  // For example "html" becomes "HTML", matches at index 14 and is kept in Slots[14].
  for (int i = 0; i < kCount; ++i) {
    if (upper != Names()[static_cast<size_t>(i)]) continue;
    auto& slot = Slots[static_cast<size_t>(i)];
    // The slot keeps ownership and the caller gets a plain pointer, which must not be deleted or
    // held beyond the registry's life.
    if (!slot) slot = Create(upper, Db);
    return slot.get();
  }
  return Default.get();
}

void DOCTYPE_REGISTRY::ListNames(STRINGLIST* out) const {
  for (const char* name : Names()) out->AddEntry(name);
}
