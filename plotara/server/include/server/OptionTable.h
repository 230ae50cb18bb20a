// The option properties: each bound to a two-letter code, read through "chQuery" and written
// through "chFix". The server keeps no copy and checks no value.
#pragma once

#include <array>
#include <cstddef>

#include "com/object.h"
#include "com/variant.h"

namespace plotara::server {

// Fixes the C++ type an option's value has in the server and the form it takes towards the
// workspace. The array shape is a separate matter, held in OptionDef::writtenAs: Gap is Real and
// carries one number, while XRange is Any and is coerced to an array of VT_R8.
enum class OptionKind : std::uint8_t {
  Text,    // BSTR
  Real,    // double
  // Widening is exact, so it keeps the float's own rounding: 0.1f is sent as about 0.10000000149,
  // not as the double 0.1. TowerAspect is the one row of this kind.
  Single,  // float, sent widened
  // The workspace receives characters here, not a number: 50 goes out as the text "50".
  Whole,   // long, written as its decimal text
  // Writing and reading are not symmetrical: a margin written as 12.5 cannot come back as 12.5,
  // because the value read is a whole number. Only the four single-side rows use this kind;
  // Margins is an Any row coerced to VT_R8.
  Margin,  // double written as a real, read as a whole number
  // The kind for values that may be a scalar or an array, and the only one whose rows set
  // writtenAs.
  Any,     // VARIANT
};

// One row of kOptions. Rows are filled by position, so a field added in the middle or moved has to
// be matched in each of them. The two strings point at literals, which live as long as the library
// and need no owner.
struct OptionDef {
  // FindOption ignores case, so two rows must differ by more than case: "softHyphen" is found as
  // "SoftHyphen" too.
  const char* name;
  // Automation clients may bind to this number instead of the name, so an id in use must stay with
  // its property. It is not the row's index: MarginLeft has id 1 but stands far below ArrowStyle,
  // which has id 2.
  com::DISPID id;
  // Not a unique key: PieRadii and Radii share "RA", ZoneAttribs and ZoneAttributes share "ZA".
  // Each pair reaches the same workspace option, so a code cannot be turned back into one
  // property.
  const char* code;
  OptionKind kind;
  // With VT_R8 the scalar 5 becomes a one-element array, bounds 0 to 0, holding 5.0. Text that is
  // no number becomes Null, which a typed array cannot hold, so the coercion fails. VT_VARIANT
  // gives the array shape but leaves each element its own type. Zero can stand for no coercion
  // because it is VT_EMPTY, which is not an array element type.
  com::VARTYPE writtenAs;  // a VARIANT's array coercion on write; 0: sent as given
  // Set for Coefficients, FittedValues, Residuals and Equation; their writtenAs is 0, as there is
  // no write to shape.
  bool readOnly;
};

namespace option_rows {
using K = OptionKind;
using com::VT_BSTR;
using com::VT_I4;
using com::VT_R4;
using com::VT_R8;
using com::VT_VARIANT;
// ReadOptionAt and WriteOptionAt take a row's index as a template argument, so an index is good
// only for the present row order. Ids have gaps and need not ascend. A new row needs an unused
// name and id, but may repeat a code to act as a second name for an option. For example, CellSize
// is property 9 under "CE": the scalar 3 is written as a one-element VT_I4 array holding 3.
inline constexpr OptionDef kOptions[] = {
    {"ArrowStyle", 2, "AS", K::Any, VT_R8, false},
    {"Axes", 3, "AX", K::Text, 0, false},
    {"Baseline", 4, "BA", K::Real, 0, false},
    {"BarEdge", 5, "BE", K::Real, 0, false},
    {"FrameAttribs", 6, "BO", K::Text, 0, false},
    {"FrameStyle", 7, "BS", K::Text, 0, false},
    {"BarWidth", 8, "BW", K::Any, 0, false},
    {"CellSize", 9, "CE", K::Any, VT_I4, false},
    {"CaptionFont", 10, "CF", K::Text, 0, false},
    {"ClassInterval", 11, "CL", K::Real, 0, false},
    {"CaptionStyle", 13, "CS", K::Text, 0, false},
    {"DatumlineAttr", 14, "DA", K::Text, 0, false},
    {"PieExplosion", 15, "EX", K::Any, VT_R8, false},
    {"FootnoteFont", 16, "FF", K::Text, 0, false},
    {"Footnote", 17, "FO", K::Text, 0, false},
    {"FootnoteStyle", 19, "FS", K::Text, 0, false},
    {"Gap", 20, "GA", K::Real, 0, false},
    {"GroupGap", 21, "GG", K::Real, 0, false},
    {"GridlineAttribs", 22, "GR", K::Text, 0, false},
    {"Gutter", 23, "GU", K::Real, 0, false},
    {"Heading", 24, "HE", K::Text, 0, false},
    {"HeadingFont", 25, "HF", K::Text, 0, false},
    {"HeadingStyle", 28, "HS", K::Text, 0, false},
    {"IAllowance", 29, "IA", K::Real, 0, false},
    {"IIntercepts", 32, "II", K::Real, 0, false},
    {"ILabels", 33, "IL", K::Any, VT_BSTR, false},
    {"IRange", 34, "IR", K::Any, VT_R8, false},
    {"IStyle", 35, "IS", K::Text, 0, false},
    {"ITickmarks", 36, "IT", K::Any, VT_R8, false},
    {"KeyFrame", 37, "KB", K::Any, VT_R8, false},
    {"Key", 38, "KE", K::Any, VT_BSTR, false},
    {"KeyFont", 39, "KF", K::Text, 0, false},
    {"KeyStyle", 41, "KS", K::Text, 0, false},
    {"LabelFont", 42, "LF", K::Text, 0, false},
    {"Lines", 43, "LI", K::Any, 0, false},
    {"LabelStyle", 44, "LS", K::Text, 0, false},
    {"Margins", 46, "MG", K::Any, VT_R8, false},
    {"MissingValue", 47, "MI", K::Any, 0, false},
    {"MarkerScales", 48, "MS", K::Any, VT_R8, false},
    {"NoteFont", 49, "NF", K::Text, 0, false},
    {"NoteStyle", 51, "NS", K::Text, 0, false},
    {"Perspective", 53, "PE", K::Real, 0, false},
    {"PageLabels", 54, "PL", K::Text, 0, false},
    {"PieRadii", 56, "RA", K::Any, VT_VARIANT, false},
    {"SubheadFont", 57, "SF", K::Text, 0, false},
    {"Style", 58, "ST", K::Text, 0, false},
    {"Subhead", 59, "SU", K::Text, 0, false},
    {"TrellisStyle", 61, "TS", K::Text, 0, false},
    {"ValueTags", 63, "VA", K::Any, VT_VARIANT, false},
    {"ValueFont", 64, "VF", K::Text, 0, false},
    {"Viewpoint", 65, "VI", K::Any, VT_R8, false},
    {"ValueStyle", 67, "VS", K::Text, 0, false},
    {"Window", 68, "WI", K::Any, VT_R8, false},
    {"XAngle", 69, "XA", K::Real, 0, false},
    {"XCaption", 70, "XC", K::Text, 0, false},
    {"XDatum", 71, "XD", K::Any, VT_R8, false},
    {"XFactor", 72, "XF", K::Real, 0, false},
    {"XIntercept", 73, "XI", K::Real, 0, false},
    {"XLabels", 74, "XL", K::Any, VT_VARIANT, false},
    {"XRange", 76, "XR", K::Any, VT_R8, false},
    {"XStyle", 77, "XS", K::Text, 0, false},
    {"XTickmarks", 78, "XT", K::Any, VT_R8, false},
    {"YCaption", 79, "YC", K::Text, 0, false},
    {"YDatum", 80, "YD", K::Any, VT_R8, false},
    {"YFactor", 81, "YF", K::Real, 0, false},
    {"YIntercept", 82, "YI", K::Real, 0, false},
    {"YLabels", 83, "YL", K::Any, VT_VARIANT, false},
    {"YRange", 85, "YR", K::Any, VT_R8, false},
    {"YStyle", 86, "YS", K::Text, 0, false},
    {"YTickmarks", 87, "YT", K::Any, VT_R8, false},
    {"ZCaption", 88, "ZC", K::Text, 0, false},
    {"ZFactor", 90, "ZF", K::Real, 0, false},
    {"ZLabels", 92, "ZL", K::Any, VT_VARIANT, false},
    {"ZRange", 94, "ZR", K::Any, VT_R8, false},
    {"ZStyle", 95, "ZS", K::Text, 0, false},
    {"ZTickmarks", 96, "ZT", K::Real, 0, false},
    {"MarginLeft", 1, "ML", K::Margin, 0, false},
    {"MarginRight", 62, "MR", K::Margin, 0, false},
    {"MarginTop", 97, "MT", K::Margin, 0, false},
    {"MarginBottom", 98, "MB", K::Margin, 0, false},
    {"BarLimit", 99, "BL", K::Whole, 0, false},
    {"CategoriseBy", 100, "CV", K::Any, VT_VARIANT, false},
    {"CategoriseInto", 101, "CI", K::Any, VT_VARIANT, false},
    {"Flexibility", 102, "FL", K::Real, 0, false},
    {"GroupBy", 103, "GV", K::Any, VT_VARIANT, false},
    {"GroupFunction", 104, "GF", K::Text, 0, false},
    {"GroupInto", 105, "GI", K::Any, VT_VARIANT, false},
    {"Hints", 106, "HI", K::Any, 0, false},
    {"Hyperlinks", 107, "HR", K::Any, 0, false},
    {"IFont", 108, "IF", K::Text, 0, false},
    {"IFormat", 109, "IP", K::Text, 0, false},
    {"KeyAttribs", 111, "KA", K::Text, 0, false},
    {"KeyType", 112, "KT", K::Text, 0, false},
    {"OrderOfFit", 113, "OR", K::Any, 0, false},
    {"ResetOptions", 114, "RS", K::Text, 0, false},
    {"Tease", 115, "TE", K::Text, 0, false},
    {"Tips", 116, "TI", K::Any, 0, false},
    {"TowerLimit", 117, "TL", K::Whole, 0, false},
    {"TypeOfChart", 118, "TY", K::Text, 0, false},
    {"ValueFormat", 119, "VP", K::Text, 0, false},
    {"Versus", 120, "XV", K::Any, VT_VARIANT, false},
    {"Where", 121, "WH", K::Any, VT_VARIANT, false},
    {"XFormat", 122, "XP", K::Text, 0, false},
    {"YFormat", 123, "YP", K::Text, 0, false},
    {"YVar", 124, "YV", K::Any, VT_VARIANT, false},
    {"ZFormat", 125, "ZP", K::Text, 0, false},
    {"Colours", 50, "CO", K::Any, 0, false},
    {"Patterns", 52, "PA", K::Any, 0, false},
    {"Nibs", 55, "NI", K::Any, 0, false},
    {"Markers", 66, "MA", K::Any, 0, false},
    {"IndexOrigin", 89, "IO", K::Whole, 0, false},
    {"PieCentre", 93, "PI", K::Any, VT_R4, false},
    {"Effects", 135, "EF", K::Any, 0, false},
    {"DateFormat", 162, "DP", K::Text, 0, false},
    {"TimeFormat", 163, "TP", K::Text, 0, false},
    {"XZones", 166, "XZ", K::Any, 0, false},
    {"YZones", 167, "YZ", K::Any, 0, false},
    {"IZones", 168, "IZ", K::Any, 0, false},
    {"NoteNudge", 169, "NN", K::Any, 0, false},
    {"ZoneAttribs", 172, "ZA", K::Text, 0, false},
    {"softHyphen", 178, "SH", K::Text, 0, false},
    {"Coefficients", 182, "FI", K::Any, 0, true},
    {"FittedValues", 183, "FV", K::Any, 0, true},
    {"Residuals", 184, "RE", K::Any, 0, true},
    {"Density", 185, "DE", K::Whole, 0, false},
    {"ContourAttributes", 186, "CA", K::Text, 0, false},
    {"TitleBar", 187, "TB", K::Text, 0, false},
    {"KeyFormat", 188, "KP", K::Text, 0, false},
    {"Radii", 189, "RA", K::Any, VT_VARIANT, false},
    {"Locale", 190, "LO", K::Whole, 0, false},
    {"ZoneAttributes", 191, "ZA", K::Text, 0, false},
    {"TowerAspect", 192, "TA", K::Single, 0, false},
    {"TowerPatterns", 193, "TO", K::Any, 0, false},
    {"WallPatterns", 194, "WA", K::Any, 0, false},
    {"EdgeAttributes", 195, "ED", K::Text, 0, false},
    {"EquationFormat", 196, "EP", K::Text, 0, false},
    {"EquationStyle", 198, "ES", K::Text, 0, false},
    {"Equation", 199, "EQ", K::Text, 0, true},
    {"CaptionFormat", 200, "CP", K::Text, 0, false},
    {"TablePosition", 202, "TX", K::Any, 0, false},
    {"NotApplicable", 203, "NA", K::Text, 0, false},
    {"XCaptionFont", 205, "CX", K::Text, 0, false},
    {"YCaptionFont", 206, "CY", K::Text, 0, false},
    {"ZCaptionFont", 207, "CZ", K::Text, 0, false},
    {"XLabelFont", 208, "LX", K::Text, 0, false},
    {"YLabelFont", 209, "LY", K::Text, 0, false},
    {"ZLabelFont", 210, "LZ", K::Text, 0, false},
    {"Background", 213, "BG", K::Text, 0, false},
    {"HeadingNudge", 214, "HN", K::Any, 0, false},
};
}  // namespace option_rows

// Brings the table out of option_rows without its short names K and VT_*. Being a reference to the
// array and not a pointer, it keeps the length in its type, so range-for and std::size still work.
inline constexpr auto& kOptions = option_rows::kOptions;
// Valid indexes run from 0 to kOptionCount - 1. The count is unsigned while FindOption returns an
// int, so test for -1 before converting: as std::size_t it becomes a huge index.
inline constexpr std::size_t kOptionCount = std::size(option_rows::kOptions);

// The option's index in kOptions by property name (without regard to case), or -1.
int FindOption(std::string_view name);

}  // namespace plotara::server
