// HTML files read by their head: the title and each META name/content pair become fields; a
// record is presented by its title.
#pragma once

#include "idb/DocType.h"

class HTMLTAG : public DOCTYPE {
 public:
  explicit HTMLTAG(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseFields(RECORD* record) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
  ~HTMLTAG() override = default;

  // How a head is read. The guide pages' form upper-cases tag text as it is collected and takes
  // word characters (not only letters and digits) as the ends of names.
  struct HeadStyle {
    const char* OpenFailure;  // the message before the system's report
    bool UpperCase;
    bool WordCharacters;
  };
  // The TITLE and META fields of the file's head, with offsets in the file.
  static void ScanHead(IDBOBJ* db, RECORD* record, const HeadStyle& style);
};
