/*
 * Turns named chart commands into a chart description, then lays it out and returns it in the form
 * asked for. Apply carries out one command, adding plots, notes or settings to state_ and
 * options_; Exec runs a line of them and can pass the finished chart to an output function.
 * LayoutChart makes a drawing list from the chart, and the SVG, VML, EPS and PDF forms are made
 * from that list. SysCommand, Call, Call0, Call1 and Exec each take mutex_, and the members they
 * call expect it held. Fail keeps its message in lastError_ for a later chGetLastError.
 */
#include "workspace/ChartWorkspace.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "com/error.h"
#include "com/safearray.h"
#include "gdi/canvas.h"
#include "gdi/picture.h"
#include "script/ScriptControl.h"
#include "workspace/ChartLayout.h"
#include "workspace/ChartOutputs.h"

namespace plotara::workspace {
namespace {

using com::Variant;

// The index runs over the flat storage, whatever the number of dimensions. A value that is no
// array, or one too short, raises error 9, which is how a command with missing items is refused.
const Variant& Item(const Variant& v, std::size_t i) {
  const Variant& d = v.Deref();
  if (!d.IsArray() || i >= d.RawArray()->size()) com::Raise(9);
  return d.RawArray()->items()[i];
}

// A null or empty element counts as 0 so that the later elements keep their positions, but a null
// or empty argument as a whole gives no numbers at all. Callers use that to tell a missing
// argument from a zero.
std::vector<double> Reals(const Variant& v) {
  std::vector<double> out;
  const Variant& d = v.Deref();
  if (d.IsArray()) for (const Variant& x : d.RawArray()->items()) out.push_back(x.IsNull() || x.IsEmpty() ? 0 : x.ToDouble());
  else if (!d.IsNull() && !d.IsEmpty()) out.push_back(d.ToDouble());
  return out;
}

// Data as series: a number or a vector is one series; a matrix has a point a row and a
// series a column.
std::vector<std::vector<double>> Series(const Variant& data) {
  // Only two dimensions are read as a matrix; its cells follow the same rule as in Reals, with
  // null or empty as 0.
  const Variant& d = data.Deref();
  if (d.IsArray() && d.RawArray()->dims() == 2) {
    const com::SafeArray& a = *d.RawArray();
    std::uint32_t rows = a.bound(0).count, cols = a.bound(1).count;
    std::vector<std::vector<double>> out(cols, std::vector<double>(rows));
    for (std::uint32_t c = 0; c < cols; ++c)
      for (std::uint32_t r = 0; r < rows; ++r) {
        // Storage runs down the columns: with 3 rows, row 1 of column 1 is item 1 + 1 * 3 = 4.
        const Variant& x = a.items()[r + c * rows];
        out[c][r] = x.IsNull() || x.IsEmpty() ? 0 : x.ToDouble();
      }
    return out;
  }
  // The first element alone decides. A plain number further along in such a vector then becomes a
  // series of one point.
  if (d.IsArray() && d.RawArray()->dims() == 1 && !d.RawArray()->items().empty() &&
      d.RawArray()->items()[0].IsArray()) {
    // A vector of vectors: one series each.
    std::vector<std::vector<double>> out;
    for (const Variant& s : d.RawArray()->items()) out.push_back(Reals(s));
    return out;
  }
  // Missing data still gives one series, with no points in it, so the result of this branch has
  // size 1 and not 0.
  return {Reals(d)};
}

// Each name in kPlotCommands has a kind here. A name added only to that list would be accepted as
// a plot and stored as Unsupported.
PlotKind KindOf(const std::string& command) {
  if (command == "chBar" || command == "chXbar") return PlotKind::Bar;
  if (command == "chTower") return PlotKind::Tower;
  if (command == "chBoxplot") return PlotKind::Box;
  if (command == "chVline") return PlotKind::MinMax;
  if (command == "chGantt") return PlotKind::Gantt;
  if (command == "chPolar") return PlotKind::Polar;
  if (command == "chDial") return PlotKind::Dial;
  if (command == "chVenn") return PlotKind::Venn;
  if (command == "chTable") return PlotKind::Table;
  if (command == "chResp") return PlotKind::Response;
  if (command == "chRangeAxes") return PlotKind::Range;
  if (command == "chMultiple") return PlotKind::Multiple;
  if (command == "chPlot" || command == "chTrace") return PlotKind::Line;
  if (command == "chStep") return PlotKind::Step;
  if (command == "chScatter" || command == "chCloud") return PlotKind::Scatter;
  if (command == "chPie") return PlotKind::Pie;
  if (command == "chFreq") return PlotKind::Frequency;
  return PlotKind::Unsupported;
}

// The functions that draw a kind of chart from their data.
constexpr const char* kPlotCommands[] = {
    "chBar", "chBoxplot", "chCloud", "chFreq", "chGantt", "chMultiple", "chPie", "chPlot",
    "chPolar", "chRangeAxes", "chResp", "chScatter", "chStep", "chTower", "chTrace", "chVline",
    "chXbar", "chDial", "chTable", "chVenn"};

// Functions accepted with their argument and kept for nothing more yet.
constexpr const char* kAccepted[] = {"chDefineDash", "chDefineMarker", "chDefineFont",
                                     "chDefineTile", "chDefineEffect", "chSetNewline", "chSetSeparators",
                                     "chNul", "chYsec", "chInit"};

// Splits on white space alone, with no quoting, so a text with spaces cannot be an argument in an
// expression; Call1 takes such values.
std::vector<std::string> Tokens(const std::string& expression) {
  std::istringstream in(expression);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// The whole token must be used up by strtod: "-2.5" and "1e3" are numbers, "12pt" is not.
bool IsNumber(const std::string& t) {
  if (t.empty()) return false;
  char* end = nullptr;
  std::strtod(t.c_str(), &end);
  return end && *end == '\0';
}

// The script host compiles the code, without running it, inside a function expression that
// keeps its lines where they were; a script that does not compile fails with its line and
// the host's description.
void CheckScript(const std::string& code) {
  // A new control for each check keeps the definitions of one script from affecting the next.
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage("JavaScript");
  try {
    // The opening stands on the script's own first line, so reported line numbers need no
    // correction. The newline before the closing part ends a trailing // comment, which would
    // otherwise swallow the brackets.
    control->AddCode("(function(){" + code + "\n});");
  } catch (const com::ComError& e) {
    // The host may give no error object or an empty description; the line is then 0 or the text
    // comes from the exception.
    auto error = control->Error();
    std::int32_t line = error ? error->Line() : 0;
    std::string what = error && !error->Description().empty() ? error->Description() : e.description();
    throw std::runtime_error("the script does not compile: line " + std::to_string(line) + ": " + what);
  }
}

}  // namespace

ChartWorkspace::ChartWorkspace() = default;

// Never returns. The Variant return type only lets callers write "return Fail(...)" where a result
// is due. The caller must hold mutex_, as lastError_ is written here.
Variant ChartWorkspace::Fail(const std::string& message) {
  lastError_ = message;
  throw com::ComError(com::E_FAIL, "APLW.WSEngine", message);
}

void ChartWorkspace::SysCommand(const std::string& command) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastError_.clear();
  // Matches on the first five letters, so words after "clear" are ignored. Options, chart and
  // loaded_ are reset, while the values set by chSetValue, the ShowPaper setting and the SVG
  // header stay.
  if (command.rfind("clear", 0) == 0) {
    options_.Clear();
    state_ = {};
    loaded_ = false;
  } else if (command.rfind("load ", 0) == 0) {
    std::string path = command.substr(5);
    // "demo" becomes "demo.w3" and "demo.w3" stays as it is. The size test comes first because
    // path.size() - 3 would wrap round for a shorter path.
    if (path.size() < 3 || path.compare(path.size() - 3, 3, ".w3") != 0) path += ".w3";
    try {
      // When loading throws, loaded_ keeps its former value, since it is set only after this
      // block.
      options_.Load(path);
    } catch (const std::exception& e) {
      Fail(e.what());
    }
    loaded_ = true;
  } else if (command == "Reset") {
    options_.Reset();
    state_ = {};
  } else {
    Fail("Unknown system command " + command);
  }
}

// Copies the data in two forms, raw as given and series as numbers, and ties the plot to the page
// and cell current at this moment.
void ChartWorkspace::AddPlot(const std::string& command, const Variant& data) {
  Plot p;
  p.command = command;
  p.kind = KindOf(command);
  p.raw = data;
  // A table holds texts as well as numbers: it is laid out from its data as given.
  if (p.kind != PlotKind::Table) p.series = Series(data);
  // The first series becomes the shared x values: a matrix of 3 columns gives x from column 0 and
  // two series from columns 1 and 2. A lone series stays as data and x is left empty.
  if ((p.kind == PlotKind::Scatter || p.kind == PlotKind::Response) && p.series.size() >= 2) {
    p.x = p.series.front();
    p.series.erase(p.series.begin());
  }
  p.cell = Page().currentCell;
  // Names given by chSeries belong to the next plot only. The clear makes sure none is left for
  // the plot after it, whatever the move leaves behind.
  p.names = std::move(state_.pendingSeries);
  state_.pendingSeries.clear();
  Page().plots.push_back(std::move(p));
}

// Handles the two functions that work on options directly: chQuery reads the option named on the
// right, chFix stores the right value under the name on the left.
Variant ChartWorkspace::Call(const std::string& name, const Variant& right, const Variant& left) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastError_.clear();
  try {
    if (name == "chQuery") return options_.Query(right.ToString());
    if (name == "chFix") {
      options_.Fix(left.ToString(), right);
      return {};
    }
  } catch (const com::ComError&) {
    throw;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return Fail("Unknown function " + name);
}

Variant ChartWorkspace::Call0(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Must come before the clear below, or asking for the last error would erase it.
  if (name == "chGetLastError") return Variant(lastError_);
  lastError_.clear();
  return Apply(name, nullptr);
}

Variant ChartWorkspace::Call1(const std::string& name, const Variant& argument) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastError_.clear();
  return Apply(name, &argument);
}

