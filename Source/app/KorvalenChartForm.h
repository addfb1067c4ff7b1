#pragma once
// The chart window "formKorvalenChart": for the species ticked in the "Grafiek" column of the
// species statistics (or the selected species when none is ticked), the species' cover in each
// plot against the plot's value for the site factor of the page's active tab, all species in one
// series. At most one per main window, modeless, above the main window; it frees itself when
// closed. The main window closes it on every page change, every change of the species tab and
// before a project's data is cleared: the chart never shows or reaches data of a closed project.
//
// What is drawn is worked out by ChartContent without any widget; the window only shows it.

#include "KorvalenCoverMatrix.h"
#include "KorvalenProjectState.h"

#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace QtCharts {
class QChart;
class QChartView;
class QScatterSeries;
class QValueAxis;
} // namespace QtCharts

// One redraw of the chart.
struct TChartContent
{
    QString Title;               // the scientific names, joined by "+"
    std::vector<QPointF> Points; // x: plot value, y: cover
    // The horizontal axis: whole numbers that hold every point with some room.
    double XMin = 0;
    double XMax = 0;
    // The cover axis: 0 to 9.5 for cover classes, higher when a cover needs it.
    double YMin = 0;
    double YMax = 9.5;
};

// What the chart reads of the project: handed over when the window is made.
struct TChartData
{
    const TCoverMatrix *Data = nullptr;                     // the cover matrix
    uint32_t Plots = 0;                                     // number of plots
    const std::vector<TIndicators> *PlotIndicators = nullptr; // the plot values
    const std::vector<bool> *DeletedPlots = nullptr;        // deleted plots draw no point
};

// The species to draw: the species indexes (column 1) of the rows of StatSpeciesTable whose
// "Grafiek" box is ticked, or of row aRow when none is; their scientific names (column 2) joined
// by "+" go to title.
std::vector<int> ChartSpecies(const TStringGrid &grid, uint16_t aRow, QString &title);

// The horizontal axis for points from aMin to aMax: half a unit of room on either side (none
// below a minimum of exactly 0), rounded half up to whole numbers. Rounding towards +infinity
// rather than towards zero keeps a negative minimum inside the axis (-3.2 gives -4, where
// truncation would give -3 and cut the point off).
void ChartXRange(double aMin, double aMax, double &lo, double &hi);

// Points and axes of a redraw for site factor t. Species indexes outside the cover matrix and
// plots without a value or deleted give no point. With no point the axes span 0 to 10.
TChartContent ChartContent(const TStringGrid &grid, uint16_t aRow, const TChartData &data, int t);

class TformKorvalenChart : public QWidget
{
    Q_OBJECT
public:
    static const QString FormName; // "formKorvalenChart"

    // owner: the main window, above which the chart stays and among whose children it is found.
    // The chart reads the species statistics grid and its active tab from state, and registers
    // itself as the state's chart (OnShowSpeciesChart) until it is closed.
    TformKorvalenChart(TProjectState &state, QWidget *owner);
    ~TformKorvalenChart() override;

    // Data, Plots, PlotIndicators (and the deleted plots): set by the creator.
    void SetData(const TChartData &data) { FData = data; }
    const TChartData &Data() const { return FData; }

    // Redraws the chart for the ticked species, or the species of row aRow of StatSpeciesTable.
    void ShowChart(uint16_t aRow);
    // What the last redraw drew.
    const TChartContent &Content() const { return FContent; }

    QtCharts::QChartView *Chart = nullptr;
    QtCharts::QScatterSeries *Series() const;
    QtCharts::QValueAxis *AxisX() const { return FAxisX; }
    QtCharts::QValueAxis *AxisY() const { return FAxisY; }

    // The owner's chart window, or null when it has none (or it was closed, which frees it).
    static TformKorvalenChart *Find(QWidget *owner);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Release();

    TProjectState *FState;
    TChartData FData;
    TChartContent FContent;
    QtCharts::QValueAxis *FAxisX = nullptr;
    QtCharts::QValueAxis *FAxisY = nullptr;
    bool FClosing = false;
};
