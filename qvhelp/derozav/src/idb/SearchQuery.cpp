/*
 * Turns query text into the stack of terms and operators that SEARCHQUERY holds, and back into
 * words. INFIXPARSER::Parse rewrites an infix query in reverse Polish order, and SetPostfix reads
 * that text token by token onto the stack. SetWords builds a plain OR query instead, and
 * ExpandSynonyms uses it to rebuild the query from the dictionary's words. IsValid is meaningful
 * only after Parse, which counts operands against operators as it goes.
 */
#include "idb/SearchQuery.h"

#include <cstring>

#include "idb/Synonyms.h"
#include "idb/Tokenizer.h"

int OperatorCode(const STRING& word) {
  if (word.CaseEquals("OR")) return kOpOr;
  if (word.CaseEquals("AND")) return kOpAnd;
  if (word.CaseEquals("ANDNOT")) return kOpAndNot;
  if (word.CaseEquals("NEAR")) return kOpNear;
  return 0;
}

// Peels the parts off from the outside: "title/cat*:5" gives field title, then weight 5, and then
// the star, leaving cat. The weight must go before the star is looked for, because the star counts
// only as the last character.
void ReadTermToken(const STRING& token, STRING* term, ATTRIBUTELIST* attributes) {
  STRINGLIST pieces;
  STRING rest(token);
  pieces.Split("/", token);
  if (pieces.GetTotalEntries() >= 2) {
    STRING field;
    pieces.GetEntry(1, &field);
    attributes->SetFieldName(field);
    pieces.GetEntry(2, &rest);
  }
  pieces.Split(":", rest);
  if (pieces.GetTotalEntries() >= 2) {
    STRING weight;
    pieces.GetEntry(2, &weight);
    attributes->SetTermWeight(weight);
    pieces.GetEntry(1, &rest);
  }
  // The length is tested first, as an empty term has no last character to look at.
  if (rest.GetLength() > 0 && rest.GetChr(rest.GetLength()) == '*') {
    attributes->SetRightTruncation(true);
    rest.EraseAfter(rest.GetLength() - 1);
  }
  *term = rest;
}

SEARCHQUERY& SEARCHQUERY::operator=(const SEARCHQUERY& other) {
  if (this == &other) return *this;
  // A copy takes the stack and the dictionary; the text stays with the query it was set on.
  Stack = other.Stack;
  Synonyms = other.Synonyms;
  return *this;
}

SEARCHQUERY::~SEARCHQUERY() = default;

namespace {
void PushTerm(QUERYSTACK* stack, const STRING& token) {
  QUERYTERM term;
  STRING text;
  ATTRIBUTELIST attributes;
  ReadTermToken(token, &text, &attributes);
  term.SetTerm(text);
  term.SetAttributes(attributes);
  stack->Push(&term);
}

void PushOperator(QUERYSTACK* stack, int type) {
  QUERYOPERATOR op;
  op.SetOperatorType(type);
  stack->Push(&op);
}

// Each operand of the stack, top first.
template <class Visit>
void ForEachOperand(const QUERYSTACK& stack, Visit visit) {
  // Popping takes a stack apart, so the walk uses a copy. Each popped object is deleted right
  // after its visit, and a visitor must not keep a reference to it.
  QUERYSTACK copy;
  copy = stack;
  for (QUERYOBJ* o; copy.Pop(&o);) {
    if (o->GetObjectType() == 1) visit(*o);
    delete o;
  }
}
}  // namespace

// An operator word in any case becomes an operator here, so such a word cannot be searched as a
// term this way. The order of the tokens is not checked.
void SEARCHQUERY::SetPostfix(const STRING& text) {
  TOKENIZER tokens(text);
  tokens.SetMode(1);
  QUERYSTACK stack;
  STRING token;
  for (int i = 1; tokens.GetEntry(i, &token); ++i) {
    if (token.GetLength() == 0 || token == " ") continue;
    if (const int code = OperatorCode(token)) PushOperator(&stack, code);
    else PushTerm(&stack, token);
  }
  SetQueryStack(stack);
}

// Each token becomes a term, even one that spells an operator.
void SEARCHQUERY::SetWords(const STRING& text) {
  TOKENIZER tokens(text);
  tokens.SetMode(1);
  QUERYSTACK stack;
  STRING token;
  for (int i = 1; tokens.GetEntry(i, &token); ++i) {
    PushTerm(&stack, token);
    // From the second term on, an OR follows each term: "a b c" becomes a b OR c OR, one operator
    // fewer than terms.
    if (i > 1) PushOperator(&stack, kOpOr);
  }
  SetQueryStack(stack);
}

// Operators are not written, so "a b AND" gives "b a", and handing that to SetWords makes an OR
// query of it.
void SEARCHQUERY::GetWords(STRING* out) const {
  *out = "";
  bool first = true;
  ForEachOperand(Stack, [&](const QUERYOBJ& o) {
    ATTRIBUTELIST attributes;
    STRING term, field, weight;
    o.GetAttributes(&attributes);
    o.GetTerm(&term);
    if (!first) out->Cat(' ');
    first = false;
    if (attributes.GetFieldName(&field) && field.GetLength() > 0) {
      out->Cat(field);
      out->Cat('/');
    }
    out->Cat(term);
    if (attributes.IsRightTruncated()) out->Cat('*');
    if (attributes.GetTermWeight(&weight)) {
      out->Cat(':');
      out->Cat(weight);
    }
  });
}

