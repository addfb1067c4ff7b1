#pragma once
// Side panes of the map windows (legends, lists, attribute panes) that take the width of their
// longest caption, so that no class text or type name is cut off, as far as the map beside them
// keeps room to be read.

#include <functional>

class QAbstractItemView;
class QSplitter;

// The width a map keeps beside its side panes at least; beyond it a legend or a list scrolls.
constexpr int MapRoom = 300;
// The largest share of its splitter's width a legend takes.
constexpr double LegendMaxShare = 0.35;
// The largest share of its splitter's width another side pane (a list, an attribute pane) takes.
constexpr double SidePaneMaxShare = 0.3;

// The width an item view needs to show the captions of its visible rows whole: its widest row,
// its frame, a row header where it has one, and room for a vertical scroll bar.
int ItemViewWidthHint(const QAbstractItemView &view);

// Widens pane `index` of the splitter to `width`, never beyond `maxShare` of the splitter's width
// and never narrowing it, taking the room from pane `from` as long as that keeps `keep` pixels.
// Nothing happens before the splitter has been laid out.
void WidenPane(QSplitter &splitter, int index, int width, double maxShare, int from, int keep);

// Calls fit when the event loop runs after the splitter changed size (its window was made larger
// or smaller), so that a pane held back in a small window takes its width in a larger one.
void FitOnResize(QSplitter &splitter, const std::function<void()> &fit);
