// What a chart gathers between its first command and its close: the pages, each with its
// frame and the plots, notes and texts placed on it, and what applies to the whole chart
// (fonts, hints, tips, bookmarks, scripts, metafiles).
#pragma once

#include <string>
#include <vector>

#include "com/variant.h"

namespace plotara::workspace {

enum class PlotKind {
  Bar, Line, Step, Scatter, Response, Range, Multiple, Pie, Frequency, Box, MinMax, Tower, Gantt, Polar, Dial,
  Venn, Table, Unsupported
};

struct Plot {
  PlotKind kind = PlotKind::Bar;
  std::string command;                     // the workspace function that asked for it
  std::vector<std::vector<double>> series;  // series[s][i]
  std::vector<double> x;                    // the x values of a scatter plot
  std::vector<std::string> names;           // the series' names (chSeries)
  com::Variant raw;                         // the data as given (tables, dials, Venn areas)
  int cell = 0;                             // its trellis cell
};

struct Note {
  std::string text;
  double x = 0, y = 0, rotation = 0;  // points from the frame's bottom-left corner
};

struct Marked {
  int row = 0, col = 0;
  std::string text;
};

struct Bookmark {
  std::string name, link;
  int level = 0;
  bool open = true;
};

struct Placed {
  std::string file;
  double x = 0, y = 0, width = 0, height = 0;  // points
  double resolution = 96;                     // a bitmap's pixels to the inch
};

struct ChartPage {
  double width = 432, height = 288;  // points (a 6 x 4 inch frame unless chNew says)
  std::vector<Plot> plots;
  std::vector<Note> notes;
  bool keyWanted = false;
  double keyX = -32768, keyY = -32768;
  std::vector<Placed> metafiles, bitmaps;
  std::vector<com::Variant> includes;          // drawing-list rows of the client's own
  std::vector<std::vector<double>> drawings;   // chDraw's lines, points x, y
  int trellisRows = 0, trellisCols = 0, currentCell = 0;  // chTrellis, chNewCell
};

struct ChartState {
  std::vector<ChartPage> pages{1};
  std::vector<std::string> pendingSeries;
  std::vector<Marked> hints, tips, links;
  std::vector<Bookmark> bookmarks;
  std::vector<std::string> scripts;
  struct Binding {
    std::string property;
    com::Variant value;
    int row = 0, col = 0;
    std::string target;
  };
  std::vector<Binding> bindings;
  std::string name;
  bool colour = true;  // psSetColour 0 draws in greys
};

}  // namespace plotara::workspace
