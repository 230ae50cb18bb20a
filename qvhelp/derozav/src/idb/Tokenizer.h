// The query text cut into tokens (words, quoted phrases, brace groups, parentheses, "!" and the
// two-character Boolean operators), and the stack of strings the infix conversion keeps its
// pending operators on. Neither knows what a token means.
#pragma once

#include "idb/String.h"

class TOKENIZER : public STRINGLIST {
 public:
  explicit TOKENIZER(const STRING& text);
  TOKENIZER(const TOKENIZER&) = delete;
  TOKENIZER& operator=(const TOKENIZER&) = delete;
  ~TOKENIZER() override;

  // 0 keeps the double quotes of a phrase; any other value drops them. Cuts the text at once.
  void SetMode(int mode);
  int GetTotalEntries() const override;
  bool GetEntry(int n, STRING* out) const;

 private:
  void Cut() const;
  // The token at *position, moving *position past it; false at the end of the text.
  bool NextToken(int* position, STRING* token) const;

  int Mode = 0;
  mutable bool Parsed = false;
  char* Text;
};

class STRINGSTACK {
 public:
  void Push(const STRING& text);
  // False on an empty stack, leaving out unchanged. A popped entry stays in the list until the
  // next Push overwrites it.
  bool Pop(STRING* out);
  bool Top(STRING* out) const;
  bool IsEmpty() const { return Count == 0; }
  int GetCount() const { return Count; }

 private:
  int Count = 0;
  STRINGLIST Items;
};