void SEARCHQUERY::AttachSynonyms(const STRING& path, const STRING& name) {
  Synonyms = std::make_shared<SYNONYMS>(path, name);
}

void SEARCHQUERY::DetachSynonyms() { Synonyms.reset(); }

// Without a dictionary the query stays unchanged. Otherwise it is rebuilt as text, and operators,
// weights and truncation of the old query are lost; only the field names are carried over.
void SEARCHQUERY::ExpandSynonyms() {
  if (!Synonyms) return;
  STRING text("");
  bool first = true;
  ForEachOperand(Stack, [&](const QUERYOBJ& o) {
    ATTRIBUTELIST attributes;
    STRING term, main, field, prefix("");
    o.GetAttributes(&attributes);
    o.GetTerm(&term);
    if (!first) text.Cat(' ');
    first = false;
    Synonyms->GetMainTerm(term, &main);
    STRINGLIST words;
    Synonyms->Expand(main, &words);
    if (attributes.GetFieldName(&field) && field.GetLength() > 0) {
      prefix = field;
      prefix.Cat('/');
    }
    STRING word;
    // Every word gets the field of the term it came from: car and auto for a term in title give
    // "title/car title/auto ".
    for (int i = 1; words.GetEntry(i, &word); ++i) {
      text.Cat(prefix);
      text.Cat(word);
      text.Cat(' ');
    }
  });
  SetWords(text);
}

INFIXPARSER::INFIXPARSER(const STRING& infix, STRING* postfix, const char* defaultOperator) {
  // Must come before Parse, which would otherwise put AND between neighbouring terms.
  SetDefaultOperator(defaultOperator);
  Parse(infix, postfix);
}

void INFIXPARSER::SetDefaultOperator(const char* text) {
  // The buffer holds 7 characters and the NUL; a null or longer text falls back to AND.
  std::strcpy(DefaultOperator, text && std::strlen(text) <= 7 ? text : "AND");
}

// The caller's buffer needs room for 8 bytes.
void INFIXPARSER::GetDefaultOperator(char* out) const { std::strcpy(out, DefaultOperator); }

// Returns 0 and leaves the caller's text alone when no message is set. Parse sets none; messages
// come only from SetErrorMessage.
int INFIXPARSER::GetErrorMessage(STRING* out) const {
  if (Error.GetLength() == 0) return 0;
  *out = Error;
  return 1;
}

namespace {
// The stacked operator text of an infix operator word or symbol, else null.
const char* InfixOperator(const STRING& token) {
  // Symbols are turned into words here because OperatorCode, which reads the result later, knows
  // only the words.
  if (token.CaseEquals("AND") || token == "&&") return "AND";
  if (token.CaseEquals("OR") || token == "||") return "OR";
  if (token.CaseEquals("ANDNOT") || token == "&!") return "ANDNOT";
  if (token.CaseEquals("NEAR")) return "NEAR";
  return nullptr;
}
}  // namespace

// Terms go straight to the output while operators wait on a stack. With AND as default, "a OR b c"
// gives "a b OR c AND".
void INFIXPARSER::Parse(const STRING& infix, STRING* postfix) {
  TOKENIZER tokens(infix);
  tokens.SetMode(0);
  STRINGSTACK pending;
  STRING out(""), token, top;
  // Goes up by one for each term and down for each operator written: "a OR b" ends at 1, "a OR" at
  // 0. The reset lets one parser handle several queries.
  Balance = 0;
  bool previousWasTerm = false;
  // All operators have the same precedence and group from the left: each one leaves the stack
  // before the next goes on.
  const auto flush = [&] {
    // Stops at an open parenthesis, so an operator before the group waits until the group is
    // complete.
    while (pending.Top(&top) && top != "(") {
      pending.Pop(&top);
      const char* name = InfixOperator(top);
      out.Cat(name ? name : "");
      out.Cat(' ');
      --Balance;
    }
  };
  for (int i = 1; tokens.GetEntry(i, &token); ++i) {
    if (token == "(") {
      pending.Push(token);
    } else if (token == ")") {
      // Writes the operators of the group just closed: in "a AND (b OR c)" OR comes out here and
      // AND only at the end, giving "a b c OR AND".
      while (pending.Top(&top) && top != "(") {
        pending.Pop(&top);
        out.Cat(top);
        out.Cat(' ');
        --Balance;
      }
      pending.Pop(&top);
    } else if (const char* op = InfixOperator(token)) {
      // The next term already has its operator, so no default one may be put before it.
      previousWasTerm = false;
      flush();
      pending.Push(STRING(op));
    } else {
      // Two terms in a row get the default operator between them, handled just like a written one.
      if (previousWasTerm) {
        previousWasTerm = false;
        flush();
        pending.Push(STRING(DefaultOperator));
      }
      out.Cat(token);
      out.Cat(' ');
      ++Balance;
      previousWasTerm = true;
    }
  }
  while (pending.Pop(&top)) {
    --Balance;
    out.Cat(top);
    // Separates the operators but leaves no blank after the last one. A query of a single term
    // still ends in the blank written after that term.
    if (!pending.IsEmpty()) out.Cat(' ');
  }
  *postfix = out;
}
