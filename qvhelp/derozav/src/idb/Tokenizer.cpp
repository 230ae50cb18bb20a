#include "idb/Tokenizer.h"

#include <cctype>
#include <cstring>
#include <string>

TOKENIZER::TOKENIZER(const STRING& text) : Text(text.NewCString()) {}

TOKENIZER::~TOKENIZER() { delete[] Text; }

void TOKENIZER::SetMode(int mode) {
  Mode = mode;
  Parsed = false;
  Cut();
}

int TOKENIZER::GetTotalEntries() const {
  if (!Parsed) Cut();
  return STRINGLIST::GetTotalEntries();
}

bool TOKENIZER::GetEntry(int n, STRING* out) const {
  if (!Parsed) Cut();
  return STRINGLIST::GetEntry(n, out);
}

// Cutting is done on first use, from const readers too: the tokens are a cache of the text.
void TOKENIZER::Cut() const {
  auto* self = const_cast<TOKENIZER*>(this);
  Parsed = true;  // first: the list's own members ask for the count while it is filled
  self->Clear();
  int position = 0, n = 0;
  for (STRING token; NextToken(&position, &token);) self->SetEntry(++n, token);
}

bool TOKENIZER::NextToken(int* position, STRING* out) const {
  const auto at = [&](int i) { return static_cast<unsigned char>(Text[i]); };
  const int length = static_cast<int>(std::strlen(Text));
  std::string token;
  bool inside = false;
  int p = *position;
  const auto finish = [&](int next) {
    *position = next;
    *out = STRING(token);
    return true;
  };
  while (p < length) {
    const int c = at(p);
    if (std::isspace(c)) {
      if (inside) return finish(p + 1);
      ++p;
      continue;
    }
    if (c == '(' || c == ')' || c == '!') {
      if (inside) return finish(p);
      token.assign(1, static_cast<char>(c));
      return finish(p + 1);
    }
    if (c == '"') {
      const int quote = p;
      const size_t before = token.size();
      if (Mode == 0) token += '"';
      ++p;
      while (p < length && at(p) != '"') token += Text[p++];
      if (p < length) {
        if (Mode == 0) token += '"';
        ++p;
        if (p + 1 < length && at(p) == ':' && std::isdigit(at(p + 1))) {
          token += ':';
          ++p;
          while (p < length && std::isdigit(at(p))) token += Text[p++];
        }
        inside = true;
        continue;
      }
      // An unclosed quote is an ordinary character: the token keeps what it had (and the quote
      // when quotes are kept) and scanning resumes right after it, so no character is lost.
      token.resize(Mode == 0 ? before + 1 : before);
      p = quote + 1;
      inside = !token.empty();
      continue;
    }
    if (c == '{') {
      const int brace = p;
      token += '{';
      ++p;
      while (p < length && at(p) != '}') token += Text[p++];
      if (p < length) {
        ++p;  // the closing brace is not part of the token
        inside = true;
        continue;
      }
      const size_t last = token.rfind('}');
      token.resize(last == std::string::npos ? 0 : last + 1);
      p = brace + 1;
      inside = !token.empty();
      continue;
    }
    if ((c == '&' || c == '|') && p + 1 < length) {
      const int d = at(p + 1);
      if (d == c || (c == '&' && d == '!')) {
        if (inside) return finish(p);
        token = {static_cast<char>(c), static_cast<char>(d)};
        return finish(p + 2);
      }
    }
    token += static_cast<char>(c);
    inside = true;
    ++p;
  }
  *position = p;
  if (!inside) return false;
  *out = STRING(token);
  return true;
}

void STRINGSTACK::Push(const STRING& text) { Items.SetEntry(++Count, text); }

bool STRINGSTACK::Pop(STRING* out) {
  if (Count <= 0) return false;
  Items.GetEntry(Count--, out);
  return true;
}

bool STRINGSTACK::Top(STRING* out) const {
  if (Count <= 0) return false;
  Items.GetEntry(Count, out);
  return true;
}
