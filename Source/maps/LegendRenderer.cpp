#include "LegendRenderer.h"

#include "Avl.h"
#include "KorvalenConstantsAndTypes.h"
#include "NumberFormat.h"

#include <qgsfillsymbol.h>
#include <qgsfillsymbollayer.h>
#include <qgsproperty.h>
#include <qgsrendercontext.h>
#include <qgsrulebasedrenderer.h>
#include <qgssymbollayerutils.h>
#include <qgslayertreelayer.h>
#include <qgsmaplayerlegend.h>

namespace {

const double OutlineWidthMm = 0.26;

QgsFillSymbol *SectionSymbol(const TLegendSection &section)
{
    auto *fill = new QgsSimpleFillSymbolLayer(section.Fill, section.Filled ? Qt::SolidPattern : Qt::NoBrush);
    fill->setStrokeColor(section.Outline.isValid() ? section.Outline : DefaultOutlineColor());
    fill->setStrokeStyle(section.OutlineVisible ? Qt::SolidLine : Qt::NoPen);
    fill->setStrokeWidth(OutlineWidthMm);
    return new QgsFillSymbol(QgsSymbolLayerList() << fill);
}

QString Quoted(const QString &field)
{
    return QgsExpression::quotedColumnRef(field);
}

} // namespace

QColor DefaultOutlineColor()
{
    return QColor(35, 35, 35);
}

namespace {

// The sections of the legend's classes, "No Data" left out: "field >= a AND field < b" with
// the bounds at one decimal. Each section starts as a copy of the given one.
QList<TLegendSection> AvlSections(const TAvl &avl, const QString &field, const TLegendSection &start)
{
    QList<TLegendSection> sections;
    const QString f = Quoted(field);
    for (const TAvlLabel &label : avl.LabelList) {
        if (label.Description == QLatin1String("No Data"))
            continue;
        TLegendSection section = start;
        section.Filter = QStringLiteral("%1 >= %2 AND %1 < %3")
                             .arg(f, NumberFormat::FormatFixed(label.MinNum, 1),
                                  NumberFormat::FormatFixed(label.MaxNum, 1));
        section.Text = label.Description;
        section.Fill = QColor::fromRgba(label.RGBColor);
        sections << section;
    }
    return sections;
}

TLegendSection MissingSection(const QString &field, const TLegendSection &start)
{
    TLegendSection missing = start;
    missing.Filter = QStringLiteral("%1 = %2").arg(Quoted(field)).arg(MissingValue);
    missing.Text = QStringLiteral("type zonder EIV");
    missing.Fill = QColor::fromRgba(0xFFF0F0F0u);
    return missing;
}

} // namespace

TLegend AvlLegend(const TAvl &avl, const QString &field, bool contours)
{
    TLegend legend;
    legend.Default.Fill = QColor(200, 200, 200);
    legend.Default.Outline = contours ? QColor() : legend.Default.Fill;
    legend.Sections = AvlSections(avl, field, TLegendSection());
    if (!contours)
        for (TLegendSection &section : legend.Sections)
            section.Outline = section.Fill;
    TLegendSection missing = MissingSection(field, TLegendSection());
    missing.Filled = false;
    if (!contours)
        missing.Outline = missing.Fill;
    legend.Sections << missing;
    return legend;
}

TLegend UnclassedComparisonLegend(bool contours)
{
    TLegend legend;
    legend.Default.Fill = QColor::fromRgba(0xFFF0F0F0u);
    legend.Default.OutlineVisible = contours;
    return legend;
}

TLegend ComparisonLegend(const TAvl &avl, const QString &field, TCompareModes mode, bool contours)
{
    // A class outline in its own fill colour is invisible, yet it closes the hairline gaps that
    // smoothed drawing leaves between neighbouring polygons (the cells of the grid above all).
    const bool calc = mode == TCompareModes::cmCalculate;
    TLegend legend = UnclassedComparisonLegend(contours);
    legend.Sections = AvlSections(avl, field, TLegendSection());
    if (calc || !contours)
        for (TLegendSection &section : legend.Sections)
            section.Outline = section.Fill;
    TLegendSection missing = MissingSection(field, TLegendSection());
    if (calc)
        missing.Outline = missing.Fill;
    else
        missing.OutlineVisible = contours;
    legend.Sections << missing;
    return legend;
}

QgsFeatureRenderer *CreateLegendRenderer(const TLegend &legend)
{
    auto *root = new QgsRuleBasedRenderer::Rule(nullptr);
    for (const TLegendSection &section : legend.Sections)
        root->appendChild(new QgsRuleBasedRenderer::Rule(SectionSymbol(section), 0, 0, section.Filter,
                                                         section.Text));
    auto *otherwise = new QgsRuleBasedRenderer::Rule(SectionSymbol(legend.Default), 0, 0, QString(),
                                                     legend.Default.Text);
    otherwise->setIsElse(true);
    root->appendChild(otherwise);
    return new QgsRuleBasedRenderer(root);
}

void ApplyHatching(QgsFeatureRenderer *renderer)
{
    if (!renderer)
        return;
    QgsRenderContext context;
    for (QgsSymbol *symbol : renderer->symbols(context)) {
        for (int i = 0; i < symbol->symbolLayerCount(); ++i) {
            auto *fill = dynamic_cast<QgsSimpleFillSymbolLayer *>(symbol->symbolLayer(i));
            if (!fill)
                continue;
            const QString plain = QgsSymbolLayerUtils::encodeBrushStyle(fill->brushStyle());
            fill->setDataDefinedProperty(
                QgsSymbolLayer::PropertyFillStyle,
                QgsProperty::fromExpression(QStringLiteral("CASE WHEN \"PERC_TOT\" > 0 AND \"PERC_TOT\" < 20 "
                                                           "THEN 'diagonal_x' ELSE '%1' END")
                                                .arg(plain)));
        }
    }
}

void HideDefaultSectionInLegend(QgsLayerTreeLayer *node, const TLegend &legend)
{
    if (!node)
        return;
    QList<int> order;
    for (int i = 0; i < legend.Sections.size(); ++i)
        order << i;
    QgsMapLayerLegendUtils::setLegendNodeOrder(node, order);
}
