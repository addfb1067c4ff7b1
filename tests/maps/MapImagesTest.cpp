// The map and legend images: the legend image's size and patches, the map with the legend in
// each corner and the summary lines below it, a legend larger than the map, the resolution
// stamp, the summary texts, the copies to the clipboard and the legend-position dialog.
// Sizes, positions and patch colours are compared, never the pixels of letters.

#include "GraphicFunctions.h"
#include "KorvalenSelectionLegendPosition.h"
#include "LegendRenderer.h"
#include "MapSummary.h"
#include "MyGisFunctions.h"
#include "ValueMapProject.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <qgsmapcanvas.h>

#include <gtest/gtest.h>

using namespace MapsFixture;

namespace {

TLegend Classes(const QStringList &texts)
{
    TLegend legend;
    int i = 0;
    for (const QString &text : texts) {
        TLegendSection section;
        section.Text = text;
        section.Fill = QColor::fromHsv((i++ * 47) % 360, 255, 200).toRgb();
        legend.Sections << section;
    }
    return legend;
}

QImage Filled(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool RowsHaveInk(const QImage &image, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128)
                return true;
    return false;
}

int Ink(const QImage &image, int top, int bottom)
{
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, y).lightness() < 128;
    return dark;
}

} // namespace

TEST(MapImages, LegendImageGeometry)
{
    // The width follows the longest text, with its three odd factors.
    struct TWidth
    {
        int Length;
        int Width;
    };
    for (const TWidth &c : {TWidth{26, 208}, TWidth{27, 175}, TWidth{28, 252}, TWidth{32, 208}, TWidth{10, 90}})
        EXPECT_EQ(LegendBitmapWidth(QStringLiteral("pH"), Classes({QString(c.Length, QLatin1Char('x'))})), c.Width)
            << c.Length;
    EXPECT_EQ(LegendBitmapWidth(QString(12, QLatin1Char('t')), Classes({"a"})), 108) << "the title counts";

    // Six classes, "type zonder EIV" and the default: 16 x 8 + 17 pixels high.
    const TLegend legend = Classes({"< 4.0", "4.0 - 4.5", "4.5 - 5.0", "5.0 - 5.5", "5.5 - 6.0", ">= 6.0", "type zonder EIV"});
    const QImage image = LegendBitmap(QStringLiteral("pH - H\u2082""0"), legend);
    EXPECT_EQ(image.height(), 145);
    EXPECT_EQ(image.width(), 15 * 9);
    EXPECT_EQ(image.depth(), 32);
    EXPECT_EQ(image.dotsPerMeterX(), 11811);
    EXPECT_EQ(image.dotsPerMeterY(), 11811);
    for (int s = 1; s <= legend.Sections.size(); ++s) {
        const QColor fill = legend.Sections.at(s - 1).Fill;
        const int y = 16 * s;
        // The patch covers x 10..42 and y + 10 .. y + 25.
        EXPECT_EQ(image.pixel(10, y + 10), fill.rgb()) << s;
        EXPECT_EQ(image.pixel(42, y + 25), fill.rgb()) << s;
        EXPECT_EQ(image.pixel(9, y + 18), QColor(Qt::white).rgb()) << s;
        EXPECT_EQ(image.pixel(43, y + 18), QColor(Qt::white).rgb()) << s;
        EXPECT_TRUE(RowsHaveInk(image.copy(46, y + 11, image.width() - 46, 12), 0, 12)) << "text of class " << s;
    }
    EXPECT_TRUE(RowsHaveInk(image.copy(15, 6, image.width() - 15, 12), 0, 12)) << "the title";

    // The resolution stamp.
    QImage stamped = Filled(4, 4, Qt::white);
    SetBitmapDpi(stamped, 300);
    EXPECT_EQ(stamped.dotsPerMeterX(), 11811);
    SetBitmapDpi(stamped, 96);
    EXPECT_EQ(stamped.dotsPerMeterY(), 3780);
}

