#pragma once
// What the map tests share: the map code linked into the test program installed as the
// program's map module, small polygon shapefiles written through the vector wrapper, legend
// files written by the test, rendering a viewer's map to an image, the pixel of a map point on a
// canvas and a popup's page as plain text.

#include "KorvalenMaps.h"
#include "KorvalenMapsImpl.h"
#include "MapViewer.h"
#include "QgisRuntime.h"
#include "SqlCipher.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTextDocument>
#include <QVector>

#include <qgsmapcanvas.h>
#include <qgsmaprenderersequentialjob.h>
#include <qgsmaptopixel.h>
#include <qgsmapsettings.h>
#include <qgspointxy.h>
#include <qgsrectangle.h>

#include <cmath>

// The checked build cannot load the reference database's library beside the GIS libraries' own
// SQLite (see the README's checked builds): a map test that needs the reference database is
// skipped there, saying why. Elsewhere this does nothing.
#ifdef KORVALEN_SANITIZED
#define KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE()                                                 \
    do {                                                                                           \
        QString why_;                                                                              \
        if (!TSqlCipherDatabase::LibraryAvailable(&why_))                                          \
            GTEST_SKIP() << why_.toStdString();                                                    \
    } while (false)
#else
#define KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE() do { } while (false)
#endif
#include <vector>

// The map code as the program runs it: installed as the map module, with QGIS brought up as the
// module brings it up (its data providers of web maps and its coordinate systems need that). Made
// before any layer of the test.
struct TMapsFixture
{
    TMapsFixture()
    {
        SetKorvalenMaps(&KorvalenMapsImplementation());
        EnsureQgis();
    }
};

namespace MapsFixture {

// A square polygon, lower-left corner (X, Y), side Size, and its key; an empty Key text leaves
// the key field empty.
struct TSquare
{
    QString Key;
    double X = 0;
    double Y = 0;
    double Size = 100;
};

// ISO WKB of an axis-parallel square.
inline QByteArray SquareWkb(double x, double y, double size)
{
    QByteArray wkb;
    auto put32 = [&wkb](quint32 v) { wkb.append(reinterpret_cast<const char *>(&v), 4); };
    auto putD = [&wkb](double v) { wkb.append(reinterpret_cast<const char *>(&v), 8); };
    wkb.append(char(1)); // little endian
    put32(3);            // polygon
    put32(1);            // one ring
    put32(5);
    const double pts[5][2] = {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}, {x, y}};
    for (const auto &p : pts) {
        putD(p[0]);
        putD(p[1]);
    }
    return wkb;
}

// A polygon shapefile with the key field keyField (integer) and the squares, in EPSG epsg (0:
// no coordinate system, no .prj).
inline void WriteSquares(const QString &path, const std::vector<TSquare> &squares,
                         const QString &keyField = QStringLiteral("ElmID"), int epsg = RdNewEpsg)
{
    TVectorWriterSetup setup;
    setup.Path = path;
    setup.SourceEpsg = epsg;
    setup.Fields << TVectorField{keyField, TVectorFieldType::Integer, 9, 0};
    auto writer = KorvalenMaps().CreateVector(setup);
    for (const TSquare &s : squares) {
        TVectorFeature f;
        f.Attributes << (s.Key.isEmpty() ? QVariant() : QVariant(s.Key.toLongLong()));
        f.Wkb = SquareWkb(s.X, s.Y, s.Size);
        writer->Add(f);
    }
    writer->Commit();
}

// One class of a legend written by WriteAvl: [Min, Max) with its label and 8-bit colour.
struct TAvlClass
{
    double Min;
    double Max;
    QString Label;
    QColor Colour;
};

