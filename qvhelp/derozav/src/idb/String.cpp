#include "idb/String.h"

#include <locale.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
// The allocation policy: nothing in the system changes these.
constexpr int kMinimumSize = 20;
constexpr int kStep = 12;
constexpr bool kDoubling = false;

// Bytes are classified and folded as the C locale does, whatever locale the process runs under
// (the desktop sets the user's): an 8-bit locale would otherwise fold and print its letters
// above 127.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}
bool IsSpace(char c) { return isspace_l(static_cast<unsigned char>(c), CLocale()) != 0; }
bool IsPrint(char c) { return isprint_l(static_cast<unsigned char>(c), CLocale()) != 0; }
int ToUpper(char c) { return toupper_l(static_cast<unsigned char>(c), CLocale()); }
}  // namespace

STRING::STRING() { Reserve(kMinimumSize); Buffer[0] = 0; }
STRING::STRING(const STRING& other) { Assign(other.Buffer, other.Length); }
STRING::STRING(const char* text) { Assign(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0); }
STRING::STRING(const char* bytes, int length) { Assign(bytes, length); }
STRING::~STRING() { delete[] Buffer; }

void STRING::Reserve(int n) {
  if (Buffer && Capacity >= n) return;
  delete[] Buffer;
  if (Capacity == 0)
    Capacity = std::max(n, kMinimumSize);
  else
    Capacity = kDoubling ? 2 * n : n + kStep;
  Buffer = new char[static_cast<size_t>(Capacity)];
}

void STRING::Assign(const char* bytes, int length) {
  if (bytes == Buffer && Buffer) return;
  if (Buffer && bytes >= Buffer && bytes < Buffer + Capacity) {  // a piece of itself
    STRING copy(bytes, length);
    Assign(copy.Buffer, copy.Length);
    return;
  }
  Reserve(length + 1);
  if (length) std::memcpy(Buffer, bytes, static_cast<size_t>(length));
  Buffer[length] = 0;
  Length = length;
}