TEST(MapImages, MapWithLegendAndLines)
{
    const QColor mapColour(90, 140, 90), legendColour(200, 30, 160);
    const QStringList lines = {"regel een", "regel een", "regel drie", "regel vier"};
    struct TCase
    {
        int Position;
        int Dx, Dy;
    };
    // 900 x 500 with a legend of 200 x 113.
    for (const TCase &c : {TCase{lpTopLeft, 0, 0}, TCase{lpTopRight, 700, 0}, TCase{lpBottomRight, 700, 387},
                           TCase{lpBottomLeft, 0, 387}}) {
        QImage map = Filled(900, 500, mapColour);
        ComposeMapBitmap(map, Filled(200, 113, legendColour), c.Position, lines);
        ASSERT_EQ(map.size(), QSize(900, 560)) << c.Position;
        EXPECT_EQ(map.depth(), 24);
        EXPECT_EQ(map.pixelColor(c.Dx, c.Dy), legendColour) << c.Position;
        EXPECT_EQ(map.pixelColor(c.Dx + 199, c.Dy + 112), legendColour) << c.Position;
        const QPoint outside = c.Dx == 0 ? QPoint(200, c.Dy) : QPoint(699, c.Dy);
        EXPECT_EQ(map.pixelColor(outside), mapColour) << c.Position;
        EXPECT_EQ(map.pixelColor(c.Dx, c.Dy == 0 ? 113 : 386), mapColour) << c.Position;
    }

    // The strip: white, one line of text every 15 pixels from y 500, the first in bold.
    QImage map = Filled(900, 500, mapColour);
    ComposeMapBitmap(map, Filled(200, 113, legendColour), lpBottomRight, lines);
    EXPECT_EQ(map.pixelColor(899, 559), QColor(Qt::white));
    EXPECT_EQ(map.pixelColor(0, 500), QColor(Qt::white));
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(RowsHaveInk(map, 500 + 15 * k, 515 + 15 * k)) << "line " << k;
    EXPECT_GT(Ink(map, 500, 515), Ink(map, 515, 530)) << "the same text, bold and regular";
    EXPECT_FALSE(RowsHaveInk(map.copy(0, 500, 4, 60), 0, 60)) << "the text starts at x 5";

    // A legend larger than the map is cut off at the map's edges; nothing of it in the strip.
    QImage small = Filled(200, 100, mapColour);
    ComposeMapBitmap(small, Filled(300, 200, legendColour), lpBottomRight, {"een"});
    ASSERT_EQ(small.size(), QSize(200, 115));
    EXPECT_EQ(small.pixelColor(0, 0), legendColour);
    EXPECT_EQ(small.pixelColor(199, 99), legendColour);
    EXPECT_EQ(small.pixelColor(199, 114), QColor(Qt::white));
}

TEST(MapImages, SummaryTexts)
{
    TProjectState s;
    s.FEcoParams.Load(TEcoSystem::esTerrestrisch);
    s.FParamCount = 6;
    s.FTableHeaderRows = 10;
    s.Vegtable.SetColCount(2 * 6 + 4 + 2);
    s.Vegtable.SetRowCount(14);
    const QStringList names = {"Struikhei", "Pijpenstrootje", "Dopheide", "Veenmos"};
    for (int i = 0; i < names.size(); ++i)
        s.Vegtable.SetCells(2 * 6 + 3, s.SpeciesRow(i), names[i]);
    auto species = [](float value, float weight, bool fixed) {
        TSpeciesIndicators list;
        list.Indicators.assign(6, TIndicator{float(MissingValue), 1, false});
        list.Indicators[0] = TIndicator{value, weight, fixed};
        return list;
    };
    s.FSpeciesIndicatorsOrig = {species(5, 1, false), species(4, 1, false), species(6, 2, true), species(3, 1, false)};
    s.FSpeciesIndicatorsUDF = s.FSpeciesIndicatorsOrig;
    s.FRoundsDone = 25;
    const QDate day(2024, 3, 7);

    // Nothing changed: "geen" three times.
    EXPECT_EQ(MapSummaryLines(s, 0, QStringLiteral("Terhorst"), QStringLiteral("databaseversie: 2024.1"), day),
              QStringList({"2024/03/07; kartering: Terhorst; databaseversie: 2024.1; aantal iteraties: 25",
                           "Aanpassing indicaties: geen", "Aanpassing weegwaarden: geen",
                           "Aanpassing vegetatietypen: geen"}));

    s.FSpeciesIndicatorsUDF[0].Indicators[0] = TIndicator{6.5f, 1, true};  // fixed at another value
    s.FSpeciesIndicatorsUDF[1].Indicators[0] = TIndicator{4, 2.7f, true};  // made fixed, weight 2.7
    s.FSpeciesIndicatorsUDF[2].Indicators[0] = TIndicator{6, 2, false};    // no longer fixed
    s.FSpeciesIndicatorsUDF[3].Indicators[1] = TIndicator{9, 9, true};     // another site factor
    s.FVegtypeIndicatorsUdf[QStringLiteral("B")].ValueAvg = {6.25f, 1, 1, 1, 1, 1};
    s.FVegtypeIndicatorsUdf[QStringLiteral("A")].ValueAvg = {4, 1, 1, 1, 1, 1};
    s.FVegtypeIndicatorsUdf[QStringLiteral("C")].ValueAvg = {float(MissingValue), 1, 1, 1, 1, 1};
    EXPECT_EQ(BuildMapSummary(s, 0, 1), QStringLiteral("Struikhei: 6.50, Pijpenstrootje: -, Dopheide: -"));
    EXPECT_EQ(BuildMapSummary(s, 0, 2), QStringLiteral("Pijpenstrootje: 2"));
    EXPECT_EQ(BuildMapSummary(s, 0, 3), QStringLiteral("A: 4.00, B: 6.25"));
    EXPECT_EQ(BuildMapSummary(s, 2, 1), QStringLiteral("geen"));
}

