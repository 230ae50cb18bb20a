// The one record between the name front end (class Parse) and the engine's exported entry
// NOMIVEXCORE: 4,966 bytes of ISO-8859-1 characters in 38 fixed fields laid end to end, each
// left-aligned and padded with blanks. The engine reads and rewrites it in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nomivex {

using Byte = unsigned char;

struct ParseRecord {
  Byte Name_In[128];
  Byte Name_Style[15];
  Byte Output_Case[1];
  Byte Reference_File_Path[255];
  Byte Gender_File_Path[255];
  Byte Reserved_1[64];
  Byte Reserved_2[19];
  Byte Company_Check[1];
  Byte Nickname_Check[1];
  Byte Variable_Default[3];
  Byte Variable_Default2[3];
  Byte Gender_Confidence[3];
  Byte Reserved_3[104];
  Byte Reserved_4[10];
  Byte Reserved_5[1];
  Byte Return_Code[3];
  // The first person's output block (2,050 bytes)...
  Byte Prefix[128];
  Byte First[128];
  Byte Middle[128];
  Byte Last[128];
  Byte Suffix[128];
  Byte Name_Out[128];
  Byte Company[128];
  Byte Gender[1];
  Byte Name_Quality[1];
  Byte Name_Filtered_Data[128];
  Byte Nicknames[1024];
  // ...and the second person's, of the same layout.
  Byte Prefix2[128];
  Byte First2[128];
  Byte Middle2[128];
  Byte Last2[128];
  Byte Suffix2[128];
  Byte Name2_Out[128];
  Byte Company2[128];
  Byte Gender2[1];
  Byte Name2_Quality[1];
  Byte Name2_Filtered_Data[128];
  Byte Nicknames2[1024];
};

constexpr std::size_t kParseRecordSize = 4966;
constexpr std::size_t kOutputBlockOffset = 866;   // the first person's Prefix
constexpr std::size_t kOutputBlockSize = 2050;    // one person's outputs

static_assert(sizeof(ParseRecord) == kParseRecordSize);
static_assert(offsetof(ParseRecord, Name_Style) == 128);
static_assert(offsetof(ParseRecord, Output_Case) == 143);
static_assert(offsetof(ParseRecord, Reference_File_Path) == 144);
static_assert(offsetof(ParseRecord, Gender_File_Path) == 399);
static_assert(offsetof(ParseRecord, Reserved_1) == 654);
static_assert(offsetof(ParseRecord, Reserved_2) == 718);
static_assert(offsetof(ParseRecord, Company_Check) == 737);
static_assert(offsetof(ParseRecord, Nickname_Check) == 738);
static_assert(offsetof(ParseRecord, Variable_Default) == 739);
static_assert(offsetof(ParseRecord, Variable_Default2) == 742);
static_assert(offsetof(ParseRecord, Gender_Confidence) == 745);
static_assert(offsetof(ParseRecord, Reserved_3) == 748);
static_assert(offsetof(ParseRecord, Reserved_4) == 852);
static_assert(offsetof(ParseRecord, Reserved_5) == 862);
static_assert(offsetof(ParseRecord, Return_Code) == 863);
static_assert(offsetof(ParseRecord, Prefix) == kOutputBlockOffset);
static_assert(offsetof(ParseRecord, First) == 994);
static_assert(offsetof(ParseRecord, Middle) == 1122);
static_assert(offsetof(ParseRecord, Last) == 1250);
static_assert(offsetof(ParseRecord, Suffix) == 1378);
static_assert(offsetof(ParseRecord, Name_Out) == 1506);
static_assert(offsetof(ParseRecord, Company) == 1634);
static_assert(offsetof(ParseRecord, Gender) == 1762);
static_assert(offsetof(ParseRecord, Name_Quality) == 1763);
static_assert(offsetof(ParseRecord, Name_Filtered_Data) == 1764);
static_assert(offsetof(ParseRecord, Nicknames) == 1892);
static_assert(offsetof(ParseRecord, Prefix2) == kOutputBlockOffset + kOutputBlockSize);
static_assert(offsetof(ParseRecord, First2) == 3044);
static_assert(offsetof(ParseRecord, Middle2) == 3172);
static_assert(offsetof(ParseRecord, Last2) == 3300);
static_assert(offsetof(ParseRecord, Suffix2) == 3428);
static_assert(offsetof(ParseRecord, Name2_Out) == 3556);
static_assert(offsetof(ParseRecord, Company2) == 3684);
static_assert(offsetof(ParseRecord, Gender2) == 3812);
static_assert(offsetof(ParseRecord, Name2_Quality) == 3813);
static_assert(offsetof(ParseRecord, Name2_Filtered_Data) == 3814);
static_assert(offsetof(ParseRecord, Nicknames2) == 3942);

}  // namespace nomivex

// The engine's one exported entry: parses the record's Name_In by its Name_Style and writes
// every result, or a failure code in Return_Code, into the same record.
extern "C" void NOMIVEXCORE(nomivex::ParseRecord* record);
