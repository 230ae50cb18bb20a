// Path and file helpers. Inside the engine "/" is the one separator and a path is absolute when
// it begins with "/".
#pragma once

#include <cstdio>

#include "idb/ByteOrder.h"
#include "idb/String.h"

void AddTrailingSlash(STRING* path);
void RemovePath(STRING* path);
void RemoveFileName(STRING* path);
void MakeAbsolutePath(STRING* path);
int FileExists(const STRING& path);
long GetFileSize(const STRING& path);
long GetFileSize(const char* path);
long GetFileSize(FILE* stream);
int RemoveFile(const STRING& path);
// The date as the day number YYYYMMDD plus the time of day as a fraction of a day.
double IsoDateToCompact(const STRING& date);
