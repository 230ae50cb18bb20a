// The stamp a record's edit compares to find a change made by someone else since the record was
// read (a donor's or gift's dateLastAction): kept to the millisecond and moved forward on every
// save that stamps the row, so two saves within one second still leave different stamps.
#pragma once

#include <cstdint>
#include <string>

namespace benivo::rowstamp {

// The stamp in whole milliseconds: stamps are compared as these, exactly.
std::int64_t StampMilliseconds(double days);
// The stamp a save writes over `stored` (OLE days, 0 for none): `now` to the millisecond, or a
// millisecond after `stored` when `now` is not later.
double NextStamp(double now, double stored);
// The stamp as a statement literal that keeps its milliseconds: the day number on a file
// database, 'yyyy-mm-dd hh:mm:ss.fff' on SQL Server.
std::string StampLiteral(double days, bool sqlServer);

}  // namespace benivo::rowstamp