// The chart on its way through an expression: chClose hands it on, GetFirstPage keeps its
// first page, rotate turns it (our pages are drawn upright already), and the output
// functions make their form from it.
struct ChartWorkspace::Value {
  // Tells which member counts: chart when true, plain when false.
  bool isChart = false;
  ChartState chart;
  Variant plain;
};

// Runs the tokens from right to left, each function taking the result of the one to its right. In
// "rotate dwPS GetFirstPage chClose" the chart is closed first, cut to one page, laid out as a
// drawing list, and passed on unchanged by rotate.
Variant ChartWorkspace::Exec(const std::string& expression) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastError_.clear();
  auto tokens = Tokens(expression);
  if (tokens.empty()) return Fail("Empty expression");
  Value v;
  bool has = false;
  // Only the last token can be a number; it is the argument of the function next to it. "ShowPaper
  // 0" leaves one token and calls Apply with 0.
  if (IsNumber(tokens.back())) {
    v.plain = Variant(std::strtod(tokens.back().c_str(), nullptr));
    has = true;
    tokens.pop_back();
  }
  try {
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
      const std::string& f = *it;
      if (f == "chClose") {
        v.isChart = true;
        // Takes the chart out of state_, so from here its size, name and other settings must be
        // read from v.chart. The options are not part of it and stay in force for the next chart.
        v.chart = std::move(state_);
        // The next chart starts empty in the same frame, with the name, colour choice and
        // series names given so far.
        ChartState next;
        // The size comes from the last page, so a chart of several pages hands on the frame used
        // most recently.
        next.pages[0].width = v.chart.pages.back().width;
        next.pages[0].height = v.chart.pages.back().height;
        next.name = v.chart.name;
        next.colour = v.chart.colour;
        next.pendingSeries = v.chart.pendingSeries;
        state_ = std::move(next);
      } else if (f == "GetFirstPage") {
        if (!v.isChart) return Fail("GetFirstPage needs a chart");
        // Cutting with resize relies on the chart having at least one page, as ChartState starts
        // with one.
        v.chart.pages.resize(1);
      } else if (f == "rotate") {
        // Pages are laid out in their own orientation: nothing to turn.
      } else if (f == "dwPS" || f == "svgPS" || f == "MakePDF" || f == "psWriteEPS" || f == "vmPS") {
        if (!v.isChart) return Fail(f + " needs a chart");
        bool vector = f == "svgPS" || f == "MakePDF" || f == "psWriteEPS";
        // Paper is 0 for PDF and EPS whatever ShowPaper says. The last argument is true for dwPS
        // and vmPS and false for the three vector forms.
        Variant dwi = LayoutChart(v.chart, options_, f == "MakePDF" || f == "psWriteEPS" ? 0 : showPaper_, !vector).ToVariant();
        // The chart is used up by the first output function, so a second one further left fails
        // with "needs a chart".
        v.isChart = false;
        if (f == "dwPS") v.plain = std::move(dwi);
        else if (f == "svgPS") v.plain = Variant(ToSvg(dwi, v.chart, svgHeader_));
        else if (f == "vmPS") v.plain = Variant(ToVml(dwi, v.chart));
        else if (f == "psWriteEPS") v.plain = Variant(ToEps(dwi, v.chart));
        else {
          auto pdf = ToPdf(dwi, v.chart);
          v.plain = Variant(com::SafeArray::FromBytes(pdf));
        }
      } else if (f == "vm_header") {
        v.plain = Variant(VmlHeader());
      } else {
        // The argument points at v.plain, which is also the target. That works because Apply
        // returns its result by value before the assignment replaces the argument. With nothing to
        // the right, Apply gets a null pointer.
        v.plain = Apply(f, has ? &v.plain : nullptr);
        v.isChart = false;
      }
      has = true;
    }
  } catch (const com::ComError& e) {
    // Errors raised during layout have not passed through Fail, so their text is recorded here
    // before they go on to the client.
    lastError_ = e.description();
    throw;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  // An expression that ends with a chart, such as "chClose" alone, returns an empty value and the
  // chart is dropped.
  return v.isChart ? Variant() : std::move(v.plain);
}

