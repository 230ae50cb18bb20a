// The inline functions of a handler text: what follows the handler part in braces transforms
// the value the handler gave.
//   =Y:N?Yes:No                 a value map (an empty condition is a default)
//   ++10                        added to the value (numbers add, texts join)
//   +Suffix+Title               the handler evaluated again with each name as its second
//                               parameter, appended as text
//   EVAL(STRING(h)==CA)?Y       Y when handler h gives CA ("!=" for the opposite)
//   [Outlook].[Mailing Address]=[Outlook].[Home Address]?Y:N
//                               whether the contact's mailing address is the one named
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"
#include "tarvex/HandlerText.h"

namespace tarvex {

// What the inline functions need of the field they run for.
class InlineHost {
 public:
  virtual ~InlineHost() = default;
  // The value of a handler (raises on failure); `mapText`, when given, tells whether it is a
  // text of the map file (CallHandler of HandlerDispatch.h).
  virtual com::Variant CallHandler(const HandlerParse& handler, const std::string& defaultValue, bool* mapText) = 0;
  // A warning with code 0 in the trace log.
  virtual void TraceWarning(const std::string& message) = 0;
  // Whether the contact's address named in `handlerFunc` is its mailing address.
  virtual bool IsMailingAddress(const std::string& handlerFunc) = 0;
};

struct InlineCall {
  std::string handlerFunc;    // the text between the braces
  std::int16_t fldType = 0;   // the field's ADO type
  HandlerParse handler;       // the field's own handler parse
  std::string defaultValue;   // the field's default
  std::string fieldName;      // for the messages of EVAL's inner handler
};

// The inline functions, and the one a text chooses: the mailing-address test for a text naming
// "[Outlook].[Mailing Address]" (any case), "++" adds, "+" appends, "EVAL(" compares, any
// other text is a value map.
enum class InlineKind { valueMap, mailingAddress, plus, append, evaluate };
InlineKind ChooseInlineFunction(const std::string& handlerFunc);

// Applies the inline function of `call` (the one its text chooses, or `kind`) to `value`. The
// function's own texts (conditions, results, operands, comparands) are the map's and read in its
// form (TextForm::map). Errors (a malformed function, a result beyond the list, a failed conversion) are raised with
// the function's context line.
com::Variant ApplyInlineFunction(const InlineCall& call, com::Variant value, InlineHost& host);
com::Variant ApplyInlineFunction(InlineKind kind, const InlineCall& call, com::Variant value, InlineHost& host);

}  // namespace tarvex