// An ArcView legend file with the classes, in the block form ArcView writes (16-bit colour
// channels, the colour reached through the symbol's "Color:" number).
inline void WriteAvl(const QString &path, const std::vector<TAvlClass> &classes)
{
    QString text = QStringLiteral("/3.2 (ODB.1\n\tFirstRootClassName:\t\"Legend\"\n)\n");
    const int n = int(classes.size());
    auto classNr = [](int i) { return 10 + i; };
    auto symbolNr = [n](int i) { return 10 + n + i; };
    auto colourNr = [n](int i) { return 10 + 2 * n + i; };
    text += QStringLiteral("(Legend.2\n\tSymbols:\t3\n");
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("\tClass:\t%1\n").arg(classNr(i));
    text += QStringLiteral("\tLegType:\t0x01\n)\n(SymList.3\n");
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("\tChild:\t%1\n").arg(symbolNr(i));
    text += QStringLiteral(")\n");
    for (int i = 0; i < n; ++i) {
        const QColor c = classes[size_t(i)].Colour;
        text += QStringLiteral("(BShSym.%1\n\tColor:\t%2\n\tOutlineColor:\t4\n\tStipple:\t0\n)\n")
                    .arg(symbolNr(i))
                    .arg(colourNr(i));
        text += QStringLiteral("(TClr.%1\n\tRed:\t0x%2\n\tGreen:\t0x%3\n\tBlue:\t0x%4\n)\n")
                    .arg(colourNr(i))
                    .arg(c.red() * 257, 0, 16)
                    .arg(c.green() * 257, 0, 16)
                    .arg(c.blue() * 257, 0, 16);
    }
    for (int i = 0; i < n; ++i) {
        const TAvlClass &c = classes[size_t(i)];
        text += QStringLiteral("(LClass.%1\n\tLabel:\t\"%2\"\n\tMinNum:\t%3\n\tMaxNum:\t%4\n)\n")
                    .arg(classNr(i))
                    .arg(c.Label)
                    .arg(c.Min, 0, 'f', 6)
                    .arg(c.Max, 0, 'f', 6);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toLatin1());
}

// The viewer's map as the canvas would draw it, at the canvas's extent, size pixels.
struct TRendered
{
    QImage Image;
    QgsMapSettings Settings;

    QColor At(double x, double y) const
    {
        const QgsPointXY p = Settings.mapToPixel().transform(x, y);
        return Image.pixelColor(int(std::lround(p.x())), int(std::lround(p.y())));
    }
    // Share of the pixels inside a map rectangle that have the colour (within a tolerance).
    double Share(const QgsRectangle &r, const QColor &colour, int tolerance = 40) const
    {
        const QgsPointXY a = Settings.mapToPixel().transform(r.xMinimum(), r.yMaximum());
        const QgsPointXY b = Settings.mapToPixel().transform(r.xMaximum(), r.yMinimum());
        int hits = 0, all = 0;
        for (int px = int(a.x()) + 2; px < int(b.x()) - 2; ++px)
            for (int py = int(a.y()) + 2; py < int(b.y()) - 2; ++py) {
                const QColor c = Image.pixelColor(px, py);
                ++all;
                if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                    && std::abs(c.blue() - colour.blue()) <= tolerance)
                    ++hits;
            }
        return all ? double(hits) / all : 0;
    }
};

inline TRendered Render(TMapViewer &viewer, const QSize &size = QSize(400, 400))
{
    TRendered out;
    out.Settings = viewer.Canvas()->mapSettings();
    out.Settings.setOutputSize(size);
    out.Settings.setExtent(viewer.Extent());
    out.Settings.setBackgroundColor(Qt::white);
    QgsMapRendererSequentialJob job(out.Settings);
    job.start();
    job.waitForFinished();
    out.Image = job.renderedImage();
    out.Settings = job.mapSettings();
    return out;
}

inline bool Near(const QColor &a, const QColor &b, int tolerance = 25)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The pixel of the canvas on which the map point (x, y) lies.
inline QPoint Pixel(QgsMapCanvas *canvas, double x, double y)
{
    const QgsPointXY p = canvas->getCoordinateTransform()->transform(x, y);
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

inline QPoint Pixel(TMapViewer &viewer, double x, double y)
{
    return Pixel(viewer.Canvas(), x, y);
}

// A page as the popup shows it, in plain text.
inline QString PlainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace MapsFixture
