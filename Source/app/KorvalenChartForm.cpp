#include "KorvalenChartForm.h"

#include "GeneralFunctions.h"
#include "KorvalenSpeciesStatistics.h"
#include "NumberFormat.h"
#include "WindowPlacement.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QPointer>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

const QString TformKorvalenChart::FormName = QStringLiteral("formKorvalenChart");

namespace {

// The cover axis of cover classes 0..9, and the room above the largest cover beyond it.
constexpr double CoverAxisMax = 9.5;
constexpr double AxisRoom = 0.5;
// The horizontal axis of a chart without points.
constexpr double EmptyXMin = 0;
constexpr double EmptyXMax = 10;

QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

const TColor Blue = RGBColor(0, 0, 255);

// Whole-number ticks that stay readable on a wide axis. The chart view elides every label of an
// axis whose labels come closer than their own height, so a wide axis must not get a tick at
// every unit.
double TickInterval(double span, double smallest = 1.0)
{
    for (const double step : {1.0, 2.0, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 250.0, 500.0})
        if (step >= smallest && span / step <= 12)
            return step;
    return std::pow(10.0, std::ceil(std::log10(span / 10)));
}

// Minor grid lines between the major ones: at the halves of 1, 2 and 10 steps, at the fifths of
// 5 and 25 steps (so cover classes get a line at every class up to an interval of 5).
int MinorTicks(double interval)
{
    const double lead = interval / std::pow(10.0, std::floor(std::log10(interval)));
    return std::fabs(lead - 5.0) < 1e-9 || std::fabs(lead - 2.5) < 1e-9 ? 4 : 1;
}

} // namespace

std::vector<int> ChartSpecies(const TStringGrid &grid, uint16_t aRow, QString &title)
{
    using namespace SpeciesStatistics;
    std::vector<int> species;
    QStringList names;
    auto take = [&](int row) {
        int s = -1;
        if (!NumberFormat::ParseInt(grid.Cells(ColIdx, row), s) || s < 0)
            return;
        species.push_back(s);
        names << grid.Cells(ColScientificName, row);
    };
    if (grid.ColCount() > ColGraph) {
        for (int row = 1; row < grid.RowCount(); ++row) {
            const TCellAttr *attr = grid.Attr(ColGraph, row);
            if (attr && attr->CheckState > 0)
                take(row);
        }
        if (species.empty() && aRow >= 1 && aRow < grid.RowCount())
            take(aRow);
    }
    title = names.join(QLatin1Char('+'));
    return species;
}

void ChartXRange(double aMin, double aMax, double &lo, double &hi)
{
    if (aMin != 0)
        aMin -= AxisRoom;
    aMax += AxisRoom;
    lo = std::floor(aMin + 0.5);
    hi = std::floor(aMax + 0.5);
}

