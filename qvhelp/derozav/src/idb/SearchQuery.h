// A query as the index evaluates it: a stack of terms (with field, weight and truncation) and
// operators in reverse Polish order, the first token at the bottom. INFIXPARSER turns an infix
// query into the reverse Polish text that SEARCHQUERY::SetPostfix reads.
#pragma once

#include <memory>

#include "idb/QueryObj.h"
#include "idb/String.h"

class SYNONYMS;

// Operator codes of the query stack.
enum : int { kOpOr = 1, kOpAnd = 2, kOpAndNot = 3, kOpNear = 15 };

// The operator code of an operator word (OR, AND, ANDNOT, NEAR, any case), else 0.
int OperatorCode(const STRING& word);

// Reads one token of the form field/term*:weight into its term and attributes.
void ReadTermToken(const STRING& token, STRING* term, ATTRIBUTELIST* attributes);

class SEARCHQUERY {
 public:
  SEARCHQUERY() = default;
  SEARCHQUERY(const SEARCHQUERY& other) { *this = other; }
  SEARCHQUERY& operator=(const SEARCHQUERY& other);
  ~SEARCHQUERY();

  void SetQueryStack(const QUERYSTACK& stack) { Stack = stack; }
  void GetQueryStack(QUERYSTACK* out) const { *out = Stack; }
  void SetPostfix(const STRING& text);
  // The OR of every token of the text.
  void SetWords(const STRING& text);
  // The terms, last first, as field/term*:weight separated by blanks.
  void GetWords(STRING* out) const;
  void AttachSynonyms(const STRING& path, const STRING& name);
  void DetachSynonyms();
  // Replaces the query by the OR of every term's main term and synonyms.
  void ExpandSynonyms();
  void SetText(const STRING& text) { Text = text; }
  void GetText(STRING* out) const { *out = Text; }

 private:
  QUERYSTACK Stack;
  STRING Text{""};
  // Shared by copies, as the query's copies all use the one dictionary.
  std::shared_ptr<SYNONYMS> Synonyms;
};

class INFIXPARSER {
 public:
  INFIXPARSER() = default;
  INFIXPARSER(const STRING& infix, STRING* postfix) { Parse(infix, postfix); }
  INFIXPARSER(const STRING& infix, STRING* postfix, const char* defaultOperator);

  void Parse(const STRING& infix, STRING* postfix);
  // 1 when the operands and operators balance (exactly one operand left).
  int IsValid() const { return Balance == 1 ? 1 : 0; }
  void SetDefaultOperator(const char* text);
  void GetDefaultOperator(char* out) const;
  void SetErrorMessage(const STRING& text) { Error = text; }
  int GetErrorMessage(STRING* out) const;

 private:
  int Balance = 0;
  STRING Error{""};
  char DefaultOperator[8] = "AND";
};
