// Guide pages: indexed by their head like HTMLTAG, presented as their text, their title, or a
// result entry linking to the page (lines of text or an XML element) stamped with the SOURCE option.
#pragma once

#include "idb/DocType.h"

class EOS_GUIDE : public DOCTYPE {
 public:
  explicit EOS_GUIDE(IDBOBJ* db);
  void ParseFields(RECORD* record) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) override;
  ~EOS_GUIDE() override = default;

 private:
  void ResultElement(const RESULT& result, const STRING& title, const STRING& link, STRING* out) const;
  STRING Source;
};