TChartContent ChartContent(const TStringGrid &grid, uint16_t aRow, const TChartData &data, int t)
{
    TChartContent content;
    const std::vector<int> species = ChartSpecies(grid, aRow, content.Title);
    double lo = 0;
    double hi = 0;
    double topCover = 0;
    if (data.Data && data.PlotIndicators && t >= 0) {
        const uint32_t plots = uint32_t(std::min<size_t>({size_t(data.Plots), data.PlotIndicators->size(),
                                                           size_t(data.Data->Plots())}));
        for (const int s : species) {
            if (size_t(s) >= data.Data->Species())
                continue;
            const TCoverMatrix::TRow &covers = data.Data->Row(size_t(s));
            for (size_t j = 0; j < covers.Plot.size(); ++j) {
                const uint32_t p = covers.Plot[j];
                const uint8_t c = covers.Cover[j];
                if (c == 0 || p >= plots)
                    continue;
                if (data.DeletedPlots && p < data.DeletedPlots->size() && (*data.DeletedPlots)[p])
                    continue;
                const std::vector<float> &values = (*data.PlotIndicators)[p].ValueAvg;
                if (size_t(t) >= values.size() || IsMissing(values[size_t(t)]))
                    continue;
                const double v = double(values[size_t(t)]);
                if (content.Points.empty()) {
                    lo = v;
                    hi = v;
                } else {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                topCover = std::max(topCover, double(c));
                content.Points.emplace_back(v, double(c));
            }
        }
    }
    if (content.Points.empty()) {
        content.XMin = EmptyXMin;
        content.XMax = EmptyXMax;
    } else {
        ChartXRange(lo, hi, content.XMin, content.XMax);
    }
    // Covers of tables that are not in classes can exceed 9: they stay in sight.
    content.YMax = std::max(CoverAxisMax, topCover + AxisRoom);
    return content;
}

// --- the window ------------------------------------------------------------------------------------

TformKorvalenChart::TformKorvalenChart(TProjectState &state, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), FState(&state)
{
    setObjectName(FormName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Grafiek"));
    resize(670, 501);

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(8, 14, 12, 8));
    QFont titleFont = chart->titleFont();
    titleFont.setBold(false);
    titleFont.setItalic(false);
    titleFont.setPointSize(std::max(titleFont.pointSize(), 10));
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(ToQColor(Blue));

    FAxisX = new QValueAxis(chart);
    FAxisX->setObjectName(QStringLiteral("AxisX"));
    FAxisX->setGridLineVisible(false);
    FAxisX->setMinorGridLineVisible(false);
    FAxisX->setLabelFormat(QStringLiteral("%.0f"));
    // A dynamic axis needs its interval before it lays out ticks: 0 would be ticks without end.
    FAxisX->setTickInterval(TickInterval(EmptyXMax - EmptyXMin));
    FAxisX->setTickAnchor(0);
    FAxisX->setTickType(QValueAxis::TicksDynamic);
    FAxisX->setRange(EmptyXMin, EmptyXMax);

    // Horizontal grid lines at every cover class, the major ones every second.
    FAxisY = new QValueAxis(chart);
    FAxisY->setObjectName(QStringLiteral("AxisY"));
    FAxisY->setTitleText(QStringLiteral("Bedekking"));
    FAxisY->setLabelFormat(QStringLiteral("%.0f"));
    FAxisY->setTickAnchor(0);
    FAxisY->setTickInterval(2);
    FAxisY->setTickType(QValueAxis::TicksDynamic);
    FAxisY->setMinorTickCount(1);
    FAxisY->setGridLineVisible(true);
    FAxisY->setMinorGridLineVisible(true);
    FAxisY->setMinorGridLinePen(QPen(QColor(235, 235, 235)));
    FAxisY->setRange(0, CoverAxisMax);

    chart->addAxis(FAxisX, Qt::AlignBottom);
    chart->addAxis(FAxisY, Qt::AlignLeft);

    Chart = new QChartView(chart, this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setBackgroundBrush(Qt::white);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart);

    TWindowPlacement::Attach(this);

    // ShowSpeciesChart of the statistics page reaches the chart through the state while it is
    // open; the guard covers a window freed without closing.
    QPointer<TformKorvalenChart> self(this);
    state.OnShowSpeciesChart = [self](uint16_t aRow) {
        if (self)
            self->ShowChart(aRow);
    };
}

TformKorvalenChart::~TformKorvalenChart()
{
    // Nothing of the state is touched here: the chart may be freed with its owner, after the
    // owner's project state is gone. Closing has already let go of it.
}

QScatterSeries *TformKorvalenChart::Series() const
{
    const QList<QAbstractSeries *> series = Chart->chart()->series();
    return series.isEmpty() ? nullptr : qobject_cast<QScatterSeries *>(series.first());
}

void TformKorvalenChart::ShowChart(uint16_t aRow)
{
    if (FClosing || !FState)
        return;
    const int t = FState->StatsSpeciesTab;
    FContent = ChartContent(FState->StatSpeciesTable, aRow, FData, t);

    QChart *chart = Chart->chart();
    Chart->setUpdatesEnabled(false);
    chart->removeAllSeries();
    chart->setTitle(FContent.Title);
    const auto &captions = FState->Controls.StatsSpecies.Captions;
    FAxisX->setTitleText(t >= 0 && size_t(t) < captions.size() ? captions[size_t(t)].trimmed() : QString());

    // One series for all species, in one colour.
    const QColor blue = ToQColor(Blue);
    const QColor lightBlue = ToQColor(LightenColor(Blue, 50));
    auto *series = new QScatterSeries;
    series->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    series->setMarkerSize(8);
    QLinearGradient fill(0, 0, 1, 1);
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    fill.setColorAt(0, blue);
    QColor end = lightBlue;
    end.setAlpha(150);
    fill.setColorAt(1, end);
    series->setBrush(fill);
    series->setPen(QPen(ToQColor(clGreen), 1));
    series->setPointLabelsVisible(false);
    QVector<QPointF> points;
    points.reserve(int(FContent.Points.size()));
    for (const QPointF &p : FContent.Points)
        points.append(p);
    series->replace(points);
    chart->addSeries(series);
    series->attachAxis(FAxisX);
    series->attachAxis(FAxisY);

    FAxisX->setRange(FContent.XMin, FContent.XMax);
    // Ticks on round numbers, wherever the axis starts.
    FAxisX->setTickAnchor(0);
    FAxisX->setTickInterval(TickInterval(FContent.XMax - FContent.XMin));
    // Every second cover class, minor lines between; a wider axis for covers beyond the classes.
    const double yInterval = TickInterval(FContent.YMax - FContent.YMin, 2.0);
    FAxisY->setTickInterval(yInterval);
    FAxisY->setMinorTickCount(MinorTicks(yInterval));
    FAxisY->setRange(FContent.YMin, FContent.YMax);
    Chart->setUpdatesEnabled(true);
}

void TformKorvalenChart::Release()
{
    // From here on the window reaches nothing of the project: no hook leads to it, it holds no
    // reference into the state and no point of the project.
    if (FState) {
        if (FState->OnShowSpeciesChart)
            FState->OnShowSpeciesChart = nullptr;
        FState = nullptr;
    }
    FData = TChartData();
    FContent = TChartContent();
    if (Chart && Chart->chart())
        Chart->chart()->removeAllSeries();
}

void TformKorvalenChart::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    FClosing = true;
    Release();
    // Freed only when control returns to the event loop: until then no lookup by name may hand
    // out the window that is going away. The placement is kept now, while the name still says
    // whose it is.
    TWindowPlacement::Save(this);
    setObjectName(QString());
}

TformKorvalenChart *TformKorvalenChart::Find(QWidget *owner)
{
    if (!owner)
        return nullptr;
    const auto forms = owner->findChildren<TformKorvalenChart *>(FormName, Qt::FindDirectChildrenOnly);
    for (TformKorvalenChart *form : forms)
        if (!form->FClosing)
            return form;
    return nullptr;
}