// Carries out one command for Exec, Call0 and Call1, which hold the lock already. It must not call
// them back, as mutex_ cannot be taken twice by one thread. A null argument is read as an empty
// Variant.
Variant ChartWorkspace::Apply(const std::string& name, const Variant* argument) {
  static const Variant none;
  const Variant& arg = argument ? *argument : none;
  try {
    // Also discards the chart in progress, unlike chReset below, which touches the options alone.
    if (name == "Init" || name == "chInit") {
      options_.Reset();
      state_ = {};
      return {};
    }
    if (name == "chReset") { options_.Reset(); return {}; }
    if (name == "chVersion") return Variant(std::string(kVersion));
    for (const char* c : kPlotCommands)
      if (name == c) { AddPlot(name, arg); return {}; }
    if (name == "chNew") {
      auto v = Reals(arg);
      // Only the size of the frame is kept: 10, 20, 110, 70 gives a page 100 wide and 50 high.
      if (v.size() != 4 || v[2] <= v[0] || v[3] <= v[1]) return Fail("chNew needs x1, y1, x2, y2 with x2 > x1 and y2 > y1");
      Page().width = v[2] - v[0];
      Page().height = v[3] - v[1];
      return {};
    }
    if (name == "chTrellis") {
      auto v = Reals(arg);
      // A missing column count reads as 0 and means as many columns as rows: 2 gives 2 x 2, while
      // 2 3 gives 2 x 3. Fractions are cut off, and a missing argument gives 0 rows and fails.
      int rows = v.empty() ? 0 : int(v[0]), cols = v.size() > 1 ? int(v[1]) : 0;
      if (rows < 1 || rows > 20 || cols < 0 || cols > 20) return Fail("chTrellis needs 1 to 20 rows and 0 to 20 columns");
      Page().trellisRows = rows;
      Page().trellisCols = cols > 0 ? cols : rows;
      Page().currentCell = 0;
      return {};
    }
    if (name == "chNewCell") {
      ChartPage& page = Page();
      // Stops at the last cell: in a 2 x 3 trellis the index goes from 0 to 5 and further calls
      // change nothing.
      if (page.trellisRows > 0 && page.currentCell + 1 < page.trellisRows * page.trellisCols) ++page.currentCell;
      return {};
    }
    if (name == "chNewPage") {
      // The new page takes over the size alone; trellis, notes and plots start afresh.
      ChartPage next;
      next.width = Page().width;
      next.height = Page().height;
      state_.pages.push_back(next);
      return {};
    }
    // Reached through Call0 or Call1 only, where it leaves the chart in place. Exec handles
    // chClose itself, because only there can the chart be handed to an output function.
    if (name == "chClose") return {};
    if (name == "chNote" || name == "chText") {
      Note n;
      // Items are text, x, y and, for chNote, the rotation. Item raises when one is missing, so
      // the note is added only when complete.
      n.text = Item(arg, 0).ToDisplayString();
      n.x = Item(arg, 1).ToDouble();
      n.y = Item(arg, 2).ToDouble();
      if (name == "chNote") n.rotation = Item(arg, 3).ToDouble();
      Page().notes.push_back(n);
      return {};
    }
    if (name == "chWriteKey") {
      auto v = Reals(arg);
      Page().keyWanted = true;
      // With fewer than two numbers the key is still wanted but its position stays as it was.
      if (v.size() >= 2) { Page().keyX = v[0]; Page().keyY = v[1]; }
      return {};
    }
    if (name == "chSeries") { state_.pendingSeries.push_back(arg.ToDisplayString()); return {}; }
    if (name == "chName") { state_.name = arg.ToDisplayString(); return {}; }
    if (name == "chHref" || name == "chTip") {
      // Both commands take the same three items; chTip adds them to tips and chHref to hints.
      Marked m{Item(arg, 0).ToInt32(), Item(arg, 1).ToInt32(), Item(arg, 2).ToDisplayString()};
      (name == "chTip" ? state_.tips : state_.hints).push_back(m);
      return {};
    }
    if (name == "chBookmark") {
      // The items are not stored in their given order: item 3 goes second, followed by items 1 and
      // 2, the last as a flag that is true when not 0.
      state_.bookmarks.push_back({Item(arg, 0).ToDisplayString(), Item(arg, 3).ToDisplayString(),
                                  Item(arg, 1).ToInt32(), Item(arg, 2).ToInt32() != 0});
      return {};
    }
    if (name == "chJScript") {
      std::string code = arg.ToDisplayString();
      // Checked before it is stored, so a script that does not compile never joins the chart.
      CheckScript(code);
      state_.scripts.push_back(code);
      return {};
    }
    if (name == "chJSet") {
      // Item 1 is kept as the Variant it came in, while the others are converted at once.
      state_.bindings.push_back({Item(arg, 0).ToDisplayString(), Item(arg, 1), Item(arg, 2).ToInt32(),
                                 Item(arg, 3).ToInt32(), Item(arg, 4).ToDisplayString()});
      return {};
    }
    if (name == "chMetafile") {
      // Only the path and the box are noted. The file is not opened here, so a bad one shows up
      // when the chart is laid out.
      Page().metafiles.push_back({Item(arg, 0).ToDisplayString(), Item(arg, 1).ToDouble(), Item(arg, 2).ToDouble(),
                                  Item(arg, 3).ToDouble(), Item(arg, 4).ToDouble()});
      return {};
    }
    if (name == "chBitmap") {
      // The two zeros stand where chMetafile gives a width and a height; a bitmap's size follows
      // from its resolution instead.
      Placed b{Item(arg, 0).ToDisplayString(), Item(arg, 1).ToDouble(), Item(arg, 2).ToDouble(), 0, 0,
               Item(arg, 3).ToDouble()};
      if (b.resolution <= 0) return Fail("chBitmap needs a resolution above 0");
      Page().bitmaps.push_back(b);
      return {};
    }
    if (name == "chInclude") {
      const Variant& d = arg.Deref();
      if (!d.IsArray() || d.RawArray()->dims() != 2 || d.RawArray()->bound(1).count < 3)
        return Fail("chInclude needs drawing-list rows: opcode, attributes, data");
      Page().includes.push_back(d);
      return {};
    }
    if (name == "chDraw") {
      auto v = Reals(arg);
      // Numbers are x, y pairs in one flat list, so two points take four.
      if (v.size() < 4) return Fail("chDraw needs two points or more");
      Page().drawings.push_back(std::move(v));
      return {};
    }
    if (name == "chSetValue") { values_[Item(arg, 0).ToDisplayString()] = Item(arg, 1); return {}; }
    if (name == "chGetValue") {
      auto it = values_.find(arg.ToDisplayString());
      // A name that was never set gives an empty value and no error.
      return it == values_.end() ? Variant() : it->second;
    }
    if (name == "chMapCoords") return arg;
    if (name == "chNextNote") return Variant(std::int32_t{0});
    if (name == "chTextWidth") {
      // The width in points of the text in the note font at 9 points.
      gdi::Picture scratch(1, 1);
      gdi::Canvas c(scratch);
      gdi::Font f;
      f.height = 9;
      return Variant(c.TextWidth(arg.ToDisplayString(), f));
    }
    // A boolean is turned into 1 or 0 here, so the result does not depend on how a true value
    // converts to an integer.
    if (name == "ShowPaper") { showPaper_ = arg.IsBool() ? (arg.ToBool() ? 1 : 0) : arg.ToInt32(); return {}; }
    if (name == "SetHeader") { svgHeader_ = arg.ToDisplayString(); return {}; }
    if (name == "pdfSetPageMode") { pdfPageMode_ = arg.ToInt32(); return {}; }
    if (name == "psSetColour") { state_.colour = arg.ToInt32() != 0; return {}; }
    for (const char* c : kAccepted)
      if (name == c) return {};
  } catch (const com::ComError& e) {
    // Puts the command's name before the message and keeps the original error code. Failures
    // raised by Fail inside the block pass through here as well.
    lastError_ = name + ": " + e.description();
    throw com::ComError(e.hr(), "APLW.WSEngine", lastError_);
  } catch (const std::exception& e) {
    return Fail(name + ": " + e.what());
  }
  // Stands outside the try block, so the message for an unknown name does not get the prefix added
  // above.
  return Fail("VALUE ERROR: " + name);
}

}  // namespace plotara::workspace
