#pragma once
// Side panes of the map windows (legends, lists, attribute panes) that take the width of their
// longest caption, so that no class text or type name is cut off, as far as the map beside them
// keeps room to be read; and the maps beside them, which keep what they show while a pane moves.

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QSplitter;
class QgsMapCanvas;
class QgsPointXY;

// The width a map keeps beside its side panes at least; beyond it a legend or a list scrolls.
constexpr int MapRoom = 300;
// The narrowest a side pane is made when it fits its content: an empty legend or list keeps room
// for what comes into it, and a click on it lands on what it shows.
constexpr int SidePaneMinimum = 160;
// The largest share of its splitter's width a legend takes.
constexpr double LegendMaxShare = 0.35;
// The largest share of its splitter's width another side pane (a list, an attribute pane) takes.
constexpr double SidePaneMaxShare = 0.3;

// The width an item view needs to show the captions of its visible rows whole: its widest row,
// its frame, a row header where it has one, and room for a vertical scroll bar.
int ItemViewWidthHint(const QAbstractItemView &view);

// Makes pane `index` of the splitter `width` wide (never below SidePaneMinimum, never beyond
// `maxShare` of the splitter's width): wider by taking room from pane `from` as long as that keeps
// `keep` pixels, narrower by giving the room back to it (a list that empties leaves its room to
// the map). Nothing happens before the splitter has been laid out.
void FitPane(QSplitter &splitter, int index, int width, double maxShare, int from, int keep);
// The same, never narrowing the pane: for a pane whose content comes and goes with each click,
// which would otherwise change its width at every click.
void WidenPane(QSplitter &splitter, int index, int width, double maxShare, int from, int keep);

// Runs change (which may make the canvases wider or narrower) with the view of each canvas kept:
// its centre and its map units per pixel, so that a map given more room shows more around the
// same place at the same scale, where the canvas would otherwise zoom to fit its old extent.
void HoldMapViews(std::initializer_list<QgsMapCanvas *> canvases, const std::function<void()> &change);
// Shows the map around centre at perPixel map units per pixel, filling the canvas as it is now.
void SetMapView(QgsMapCanvas &canvas, const QgsPointXY &centre, double perPixel);

// Calls fit when the event loop runs after the splitter changed size (its window was made larger
// or smaller), so that a pane held back in a small window takes its width in a larger one.
void FitOnResize(QSplitter &splitter, const std::function<void()> &fit);