TEST(MapImages, CopiesToTheClipboard)
{
    TValueMapProject p;
    p.ShowPage();
    TMapPage &page = *p.Page;
    QgsMapCanvas *canvas = page.Viewer().Canvas();
    QSignalSpy drawn(canvas, &QgsMapCanvas::mapCanvasRefreshed);
    canvas->refresh();
    ASSERT_TRUE(drawn.wait(10000));
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QSize view = canvas->viewport()->size();

    // "Geen legenda": the view as it is, no strip.
    page.AskLegendPosition = [] { return int(lpNone); };
    page.actGISClipboardMap->trigger();
    EXPECT_EQ(clipboard->image().size(), view);

    // "Rechts onder": the value layer's legend in that corner, four lines below. Its classes:
    // three, "type zonder EIV" and the default.
    page.AskLegendPosition = [] { return int(lpBottomRight); };
    page.actGISClipboardMap->trigger();
    QImage copied = clipboard->image();
    ASSERT_EQ(copied.size(), QSize(view.width(), view.height() + 60));
    const int legendWidth = 9 * 15; // "type zonder EIV"
    const int legendHeight = 16 * 5 + 17;
    const QPoint legend(view.width() - legendWidth, view.height() - legendHeight);
    EXPECT_TRUE(Near(copied.pixelColor(legend + QPoint(26, 16 + 18)), Red, 2)) << "class 0 - 4";
    EXPECT_TRUE(Near(copied.pixelColor(legend + QPoint(26, 48 + 18)), Blue, 2)) << "class 5 - 14";
    EXPECT_TRUE(RowsHaveInk(copied, view.height(), view.height() + 15));

    // The legend alone, of the value layer even when another layer is selected.
    page.Viewer().SetActiveLayer(p.Layer(2));
    page.UpdateActions();
    ASSERT_TRUE(page.actGISCliboardLegend->isEnabled());
    page.actGISCliboardLegend->trigger();
    copied = clipboard->image();
    EXPECT_EQ(copied.size(), QSize(legendWidth, legendHeight));
    EXPECT_EQ(copied.dotsPerMeterX(), 11811);
    EXPECT_TRUE(Near(copied.pixelColor(26, 32 + 18), Green, 2));

    // The legend as a file: a bitmap with the same picture and stamp.
    const QString file = p.Dir.filePath(QStringLiteral("legenda.bmp"));
    ASSERT_TRUE(SaveLayerLegendBitmap(p.Layer(0), QStringLiteral("pH"), file));
    const QImage saved(file);
    EXPECT_EQ(saved.size(), QSize(legendWidth, legendHeight));
    EXPECT_EQ(saved.dotsPerMeterY(), 11811);

    // A value layer without classes (its legend file was missing): the warning, and the map
    // goes alone.
    QFile::remove(p.Dir.filePath(QStringLiteral("prog/Legenda/ph_h2onw.avl")));
    page.ShowMap(true);
    p.Ui.Clear();
    page.AskLegendPosition = [] { return int(lpTopLeft); };
    page.actGISClipboardMap->trigger();
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"), QStringLiteral("Not yet implemented for automatic rendered vector layer")));
    EXPECT_EQ(clipboard->image().size(), view);
}

TEST(MapImages, LegendPositionDialog)
{
    QWidget owner;
    owner.resize(600, 400);
    struct TCase
    {
        const char *Button;
        const char *Caption;
        int Position;
    };
    const TCase cases[] = {{"rbTopLeft", "Links boven", 1}, {"rbTopRight", "Rechts boven", 2},
                           {"rbBottomRight", "Rechts onder", 3}, {"rbBottomLeft", "Links onder", 4},
                           {"rbNone", "Geen legenda", 0}};
    for (const TCase &c : cases) {
        TformKorvalenSelectionLegendPosition dialog(&owner);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Legendapositie"));
        // 250 x 200, wider only where the font in use needs it for "Rechts boven"; not resizable.
        EXPECT_GE(dialog.width(), 250);
        EXPECT_EQ(dialog.height(), 200);
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        auto *button = dialog.findChild<QRadioButton *>(QString::fromLatin1(c.Button));
        ASSERT_TRUE(button) << c.Button;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.Caption));
        dialog.show();
        button->click();
        EXPECT_EQ(dialog.Position(), c.Position);
    }
    // The choice shows for a moment, then the dialog closes by itself.
    TformKorvalenSelectionLegendPosition chosen(&owner);
    QSignalSpy closed(&chosen, &QDialog::finished);
    chosen.show();
    chosen.findChild<QRadioButton *>(QStringLiteral("rbBottomRight"))->click();
    EXPECT_TRUE(chosen.isVisible());
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_FALSE(chosen.isVisible());
    EXPECT_EQ(chosen.Position(), 3);

    // Closed without a choice: no legend.
    TformKorvalenSelectionLegendPosition dialog(&owner);
    dialog.show();
    dialog.reject();
    EXPECT_EQ(dialog.Position(), 0);
}