STRING& STRING::operator=(const char* text) {
  Assign(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
  return *this;
}
STRING& STRING::operator=(const STRING& other) {
  if (this != &other) Assign(other.Buffer, other.Length);
  return *this;
}
STRING& STRING::operator=(int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%i", value);
  return *this = text;
}
STRING& STRING::operator=(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return *this = text;
}

char STRING::GetChr(int position) const {
  return position >= 1 && position <= Length ? Buffer[position - 1] : 0;
}
int STRING::GetInt() const { return std::atoi(Buffer); }
double STRING::GetFloat() const { return std::atof(Buffer); }

void STRING::GetCString(char* out, int size) const {
  if (size <= 0) return;
  const int n = std::min(Length, size - 1);
  std::memcpy(out, Buffer, static_cast<size_t>(n));
  out[n] = 0;
}

char* STRING::NewCString() const {
  char* copy = new char[static_cast<size_t>(Length) + 1];
  std::memcpy(copy, Buffer, static_cast<size_t>(Length) + 1);
  return copy;
}

int STRING::Search(const char* text) const {
  const char* found = std::strstr(Buffer, text);
  return found ? static_cast<int>(found - Buffer) + 1 : 0;
}
int STRING::Search(char c) const {
  const char* found = std::strchr(Buffer, c);
  return found && c ? static_cast<int>(found - Buffer) + 1 : 0;
}
int STRING::SearchReverse(const char* text) const {
  const int n = static_cast<int>(std::strlen(text));
  if (n == 0 || n > Length) return 0;
  for (int i = Length - n; i >= 0; --i)
    if (std::memcmp(Buffer + i, text, static_cast<size_t>(n)) == 0) return i + 1;
  return 0;
}
int STRING::SearchReverse(char c) const {
  for (int i = Length - 1; i >= 0; --i)
    if (Buffer[i] == c) return i + 1;
  return 0;
}

bool STRING::IsNumber() const {
  for (int i = 0; i < Length; ++i) {
    const char c = Buffer[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
  }
  return true;
}
bool STRING::IsPrint() const {
  for (int i = 0; i < Length; ++i)
    if (!::IsPrint(Buffer[i])) return false;
  return true;
}

bool STRING::Equals(const STRING& other) const {
  return Length == other.Length && std::memcmp(Buffer, other.Buffer, static_cast<size_t>(Length)) == 0;
}
bool STRING::Equals(const char* other) const {
  const size_t n = std::strlen(other);
  return static_cast<size_t>(Length) == n && std::memcmp(Buffer, other, n) == 0;
}
bool STRING::CaseEquals(const STRING& other) const {
  if (Length != other.Length) return false;
  for (int i = 0; i < Length; ++i)
    if (ToUpper(Buffer[i]) != ToUpper(other.Buffer[i]))
      return false;
  return true;
}
bool STRING::CaseEquals(const char* other) const { return CaseEquals(STRING(other)); }
int STRING::Compare(const STRING& other) const { return std::strcmp(Buffer, other.Buffer); }

void STRING::Cat(const char* bytes, int length) {
  if (length <= 0) return;
  if (Length + length + 1 > Capacity) {
    STRING old(*this);
    const STRING piece(bytes, length);  // the bytes may lie in this string's own buffer
    Reserve(old.Length + length + 1);
    std::memcpy(Buffer, old.Buffer, static_cast<size_t>(old.Length));
    std::memcpy(Buffer + old.Length, piece.Buffer, static_cast<size_t>(length));
  } else {
    std::memmove(Buffer + Length, bytes, static_cast<size_t>(length));
  }
  Length += length;
  Buffer[Length] = 0;
}
void STRING::Cat(char c) { Cat(&c, 1); }
void STRING::Cat(const char* text) { if (text) Cat(text, static_cast<int>(std::strlen(text))); }
void STRING::Cat(const STRING& other) { Cat(other.Buffer, other.Length); }

void STRING::Insert(int position, const STRING& text) {
  if (Length == 0) {
    *this = text;
    return;
  }
  const int at = std::clamp(position, 1, Length + 1) - 1;
  STRING result(Buffer, at);
  result.Cat(text);
  result.Cat(Buffer + at, Length - at);
  *this = result;
}

void STRING::SetChr(int position, char c) {
  if (position <= 0) return;
  if (position <= Length) {
    Buffer[position - 1] = c;
    return;
  }
  while (Length < position - 1) Cat(' ');
  Cat(c);
}

void STRING::EraseBefore(int position) {
  if (position <= 1) return;
  if (position > Length) {
    EraseAfter(0);
    return;
  }
  std::memmove(Buffer, Buffer + position - 1, static_cast<size_t>(Length - position + 2));
  Length -= position - 1;
}

void STRING::EraseAfter(int length) {
  if (length < 0 || length >= Length) return;
  Length = length;
  Buffer[Length] = 0;
}

int STRING::Replace(const char* from, const char* to) {
  const size_t n = std::strlen(from);
  if (n == 0) return 0;
  STRING result("");
  int count = 0;
  int i = 0;
  while (i < Length) {
    if (static_cast<size_t>(Length - i) >= n && std::memcmp(Buffer + i, from, n) == 0) {
      result.Cat(to);
      i += static_cast<int>(n);
      ++count;
    } else {
      result.Cat(Buffer[i++]);
    }
  }
  if (count) *this = result;
  return count;
}

void STRING::UpperCase() {
  for (int i = 0; i < Length; ++i) Buffer[i] = static_cast<char>(ToUpper(Buffer[i]));
}
void STRING::TrimLeading() {
  int i = 0;
  while (i < Length && IsSpace(Buffer[i])) ++i;
  EraseBefore(i + 1);
}
void STRING::TrimTrailing() {
  int n = Length;
  while (n > 0 && IsSpace(Buffer[n - 1])) --n;
  EraseAfter(n);
}
void STRING::MakePrintable() {
  for (int i = 0; i < Length; ++i)
    if (!::IsPrint(Buffer[i])) Buffer[i] = ' ';
}

void STRING::XmlEscape() {
  static const struct { const char* ref; char c; } kEntities[] = {
      {"&amp;", '&'}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}, {"&apos;", '\''}};
  // One left-to-right pass decodes each reference once: "&amp;lt;" gives "&lt;".
  std::string decoded;
  for (int i = 0; i < Length;) {
    bool replaced = false;
    if (Buffer[i] == '&') {
      for (const auto& e : kEntities) {
        const size_t n = std::strlen(e.ref);
        if (static_cast<size_t>(Length - i) >= n && std::memcmp(Buffer + i, e.ref, n) == 0) {
          decoded += e.c;
          i += static_cast<int>(n);
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) decoded += Buffer[i++];
  }
  std::string escaped;
  for (char c : decoded) {
    switch (c) {
      case '"': escaped += "&quot;"; break;
      case '&': escaped += "&amp;"; break;
      case '\'': escaped += "&apos;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  Assign(escaped.data(), static_cast<int>(escaped.size()));
}

bool STRING::ReadFile(const STRING& path) { return ReadFile(path.GetBuffer()); }
bool STRING::ReadFile(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  Assign(bytes.data(), static_cast<int>(got));
  return true;
}

namespace {
// One physical line of at most limit bytes, its trailing CR and LF bytes removed. A line cut at
// the limit keeps the rest of its bytes in the stream for the next read; but when all that stands
// there is the line's end (CRs and an LF), the end is taken with it, so that a line of exactly
// limit bytes does not leave an empty line behind and shift every line read after it.
bool ReadLine(FILE* stream, int limit, std::string* line) {
  const size_t size = static_cast<size_t>(std::max(limit, 0));
  // fgets ends what it read with a NUL: one at [limit] tells that it read limit bytes (a NUL
  // among the bytes read would fool a look at their length).
  std::string buffer(size + 2, '\0');
  buffer[size] = '-';
  if (!std::fgets(buffer.data(), limit + 1, stream)) return false;
  const bool cut = size > 0 && buffer[size] == '\0' && buffer[size - 1] != '\n';
  buffer.resize(std::strlen(buffer.c_str()));
  if (cut) {
    // Only CRs and an LF (or the end of the file) at the cut end the line; anything else, the
    // CRs before it too, stays for the next read (a stream that cannot seek keeps its last byte).
    const long at = std::ftell(stream);
    int next = std::getc(stream);
    while (next == '\r') next = std::getc(stream);
    if (next != '\n' && next != EOF && (at < 0 || std::fseek(stream, at, SEEK_SET) != 0))
      std::ungetc(next, stream);
  }
  while (!buffer.empty() && (buffer.back() == '\n' || buffer.back() == '\r')) buffer.pop_back();
  *line = buffer;
  return true;
}
}  // namespace

bool STRING::FGet(FILE* stream, int limit) {
  std::string line;
  if (!ReadLine(stream, limit, &line)) {
    *this = "";
    return false;
  }
  Assign(line.data(), static_cast<int>(line.size()));
  return true;
}

bool STRING::FGetMultiLine(FILE* stream, int limit) {
  std::string result, line;
  bool any = false;
  while (ReadLine(stream, limit, &line)) {
    any = true;
    if (!line.empty() && line.back() == '\\') {
      line.pop_back();
      result += line;
      continue;
    }
    result += line;
    break;
  }
  if (!any) {
    *this = "";
    return false;
  }
  Assign(result.data(), static_cast<int>(result.size()));
  return true;
}

void STRING::Print() const { std::printf("%s", Buffer); }
void STRING::Print(FILE* stream) const {
  for (int i = 0; i < Length; ++i) std::fprintf(stream, "%c", Buffer[i]);
}

std::ostream& operator<<(std::ostream& out, const STRING& text) {
  return out.write(text.GetBuffer(), text.GetLength());
}

STRINGLIST& STRINGLIST::operator=(const STRINGLIST& other) {
  if (this == &other) return *this;
  Clear();
  for (LISTNODE* node = other.GetHead(); node; node = node->Next) AddEntry(static_cast<STRINGNODE*>(node)->Value);
  return *this;
}

STRINGLIST::~STRINGLIST() { Clear(); }

void STRINGLIST::AddEntry(const STRING& text) {
  auto* node = new STRINGNODE;
  node->Value = text;
  AddNode(node);
}

bool STRINGLIST::GetEntry(int n, STRING* out) const {
  LISTNODE* node = GetNode(n);
  if (!node) return false;
  *out = static_cast<STRINGNODE*>(node)->Value;
  return true;
}

void STRINGLIST::SetEntry(int n, const STRING& text) {
  if (n <= 0) {
    if (Head) static_cast<STRINGNODE*>(Head)->Value = text;
    return;
  }
  while (GetTotalEntries() < n) AddEntry(STRING(""));
  static_cast<STRINGNODE*>(GetNode(n))->Value = text;
}

void STRINGLIST::Split(const char* separator, const STRING& text) {
  Clear();
  const size_t n = std::strlen(separator);
  const std::string all = text.Str();
  if (n == 0) {
    if (!all.empty()) AddEntry(STRING(all));
    return;
  }
  size_t from = 0;
  for (size_t at; (at = all.find(separator, from, n)) != std::string::npos; from = at + n)
    AddEntry(STRING(all.substr(from, at - from)));
  if (from < all.size()) AddEntry(STRING(all.substr(from)));
}

void STRINGLIST::Split(char separator, const STRING& text) {
  Clear();
  const std::string all = text.Str();
  size_t from = 0;
  for (size_t at; (at = all.find(separator, from)) != std::string::npos; from = at + 1)
    AddEntry(STRING(all.substr(from, at - from)));
  AddEntry(STRING(all.substr(from)));
}

void STRINGLIST::Join(const char* separator, STRING* out) const {
  *out = "";
  for (LISTNODE* node = Head; node; node = node->Next) {
    if (node != Head) out->Cat(separator);
    out->Cat(static_cast<STRINGNODE*>(node)->Value);
  }
}

void STRINGLIST::GetValue(const char* name, STRING* out) const {
  *out = "";
  for (LISTNODE* node = Head; node; node = node->Next) {
    const STRING& entry = static_cast<STRINGNODE*>(node)->Value;
    const int eq = entry.Search('=');
    if (!eq) continue;
    std::string before(entry.GetBuffer(), static_cast<size_t>(eq - 1));
    const size_t first = before.find_first_not_of(' ');
    before = first == std::string::npos ? "" : before.substr(first, before.find_last_not_of(' ') - first + 1);
    if (STRING(before).CaseEquals(name)) {
      *out = STRING(entry.GetBuffer() + eq, entry.GetLength() - eq);
      return;
    }
  }
}

bool IsTermChar(int c) {
  const int b = c & 0xFF;
  if (b == '_') return true;
  if (b >= 128) return true;
  return !(isspace_l(b, CLocale()) || iscntrl_l(b, CLocale()) || ispunct_l(b, CLocale()));
}

void TrimCString(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && IsSpace(text[n - 1])) text[--n] = 0;
  size_t i = 0;
  while (text[i] && IsSpace(text[i])) ++i;
  std::memmove(text, text + i, n - i + 1);
}

int StrCaseCmp(const char* a, const char* b) { return strcasecmp_l(a, b, CLocale()); }
int StrNCaseCmp(const char* a, const char* b, size_t n) { return strncasecmp_l(a, b, n, CLocale()); }
