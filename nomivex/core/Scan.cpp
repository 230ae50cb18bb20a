// The main line of one parse, the keyword scan with its company-word lookup, the pattern
// driver and the word splitter.
#include <cstring>

#include "Engine.h"
#include "Fields.h"

namespace nomivex::engine {
namespace {

bool Is_Letter(Byte c) { return c != ' ' && Alphabetic_Class[c]; }
bool Is_Alphanumeric(Byte c) { return Is_Letter(c) || Is_Digit(c); }
bool Is_Word_Char(Byte c) { return Is_Alphanumeric(c) || c == '-' || c == '`' || c == '\''; }
bool Starts_Word(Byte c) { return c == '\t' || c == '"' || Is_Alphanumeric(c); }

// Writes n bytes into a 256-byte field from a 1-based pointer, as far as they fit, and moves
// the pointer past what was written; a pointer past 256 writes nothing.
void Write_At(Byte* field, int& pointer, const Byte* text, std::size_t n) {
  if (pointer < 1 || pointer > 256) return;
  std::size_t room = static_cast<std::size_t>(257 - pointer);
  if (n > room) n = room;
  std::memcpy(field + pointer - 1, text, n);
  pointer += static_cast<int>(n);
}

// Removes the leading blanks and cuts every run of blanks to one.
void Tidy(Byte* field) {
  std::size_t text = Trimmed_Length(field, 256);
  if (text == 0) return;
  Byte out[256];
  int n = 0;
  for (std::size_t i = 0; i < text; ++i) {
    Byte c = field[i];
    if (c == ' ' && (n == 0 || out[n - 1] == ' ')) continue;
    out[n++] = c;
  }
  Move(field, 256, out, static_cast<std::size_t>(n));
}

// Compares a blank-padded text of `width` bytes, extended with blanks to 32, with a
// 32-byte field, byte by byte as unsigned values.
int Compare_32(const Byte* text, std::size_t width, const Byte* field32) {
  int c = std::memcmp(text, field32, width);
  if (c != 0) return c;
  for (std::size_t i = width; i < 32; ++i)
    if (field32[i] != ' ') return ' ' < field32[i] ? -1 : 1;
  return 0;
}

constexpr const char* kParticles[] = {"DA", "DE",  "DEL",   "DELA", "DELOS", "DEN",    "DER", "DES",
                                      "DI", "EL",  "LA",    "LAS",  "LE",    "LO",     "LOS", "MC",
                                      "MAC", "SAINT", "ST", "VAN",  "VANDER", "VON"};

}  // namespace

void Engine::Parse_Main_Line() {
  Blank(reinterpret_cast<Byte*>(&Name_Result_1), sizeof Name_Result_1);
  Blank(reinterpret_cast<Byte*>(&Name_Result_2), sizeof Name_Result_2);
  Blank(reinterpret_cast<Byte*>(Record) + kOutputBlockOffset, 2 * kOutputBlockSize);
  Move(Work_Name_Given, 256, Record->Name_In, 128);
  Move(Work_Name_Upper, 256, Record->Name_In, 128);
  To_Upper(Work_Name_Upper, 128);  // positions 129 to 256 are blanks, which no case change touches
  Keyword_Scan();
  if (!Dispatch_Name_Style()) return;
  if (Record->Nickname_Check[0] == 'Y') {
    Find_Nicknames(Name_Result_1);
    Find_Nicknames(Name_Result_2);
  }
  Apply_Output_Case();
  Build_Name_Out();
  Transfer_Results();
}

// ---------------------------------------------------------------------------------------------
// Keyword scan

void Engine::Keyword_Scan() {
  Set_Code(Name_Result_1.Result_Gender, 256, 'U');
  Set_Code(Name_Result_2.Result_Gender, 256, 'U');
  Gender_Work = 'U';
  Second_Person = 'N';
  Prefix_Pointer = Suffix_Pointer = Filter_Pointer = 1;
  Company_Start = 0;
  Byte* U = Work_Name_Upper;
  Byte* G = Work_Name_Given;
  if (All_Blank(U, 256)) return;

  // Left alignment and single blanks, in both copies in step (they hold blanks at the same
  // positions, since the case mapping never makes or removes one).
  int textEnd;
  {
    Byte u[256], g[256];
    int n = 0;
    int text = static_cast<int>(Trimmed_Length(U, 256));
    for (int i = 0; i < text; ++i) {
      if (U[i] == ' ' && (n == 0 || u[n - 1] == ' ')) continue;
      u[n] = U[i];
      g[n] = G[i];
      ++n;
    }
    Move(U, 256, u, static_cast<std::size_t>(n));
    Move(G, 256, g, static_cast<std::size_t>(n));
    std::memcpy(Compact_Name, G, 256);
    textEnd = n;
  }

  const ParseRecord* r = Record;
  const bool company = Is(r->Name_Style, 15, "COMPANY");
  const bool split = Is(r->Name_Style, 15, "SPLIT");
  const bool oneperson = Is(r->Name_Style, 15, "FML") || Is(r->Name_Style, 15, "LFM");
  const bool lookupCompanies = (r->Company_Check[0] == 'Y' || company) && !split;
  auto current = [&]() -> Name_Result& { return Second_Person == 'Y' ? Name_Result_2 : Name_Result_1; };
  auto setCompany = [&](int p) {
    Name_Result& person = current();
    if (Company_Start == 0)
      Blank(person.Result_Company, 256);
    else
      Move(person.Result_Company, 256, Compact_Name + Company_Start - 1, static_cast<std::size_t>(p - Company_Start));
    if (Gender_Work == 'T' || Gender_Work == 'C') {
      Set_Code(person.Result_Gender, 256, Gender_Work);
      Gender_Work = 'U';
    }
  };
  // A connector of n characters at p; false when it was the second one and the scan ends.
  auto connector = [&](int p, int n) {
    setCompany(p);
    U[p - 1] = '\t';
    G[p - 1] = '\t';
    Blank(U + p, static_cast<std::size_t>(n - 1));
    Blank(G + p, static_cast<std::size_t>(n - 1));
    if (Second_Person == 'Y') return false;
    Second_Person = 'Y';
    Prefix_Pointer = Suffix_Pointer = Filter_Pointer = 1;
    Company_Start = 0;
    return true;
  };

  int p = 1;
  while (p <= 256) {
    // Behind the text there are only blanks, which are no connector: the scan would only pass
    // over them.
    if (p > textEnd) {
      p = 257;
      break;
    }
    Byte c = U[p - 1];
    if (!Is_Alphanumeric(c)) {
      if (!company) {
        bool isConnector = false;
        for (int i = 0; i < Connector_Char_Count; ++i)
          if (Connector_Chars[i] == c) isConnector = true;
        if (isConnector) {
          if (!connector(p, 1)) break;
          p += 1;
          continue;
        }
      }
      ++p;
      continue;
    }

    // A word starts at p: the first entry that matches and applies acts.
    if (Company_Start == 0) Company_Start = p;
    bool taken = false, ended = false;
    for (int k = Keyword_Start[c]; k < Keyword_Start[c + 1] && !taken; ++k) {
      const ReferenceEntry& e = Reference_Table[Keyword_Order[k]];
      int n = e.Match_Length;
      if (n < 1 || p + n - 1 > 256) continue;
      if (n > 1 && U[p] != e.Match_Text[1]) continue;
      // A key cut to its 32 stored characters reads as blank-padded behind them.
      const int stored = n < 32 ? n : 32;
      if (std::memcmp(U + p - 1, e.Match_Text, static_cast<std::size_t>(stored)) != 0) continue;
      if (n > stored && !All_Blank(U + p - 1 + stored, static_cast<std::size_t>(n - stored))) continue;
      if (Is_Alphanumeric(U[p + n - 2])) {
        Byte next = p + n <= 256 ? U[p + n - 1] : ' ';
        if (Is_Alphanumeric(next)) continue;
      }
      switch (e.Entry_Type) {
        case 'P':
        case 'S': {
          if (split || company) continue;
          Name_Result& person = current();
          bool prefix = e.Entry_Type == 'P';
          int& pointer = prefix ? Prefix_Pointer : Suffix_Pointer;
          Write_At(prefix ? person.Result_Prefix : person.Result_Suffix, pointer, e.Output_Text,
                   Text_Up_To_Blanks(e.Output_Text, 32, 2));
          pointer += 1;
          Blank(U + p - 1, static_cast<std::size_t>(n));
          Blank(G + p - 1, static_cast<std::size_t>(n));
          p += n;
          taken = true;
          break;
        }
        case 'F':
          if (!(Second_Person == 'Y' && oneperson))
            Write_At(current().Result_Filtered_Data, Filter_Pointer, G + p - 1, static_cast<std::size_t>(n));
          Filter_Pointer += 1;
          Blank(U + p - 1, static_cast<std::size_t>(n));
          Blank(G + p - 1, static_cast<std::size_t>(n));
          Blank(Compact_Name + p - 1, static_cast<std::size_t>(n));
          p += n;
          taken = true;
          break;
        case 'N':
          if (company) continue;
          taken = true;
          if (!connector(p, n)) {
            ended = true;
            break;
          }
          p += n;
          break;
        case 'G':
          if (split) continue;
          if (Is_Code(e.Output_Text, 32, 'C')) Gender_Work = 'C';
          p += n;
          taken = true;
          break;
        default:
          continue;
      }
    }
    if (ended) break;
    if (taken) continue;
    if (lookupCompanies && Gender_Work != 'C') {
      int n = Find_Company_Word(p);
      if (n > 0) {
        p += n;
        continue;
      }
    }
    while (p <= 256 && Is_Alphanumeric(U[p - 1])) ++p;
  }

  setCompany(p);
  Tidy(Name_Result_1.Result_Company);
  Tidy(Name_Result_2.Result_Company);
}

// The company word at p: its length when a word of kind "C" begins the text there, else 0.
// The search starts at the index block that holds the text's first word, so every word of
// the list that begins the text is found, and walks the list from there in its stored order
// up to the first name that sorts after the text.
int Engine::Find_Company_Word(int p) {
  const Byte* U = Work_Name_Upper;
  int room = 257 - p;
  Move(Lookup_Word, 32, U + p - 1, static_cast<std::size_t>(room < 32 ? room : 32));
  if (Company_Word_Count == 0) return 0;
  Byte first[32];
  int k = 0;
  while (k < 32 && p + k <= 256 && Is_Alphanumeric(U[p + k - 1])) ++k;
  Move(first, 32, U + p - 1, static_cast<std::size_t>(k));

  int start = -1;
  for (int m = 0; m < kCompanyIndexSlots; ++m)
    if (Compare_32(Company_Word_Index[m], 20, first) >= 0) {
      start = 1000 * m;
      break;
    }
  if (start < 0 || start >= Company_Word_Count) return 0;
  for (int e = start; e < Company_Word_Count; ++e) {
    const CompanyWordEntry& w = Company_Word_Table[e];
    if (Compare_32(w.Word, 20, Lookup_Word) > 0) return 0;
    int n = w.Length;
    if (n < 1 || std::memcmp(Lookup_Word, w.Word, static_cast<std::size_t>(n)) != 0) continue;
    if (w.Code != 'C' && w.Code != 'T') continue;
    int end = p + n;
    if (Is_Alphanumeric(U[end - 2])) {
      Byte next = end <= 256 ? U[end - 1] : ' ';
      if (Is_Alphanumeric(next)) continue;
    }
    if (w.Code == 'T') {
      Gender_Work = 'T';
      continue;
    }
    Gender_Work = 'C';
    return n;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Pattern driver

bool Engine::Dispatch_Name_Style() {
  Word_Scan_Position = 1;
  Set_Code(Name_Result_1.Result_Quality, 256, 'H');
  Set_Code(Name_Result_2.Result_Quality, 256, 'H');
  // The twelve style names of the table, with "FML" tested before them and "LFM" between the
  // fifth and the sixth.
  using Handler = void (Engine::*)();
  static constexpr const char* Pattern_Name_Table[12] = {
      "FML&FM", "FML&FM(L)", "FML&FML", "FM(L)&FML", "FM&FML",    "LFM&FM",
      "LFM&(L)FM", "LFM&LFM", "COMPANY", "RECURSIVE", "VARIABLE", "SPLIT"};
  static constexpr Handler kTableHandlers[12] = {
      &Engine::Parse_Style_FML_And_FM,        &Engine::Parse_Style_FML_And_FM_Shared_Last,
      &Engine::Parse_Style_FML_And_FML,       &Engine::Parse_Style_FM_Shared_Last_And_FML,
      &Engine::Parse_Style_FM_And_FML,        &Engine::Parse_Style_LFM_And_FM,
      &Engine::Parse_Style_LFM_And_Shared_Last_FM, &Engine::Parse_Style_LFM_And_LFM,
      &Engine::Parse_Style_Company,           &Engine::Parse_Style_Recursive,
      &Engine::Parse_Style_Variable,          &Engine::Parse_Style_Split};
  const Byte* style = Record->Name_Style;
  Handler handler = nullptr;
  if (Is(style, 15, "FML")) handler = &Engine::Parse_Style_FML;
  for (int i = 0; i < 12 && !handler; ++i) {
    if (i == 5 && Is(style, 15, "LFM")) handler = &Engine::Parse_Style_LFM;
    else if (Is(style, 15, Pattern_Name_Table[i])) handler = kTableHandlers[i];
  }
  if (handler) {
    (this->*handler)();
    return true;
  }
  std::memcpy(Record->Return_Code, "S00", 3);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Word splitter

void Engine::Split_Words() {
  Word_Index = 1;
  Word_Count = 0;
  // Only the entries the last split wrote hold anything but blanks.
  std::memset(Word_Table, ' ', static_cast<std::size_t>(Word_Entries_Written) * sizeof Word_Table[0]);
  Word_Entries_Written = 0;
  std::memset(Word_Length, 0, sizeof Word_Length);
  std::memset(Word_Comma, ' ', sizeof Word_Comma);
  std::memset(Word_Particle, 'N', sizeof Word_Particle);
  std::memset(Word_Surname, 'N', sizeof Word_Surname);
  const Byte* U = Work_Name_Upper;
  const Byte* G = Work_Name_Given;
  std::int32_t& s = Word_Scan_Position;
  // Behind the text there are only blanks: a skip that reaches them ends the name.
  const std::int32_t textEnd = static_cast<std::int32_t>(Trimmed_Length(U, 256));
  auto skip = [&](bool marks) {
    while (s <= 256 && !Starts_Word(U[s - 1])) {
      if (s > textEnd) {
        s = 257;
        return;
      }
      if (marks && U[s - 1] == ',' && Word_Index > 1) Word_Comma[Word_Index - 2] = ',';
      ++s;
    }
  };

  skip(false);
  if (s > 256) return;
  if (U[s - 1] == '\t') {
    ++s;
    return;
  }
  for (;;) {
    if (Word_Index > kWords) {
      // Words after the 16th are dropped: the rest of the segment is passed over.
      while (s <= 256 && U[s - 1] != '\t') ++s;
      if (s <= 256) ++s;
      return;
    }
    int k = Word_Index;
    if (k > Word_Entries_Written) Word_Entries_Written = k;
    Byte* w = Word_Table[k - 1];
    std::int32_t& len = Word_Length[k - 1];
    bool accept = false;
    if (U[s - 1] == '"') {
      w[0] = '"';
      len = 1;
      ++s;
      bool closed = false;
      while (s <= 256) {
        ++len;
        w[len - 1] = G[s - 1];
        if (U[s - 1] == '"') {
          closed = true;
          break;
        }
        ++s;
      }
      if (!closed) {
        // No closing quote: the opening one is dropped and the rest read as plain text.
        s = s - len + 1;
        Blank(w, 256);
        len = 0;
      } else {
        ++s;
        if (w[1] == ' ') {
          std::memmove(w + 1, w + 2, 254);
          w[255] = ' ';
          --len;
        }
        if (w[len - 2] == ' ') {
          w[len - 2] = '"';
          w[len - 1] = ' ';
          --len;
        }
        if (len > 2) {
          accept = true;
        } else {
          // Empty quotes: dropped; the closing quote may open the next quoted word.
          s = s - len + 1;
          Blank(w, 256);
          len = 0;
        }
      }
    } else {
      while (s <= 256 && Is_Word_Char(U[s - 1])) {
        ++len;
        w[len - 1] = G[s - 1];
        ++s;
      }
      Byte last = w[len - 1];
      if (last == '-' || last == '`' || last == '\'') {
        w[len - 1] = ' ';
        --len;
      }
      if (k > 1) {
        Join_Particle();
        k = Word_Index;
      }
      const Byte* word = Word_Table[k - 1];
      std::int32_t n = Word_Length[k - 1];
      bool surname = Word_Particle[k - 1] == 'Y';
      for (int i = 0; i < n && !surname; ++i) surname = word[i] == '-';
      if ((word[0] == 'O' && word[1] == '\'') || (word[0] == 'M' && word[1] == 'C')) surname = true;
      if (word[0] == 'D' && word[1] == '\'' && !All_Blank(word + 3, 253)) surname = true;
      if (surname) Word_Surname[k - 1] = 'Y';
      accept = true;
    }
    if (accept) {
      Word_Count = k;
      Word_Index = k + 1;
    }
    if (s > 256) return;
    skip(true);
    if (s > 256) return;
    if (U[s - 1] == '\t') {
      ++s;
      return;
    }
  }
}

void Engine::Join_Particle() {
  int k = Word_Index;
  const Byte* previous = Word_Table[k - 2];
  int length = Word_Length[k - 2];
  int piece = 0;
  for (int i = 0; i < length; ++i)
    if (previous[i] == ' ' || previous[i] == '-') piece = i + 1;
  Move(Work_Word, 256, previous + piece, static_cast<std::size_t>(length - piece));
  To_Upper(Work_Word, static_cast<std::size_t>(length - piece));
  if (Word_Length[k - 1] <= 1) return;
  bool particle = false;
  for (const char* name : kParticles)
    if (Is(Work_Word, 256, name)) particle = true;
  if (!particle) return;

  Blank(Work_Word, 256);
  std::size_t a = Text_Up_To_Blanks(previous, 256, 5);
  std::size_t b = Text_Up_To_Blanks(Word_Table[k - 1], 256, 5);
  std::memcpy(Work_Word, previous, a);
  std::size_t n = a;
  if (n < 256) Work_Word[n++] = ' ';
  if (b > 256 - n) b = 256 - n;
  std::memcpy(Work_Word + n, Word_Table[k - 1], b);
  std::memcpy(Word_Table[k - 2], Work_Word, 256);
  std::int32_t joined = Word_Length[k - 2] + 1 + Word_Length[k - 1];
  Word_Length[k - 2] = joined > 256 ? 256 : joined;
  Blank(Word_Table[k - 1], 256);
  Word_Length[k - 1] = 0;
  --Word_Index;
  Word_Particle[Word_Index - 1] = 'Y';
}

void Engine::Next_Segment() {
  std::int32_t& s = Word_Scan_Position;
  while (s <= 256 && Work_Name_Upper[s - 1] != '\t') ++s;
  ++s;
  while (s <= 256 && Work_Name_Upper[s - 1] == ' ') ++s;
}

}  // namespace nomivex::engine
