// The numbers of the data-access object model: cursor, lock and state values, field types,
// command options, and the HRESULTs the objects and the Jet provider raise. Callers compare
// against these, so they keep the values the object model has always had.
#pragma once

#include <cstdint>

#include "com/hresult.h"

namespace ado {

// Fixes the numbers that the record set and stream classes exchange with callers who pass or
// compare plain integers. The enumerations are unscoped with a 32-bit base, so an enumerator
// converts by itself to the std::int32_t that properties store and return, while a plain number
// needs a cast to become an enumerator. The HRESULT constants are the codes that raised errors
// carry, grouped by facility. Changing a number compiles without complaint but breaks callers that
// hold the literal.
enum CursorTypeEnum : std::int32_t {
  adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3
};
enum LockTypeEnum : std::int32_t {
  adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3,
  adLockBatchOptimistic = 4
};
enum CursorLocationEnum : std::int32_t { adUseServer = 2, adUseClient = 3 };
enum ObjectStateEnum : std::int32_t { adStateClosed = 0, adStateOpen = 1 };
// The command types say how to read the text; adExecuteNoRecords is an option added to one of
// them, so text run without a result is 1 | 0x80 = 129. Mask that bit out before comparing for a
// type.
enum CommandTypeEnum : std::int32_t {
  adCmdUnspecified = -1, adCmdText = 1, adCmdTable = 2, adCmdStoredProc = 4, adCmdUnknown = 8,
  adCmdTableDirect = 512, adExecuteNoRecords = 0x80
};
// Read and write are bits, and so are the two denials: 1 | 2 gives adModeReadWrite (3), and 4 | 8
// gives adModeShareExclusive (12).
enum ConnectModeEnum : std::int32_t {
  adModeUnknown = 0, adModeRead = 1, adModeWrite = 2, adModeReadWrite = 3, adModeShareDenyRead = 4,
  adModeShareDenyWrite = 8, adModeShareExclusive = 12, adModeShareDenyNone = 16
};
// Negative, so that none of these can be mistaken for a real record or page number, which count
// from 1.
enum PositionEnum : std::int32_t { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum SearchDirectionEnum : std::int32_t { adSearchForward = 1, adSearchBackward = -1 };
enum ParameterDirectionEnum : std::int32_t {
  adParamUnknown = 0, adParamInput = 1, adParamOutput = 2, adParamInputOutput = 3, adParamReturnValue = 4
};
enum StreamTypeEnum : std::int32_t { adTypeBinary = 1, adTypeText = 2 };
// Negative, so that one argument can carry either a count to read or one of these requests.
enum StreamReadEnum : std::int32_t { adReadAll = -1, adReadLine = -2 };
enum StreamWriteEnum : std::int32_t { adWriteChar = 0, adWriteLine = 1 };
enum SaveOptionsEnum : std::int32_t { adSaveCreateNotExist = 1, adSaveCreateOverWrite = 2 };
enum LineSeparatorEnum : std::int32_t { adCRLF = -1, adLF = 10, adCR = 13 };

// The low numbers match Variant kinds (adInteger 3 is VT_I4, adBSTR 8 is VT_BSTR), but those from
// 128 up, such as adVarWChar, have no such twin, so a field type cannot simply be used as a
// VARTYPE.
enum DataTypeEnum : std::int32_t {
  adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
  adDate = 7, adBSTR = 8, adBoolean = 11, adVariant = 12, adDecimal = 14, adTinyInt = 16,
  adUnsignedTinyInt = 17, adBigInt = 20, adGUID = 72, adBinary = 128, adChar = 129,
  adWChar = 130, adNumeric = 131, adDBTimeStamp = 135, adVarChar = 200, adLongVarChar = 201,
  adVarWChar = 202, adLongVarWChar = 203, adVarBinary = 204, adLongVarBinary = 205
};

// Errors of the object model itself (3000s, in the control facility).
constexpr com::HRESULT adErrInvalidArgument = com::MakeHResult(0x800A0BB9);     // 3001
// The low 16 bits hold the classic number: 0x0BCD is 3021. Read as a signed 32-bit value the whole
// code is -2146825267, which is what a script sees in Err.Number.
constexpr com::HRESULT adErrNoCurrentRecord = com::MakeHResult(0x800A0BCD);     // 3021
constexpr com::HRESULT adErrIllegalOperation = com::MakeHResult(0x800A0C93);    // 3219
constexpr com::HRESULT adErrFeatureNotAvailable = com::MakeHResult(0x800A0CB3); // 3251
constexpr com::HRESULT adErrItemNotFound = com::MakeHResult(0x800A0CC1);        // 3265
constexpr com::HRESULT adErrObjectClosed = com::MakeHResult(0x800A0E78);        // 3704
constexpr com::HRESULT adErrObjectOpen = com::MakeHResult(0x800A0E79);          // 3705
constexpr com::HRESULT adErrProviderNotFound = com::MakeHResult(0x800A0E7A);    // 3706
constexpr com::HRESULT adErrInvalidConnection = com::MakeHResult(0x800A0E7D);   // 3709
constexpr com::HRESULT adErrFileNotFound = com::MakeHResult(0x800A0BBA);        // 3002 (stream)
constexpr com::HRESULT adErrWriteFile = com::MakeHResult(0x800A0BBC);           // 3004

// Errors of the provider (the OLE DB facility).
constexpr com::HRESULT DB_E_CANTCONVERTVALUE = com::MakeHResult(0x80040E07);
constexpr com::HRESULT DB_SEC_E_PERMISSIONDENIED = com::MakeHResult(0x80040E09);
// Jet takes a name it cannot resolve for a parameter without a value, which is why a misspelt
// column arrives under this code.
constexpr com::HRESULT DB_E_PARAMNOTOPTIONAL = com::MakeHResult(0x80040E10);  // also: unknown column
constexpr com::HRESULT DB_E_ERRORSINCOMMAND = com::MakeHResult(0x80040E14);
constexpr com::HRESULT DB_E_ERRORSOCCURRED = com::MakeHResult(0x80040E21);
constexpr com::HRESULT DB_E_INTEGRITYVIOLATION = com::MakeHResult(0x80040E2F);
constexpr com::HRESULT DB_E_NOTABLE = com::MakeHResult(0x80040E37);
constexpr com::HRESULT DB_E_CANTLOCATE = com::MakeHResult(0x80040E38);
constexpr com::HRESULT DB_SEC_E_AUTH_FAILED = com::MakeHResult(0x80040E4D);
constexpr com::HRESULT XACT_E_NOTRANSACTION = com::MakeHResult(0x8004D00E);
constexpr com::HRESULT XACT_E_XTIONEXISTS = com::MakeHResult(0x8004D013);  // a transaction already exists
constexpr com::HRESULT DB_E_ABORTLIMITREACHED = com::MakeHResult(0x80040E31);  // time-out

}  // namespace ado
