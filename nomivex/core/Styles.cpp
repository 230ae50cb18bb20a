// Name-part assignment, the particle steps and the fourteen pattern handlers.
#include <cstring>

#include "Engine.h"
#include "Fields.h"

namespace nomivex::engine {
namespace {

// Joins a word into a 256-byte field at the 1-based write position: the word's text up to its
// first pair of blanks, as much as fits; the position moves past what was written.
void Join_Word(Byte* field, int& position, const Byte* word) {
  if (position < 1 || position > 257) return;
  std::size_t n = Text_Up_To_Blanks(word, 256, 2);
  std::size_t room = static_cast<std::size_t>(257 - position);
  if (n > room) n = room;
  std::memcpy(field + position - 1, word, n);
  position += static_cast<int>(n);
}

bool Is_Company(const Name_Result& person) { return Is_Code(person.Result_Gender, 256, 'C'); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Assignment

void Engine::Assign_FML(Name_Result& person) {
  std::memcpy(person.Result_First, Word_Table[0], 256);
  int position = 1;
  for (int i = 2; i < Word_Count; ++i) {
    Join_Word(person.Result_Middle, position, Word_Table[i - 1]);
    position += 1;
  }
  const Byte* last = Word_Table[Word_Count - 1];
  if (Word_Length[Word_Count - 1] > 1)
    std::memcpy(person.Result_Last, last, 256);
  else
    Join_Word(person.Result_Middle, position, last);
}

void Engine::Assign_First_Middle(Name_Result& person) {
  std::memcpy(person.Result_First, Word_Table[0], 256);
  int position = 1;
  for (int i = 2; i <= Word_Count; ++i) {
    Join_Word(person.Result_Middle, position, Word_Table[i - 1]);
    position += 1;
  }
}

void Engine::Assign_LFM(Name_Result& person) {
  std::memcpy(person.Result_Last, Word_Table[0], 256);
  std::memcpy(person.Result_First, Word_Table[1], 256);
  int position = 1;
  for (int i = 3; i <= Word_Count; ++i) {
    Join_Word(person.Result_Middle, position, Word_Table[i - 1]);
    position += 1;
  }
}

// A last name that begins with "DEL ", "MAC ", "VAN ", "VON " or "LO " gives the particle to
// the blank first name: in any case, or only when written in capitals (the second person of
// FM&FML and LFM&LFM).
void Engine::Particle_As_First_Name(Name_Result& person, Particle_Case match) {
  Byte* last = person.Result_Last;
  if (All_Blank(last + 3, 253)) return;
  Blank(Work_Word, 256);
  std::memcpy(Work_Word, last, 4);
  if (match == Particle_Case::Any) To_Upper(Work_Word, 4);
  if (std::memcmp(Work_Word, "DEL ", 4) == 0 || std::memcmp(Work_Word, "MAC ", 4) == 0 ||
      std::memcmp(Work_Word, "VAN ", 4) == 0 || std::memcmp(Work_Word, "VON ", 4) == 0) {
    Move(person.Result_First, 256, last, 4);
    std::memmove(last, last + 4, 252);
    Blank(last + 252, 4);
  } else if (std::memcmp(Work_Word, "LO ", 3) == 0) {
    Move(person.Result_First, 256, last, 3);
    std::memmove(last, last + 3, 253);
    Blank(last + 253, 3);
  }
}

// A lone joined word that begins with one of the five particles is taken apart again.
void Engine::Split_Particle_Word() {
  Byte* first = Word_Table[0];
  if (All_Blank(first + 3, 253)) return;
  std::memcpy(Work_Word, first, 256);
  To_Upper(Work_Word, 256);
  Byte* second = Word_Table[1];
  if (Word_Entries_Written < 2) Word_Entries_Written = 2;
  if (std::memcmp(Work_Word, "DEL ", 4) == 0 || std::memcmp(Work_Word, "MAC ", 4) == 0 ||
      std::memcmp(Work_Word, "VAN ", 4) == 0 || std::memcmp(Work_Word, "VON ", 4) == 0) {
    std::memcpy(second, first + 4, 252);
    Blank(second + 252, 4);
    Blank(first + 4, 252);
    Word_Length[1] = Word_Length[0] - 4;
    Word_Length[0] = 3;
    Word_Count += 1;
    Word_Particle[0] = 'N';
    Word_Surname[0] = 'N';
  } else if (std::memcmp(Work_Word, "LO ", 3) == 0) {
    std::memcpy(second, first + 3, 253);
    Blank(second + 253, 3);
    Blank(first + 3, 253);
    Word_Length[1] = Word_Length[0] - 3;
    Word_Length[0] = 2;
    Word_Count += 1;
    Word_Particle[0] = 'N';
  }
}

// One word: an initial becomes the first name, a longer word the last name.
void Engine::Place_One_Word_First_Or_Last(Name_Result& person) {
  std::memcpy(Word_Length[0] == 1 ? person.Result_First : person.Result_Last, Word_Table[0], 256);
}

// The second person written first, middle, last, with the particle step.
void Engine::Second_Person_FML(Name_Result& second, Particle_Case particle) {
  if (Is_Company(second)) return;
  Split_Words();
  if (Word_Count == 0) return;
  if (Word_Count == 1)
    Place_One_Word_First_Or_Last(second);
  else
    Assign_FML(second);
  if (All_Blank(second.Result_First, 256)) Particle_As_First_Name(second, particle);
  Determine_Gender(second);
}

namespace {

void Empty_Second_Person(Name_Result& p) {
  Blank(p.Result_Company, 256);
  Blank(p.Result_Prefix, 256);
  Blank(p.Result_First, 256);
  Blank(p.Result_Middle, 256);
  Blank(p.Result_Last, 256);
  Blank(p.Result_Suffix, 256);
  Blank(p.Result_Name_Out, 256);
  Blank(p.Result_Nicknames, 1024);
  Set_Code(p.Result_Gender, 256, 'U');
  Set_Code(p.Result_Quality, 256, 'L');
}

// The first person's last name from the second, when the second is no company, the first has
// none and the second's is longer than one character.
void Share_Last_From_Second(Name_Result& p1, const Name_Result& p2) {
  if (!Is_Company(p2) && All_Blank(p1.Result_Last, 256) && !All_Blank(p2.Result_Last + 1, 255))
    std::memcpy(p1.Result_Last, p2.Result_Last, 256);
}

// The second person's last name from the first, when the second has none and the first's is
// longer than one character.
void Share_Last_From_First(const Name_Result& p1, Name_Result& p2) {
  if (All_Blank(p2.Result_Last, 256) && !All_Blank(p1.Result_Last + 1, 255))
    std::memcpy(p2.Result_Last, p1.Result_Last, 256);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// First-middle-last styles

void Engine::Parse_Style_FML() {
  Name_Result& p1 = Name_Result_1;
  if (!Is_Company(p1)) {
    Split_Words();
    if (Word_Count > 0) {
      if (Word_Count == 1) {
        bool last = Word_Particle[0] == 'Y' || !All_Blank(p1.Result_Prefix, 256);
        std::memcpy(last ? p1.Result_Last : p1.Result_First, Word_Table[0], 256);
      } else {
        Assign_FML(p1);
      }
      if (All_Blank(p1.Result_First, 256)) Particle_As_First_Name(p1, Particle_Case::Any);
      Determine_Gender(p1);
    }
  }
  Empty_Second_Person(Name_Result_2);
  Grade_Name_Quality();
}

// The first person of the FML&... styles: words placed first, middle, last, a single word by
// its length, then the particle step; a company's text is passed over.
void Engine::First_Person_FML() {
  Name_Result& p1 = Name_Result_1;
  if (Is_Company(p1)) {
    Next_Segment();
    return;
  }
  Split_Words();
  if (Word_Count == 0) return;
  if (Word_Count == 1)
    Place_One_Word_First_Or_Last(p1);
  else
    Assign_FML(p1);
  if (All_Blank(p1.Result_First, 256)) Particle_As_First_Name(p1, Particle_Case::Any);
  Determine_Gender(p1);
}

// The second person of the ...&FM styles: one word is the first name; more words are placed by
// the style's rule; then the gender step, and the first person's last name for a second person
// who brought none.
void Engine::Second_Person_FM(Second_Order order) {
  Name_Result& p1 = Name_Result_1;
  Name_Result& p2 = Name_Result_2;
  if (Is_Company(p2)) return;
  Split_Words();
  if (Word_Count == 0) return;
  if (Word_Count == 1) {
    std::memcpy(p2.Result_First, Word_Table[0], 256);
  } else if (order == Second_Order::Repeated_Last) {
    // The last word repeats the first person's last name (compared upper-cased, in full).
    std::memcpy(Name_Pieces[0], Word_Table[Word_Count - 1], 256);
    std::memcpy(Name_Pieces[1], p1.Result_Last, 256);
    To_Upper(Name_Pieces[0], 2 * 256);
    if (std::memcmp(Name_Pieces[0], Name_Pieces[1], 256) == 0)
      Assign_FML(p2);
    else
      Assign_First_Middle(p2);
  } else if (order == Second_Order::Last_Word_Length) {
    // A last word of one letter is a middle initial.
    if (Word_Length[Word_Count - 1] == 1)
      Assign_First_Middle(p2);
    else
      Assign_FML(p2);
  } else {
    // Written first name first when it begins with an initial or is a name and an initial.
    if (Word_Length[0] == 1 || (Word_Count == 2 && Word_Length[1] == 1))
      Assign_First_Middle(p2);
    else
      Assign_LFM(p2);
  }
  Determine_Gender(p2);
  Share_Last_From_First(p1, p2);
}

void Engine::Parse_Style_FML_And_FM() {
  First_Person_FML();
  Second_Person_FM(Second_Order::Repeated_Last);
  Grade_Name_Quality();
}

void Engine::Parse_Style_FML_And_FM_Shared_Last() {
  First_Person_FML();
  Second_Person_FM(Second_Order::Last_Word_Length);
  Grade_Name_Quality();
}

void Engine::Parse_Style_FML_And_FML() {
  First_Person_FML();
  Second_Person_FML(Name_Result_2, Particle_Case::Any);
  Grade_Name_Quality();
}

void Engine::Parse_Style_FM_Shared_Last_And_FML() {
  Name_Result& p1 = Name_Result_1;
  Name_Result& p2 = Name_Result_2;
  if (Is_Company(p1)) {
    Next_Segment();
  } else {
    Split_Words();
    if (Word_Count > 0) {
      if (Word_Count == 1)
        std::memcpy(p1.Result_First, Word_Table[0], 256);
      else
        Assign_FML(p1);
      Determine_Gender(p1);
    }
  }
  Second_Person_FML(p2, Particle_Case::Any);
  Share_Last_From_Second(p1, p2);
  Grade_Name_Quality();
}

void Engine::Parse_Style_FM_And_FML() {
  Name_Result& p1 = Name_Result_1;
  Name_Result& p2 = Name_Result_2;
  if (Is_Company(p1)) {
    Next_Segment();
  } else {
    Split_Words();
    if (Word_Count > 0) {
      Assign_First_Middle(p1);
      Determine_Gender(p1);
    }
  }
  Second_Person_FML(p2, Particle_Case::As_Written);
  Share_Last_From_Second(p1, p2);
  Grade_Name_Quality();
}

// ---------------------------------------------------------------------------------------------
// Last-first-middle styles

void Engine::Parse_Style_LFM() {
  // Nothing is read after the first person, so passing over a company's text changes nothing.
  First_Person_LFM();
  Empty_Second_Person(Name_Result_2);
  Grade_Name_Quality();
}

// The first person of the LFM&... styles written last, first, middle.
void Engine::First_Person_LFM() {
  Name_Result& p1 = Name_Result_1;
  if (Is_Company(p1)) {
    Next_Segment();
    return;
  }
  Split_Words();
  if (Word_Count == 0) return;
  Assign_LFM(p1);
  if (All_Blank(p1.Result_First, 256)) Particle_As_First_Name(p1, Particle_Case::Any);
  Determine_Gender(p1);
}

void Engine::Parse_Style_LFM_And_FM() {
  First_Person_LFM();
  Second_Person_FM(Second_Order::Repeated_Last);
  Grade_Name_Quality();
}

void Engine::Parse_Style_LFM_And_Shared_Last_FM() {
  First_Person_LFM();
  Second_Person_FM(Second_Order::Initials);
  Grade_Name_Quality();
}

void Engine::Parse_Style_LFM_And_LFM() {
  Name_Result* persons[2] = {&Name_Result_1, &Name_Result_2};
  for (int i = 0; i < 2; ++i) {
    Name_Result& p = *persons[i];
    if (Is_Company(p)) {
      if (i == 0) Next_Segment();
      continue;
    }
    Split_Words();
    if (Word_Count == 0) continue;
    if (Word_Count == 1)
      Place_One_Word_First_Or_Last(p);
    else
      Assign_LFM(p);
    if (All_Blank(p.Result_First, 256))
      Particle_As_First_Name(p, i == 0 ? Particle_Case::Any : Particle_Case::As_Written);
    Determine_Gender(p);
  }
  Grade_Name_Quality();
}

// ---------------------------------------------------------------------------------------------
// Styles that split no words

void Engine::Parse_Style_Company() {
  Name_Result& p1 = Name_Result_1;
  if (Is_Code(p1.Result_Gender, 256, 'T')) {
    Set_Code(p1.Result_Gender, 256, 'C');
    Set_Code(p1.Result_Quality, 256, 'M');
  } else if (Is_Code(p1.Result_Gender, 256, 'U')) {
    Set_Code(p1.Result_Quality, 256, 'L');
  }
  Set_Code(Name_Result_2.Result_Gender, 256, 'U');
  Set_Code(Name_Result_2.Result_Quality, 256, 'L');
}

void Engine::Parse_Style_Recursive() {}

void Engine::Parse_Style_Split() {
  Name_Result& p1 = Name_Result_1;
  Name_Result& p2 = Name_Result_2;
  std::memcpy(p1.Result_Name_Out, p1.Result_Company, 256);
  std::memcpy(p2.Result_Name_Out, p2.Result_Company, 256);
  if (All_Blank(p1.Result_Name_Out, 256)) Set_Code(p1.Result_Quality, 256, 'L');
  if (All_Blank(p2.Result_Name_Out, 256)) Set_Code(p2.Result_Quality, 256, 'L');
  Blank(p1.Result_Prefix, 256);
  Blank(p2.Result_Prefix, 256);
  Blank(p1.Result_Suffix, 256);
  Blank(p2.Result_Suffix, 256);
  Blank(p1.Result_Company, 256);
  Blank(p2.Result_Company, 256);
}

// ---------------------------------------------------------------------------------------------
// VARIABLE: the order of each person's words worked out from their shape

// The callers test a word's length where the order rules ask for it: the last word of R9 is
// looked up whatever its length.
bool Engine::Is_Known_Given_Name(int word) {
  std::memcpy(Lookup_Name, Word_Table[word - 1], 15);
  Gender_Work = 'U';
  Find_Gender();
  return Gender_Work == 'M' || Gender_Work == 'F' || Gender_Work == 'N';
}

void Engine::Variable_Person(Name_Result& person, const Byte* defaultOrder, bool secondPerson) {
  const bool defaultFML = std::memcmp(defaultOrder, "FML", 3) == 0;
  if (Is_Company(person)) {
    if (!secondPerson) Next_Segment();
    return;
  }
  Split_Words();
  if (Word_Count == 0) return;
  if (Word_Count == 1) {
    if (Word_Particle[0] == 'Y') {
      Split_Particle_Word();
      if (Word_Particle[0] == 'Y') {
        // A joined word that is not taken apart ("De La Cruz") is the last name, as under FML.
        std::memcpy(person.Result_Last, Word_Table[0], 256);
        Determine_Gender(person);
        return;
      }
    } else {
      bool last = !All_Blank(person.Result_Prefix, 256) || !defaultFML;
      std::memcpy(last ? person.Result_Last : person.Result_First, Word_Table[0], 256);
      Determine_Gender(person);
      return;
    }
  }

  // kDefault: the default decides (R1, R3); kFallback: no rule decided.
  enum Order { kDefault, kFallback, kFML, kLFM };
  auto length = [&](int i) { return Word_Length[i - 1]; };
  const int n = Word_Count;
  Order order;
  if (length(1) == 1 && length(n) == 1) order = kDefault;                                  // R1
  else if (length(1) > 1 && Word_Comma[0] == ',') order = kLFM;                            // R2
  else if (n == 2 && length(1) > 1 && length(2) == 1) order = kDefault;                    // R3
  else if (n > 2 && length(1) > 1 && length(2) > 1 && length(n) == 1) order = kLFM;        // R4
  else if (length(1) == 1 && length(n) > 1) order = kFML;                                  // R5
  else if (Word_Surname[0] == 'Y') order = kLFM;                                           // R6
  else if (Word_Surname[n - 1] == 'Y') order = kFML;                                       // R7
  else if (length(1) > 1 && length(2) == 1 && length(n) > 1) order = kFML;                 // R8
  else if (Is_Known_Given_Name(1)) order = Is_Known_Given_Name(n) ? kFallback : kFML;      // R9
  else if (n >= 2 && length(2) > 1 && Is_Known_Given_Name(2)) order = kLFM;                // R10
  else if (n >= 3 && length(3) > 1 && Is_Known_Given_Name(3)) order = kLFM;                // R11
  else if (n >= 4 && length(4) > 1 && Is_Known_Given_Name(4)) order = kLFM;                // R12
  else order = kFallback;
  // The second person's fallback rates the name only medium.
  if (order == kFallback && secondPerson) Set_Code(person.Result_Quality, 256, 'M');
  if (order == kDefault || order == kFallback) order = defaultFML ? kFML : kLFM;
  if (order == kFML)
    Assign_FML(person);
  else
    Assign_LFM(person);
  Determine_Gender(person);
}

void Engine::Parse_Style_Variable() {
  Variable_Person(Name_Result_1, Record->Variable_Default, false);
  Variable_Person(Name_Result_2, Record->Variable_Default2, true);
  Grade_Name_Quality();
}

}  // namespace nomivex::engine
