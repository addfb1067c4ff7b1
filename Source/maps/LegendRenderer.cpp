#include "LegendRenderer.h"

#include "Avl.h"
#include "BandDrawing.h"
#include "KorvalenConstantsAndTypes.h"
#include "NumberFormat.h"

#include <qgsexpressioncontextutils.h>
#include <qgsfillsymbol.h>
#include <qgsfillsymbollayer.h>
#include <qgsproperty.h>
#include <qgsrendercontext.h>
#include <qgsrulebasedrenderer.h>
#include <qgssymbollayerutils.h>
#include <qgslayertreelayer.h>
#include <qgsmaplayerlegend.h>

#include <algorithm>
#include <memory>
#include <vector>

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

const char *const DefaultSectionLabel = "Overige vlakken (niet in de legenda)";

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
        const QString lower = NumberFormat::FormatFixed(label.MinNum, 1);
        const QString upper = NumberFormat::FormatFixed(label.MaxNum, 1);
        section.Filter = QStringLiteral("%1 >= %2 AND %1 < %3").arg(f, lower, upper);
        // The bounds as the expression reads them back from its text.
        section.Field = field;
        section.Lower = lower.toDouble();
        section.Upper = upper.toDouble();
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
    missing.Field = field;
    missing.Lower = missing.Upper = MissingValue;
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

namespace {

// The hatching rule, in one place for both ways of drawing it: a polygon whose valued types
// cover more than 0 and less than HatchedBelow per cent of it gets this brush.
const char *const HatchField = "PERC_TOT";
const int HatchedBelow = 20;
const Qt::BrushStyle HatchBrush = Qt::DiagCrossPattern;

// Whether the polygon is hatched, as the fill-style expression of ApplyHatching decides it.
bool Hatched(const QgsFeature &feature, int field)
{
    if (field < 0)
        return false;
    const QVariant value = feature.attribute(field);
    bool ok = false;
    const double share = value.toDouble(&ok);
    return !value.isNull() && ok && share > 0 && share < HatchedBelow;
}

// The legend's rules, drawn by their numbers. A polygon is drawn by every active section whose
// range holds its value, compared as QGIS compares numbers in an expression (equality within a
// few units in the last place), and by the active else rule when no section holds it; a value
// that is missing or no number takes no section, as the expressions give no match for it.
class TSectionRenderer : public QgsRuleBasedRenderer
{
public:
    struct TRange
    {
        double Lower;
        double Upper;
    };

    TSectionRenderer(Rule *root, const QString &field, const std::vector<TRange> &ranges)
        : QgsRuleBasedRenderer(root), FField(field), FRanges(ranges), FRules(RuleTexts(root))
    {
    }

    void SetHatching(bool on) { FHatching = on; }

    QgsRuleBasedRenderer *clone() const override
    {
        // As the rule-based renderer clones itself: the rules keep their keys, by which the
        // legend switches classes on and off.
        Rule *own = const_cast<TSectionRenderer *>(this)->rootRule(); // a getter QGIS did not make const
        Rule *root = own->clone();
        root->setRuleKey(own->ruleKey());
        const RuleList original = own->descendants();
        const RuleList copied = root->descendants();
        for (int i = 0; i < original.count(); ++i)
            copied[i]->setRuleKey(original[i]->ruleKey());
        auto *copy = new TSectionRenderer(root, FField, FRanges);
        copy->FHatching = FHatching;
        // The ranges belong to the rules they were made for, not to what the copy's rules become
        // (the rendering editor works on a copy).
        copy->FRules = FRules;
        copyRendererData(copy);
        return copy;
    }

    void startRender(QgsRenderContext &context, const QgsFields &fields) override
    {
        QgsRuleBasedRenderer::startRender(context, fields);
        FValueIndex = fields.lookupField(FField);
        FHatchIndex = FHatching ? fields.lookupField(QString::fromLatin1(HatchField)) : -1;
        FHatched.clear();
        FSymbols.clear();
        FQueue.clear();
        // Rules edited since the ranges were made (a class bound, a rule added or removed) are
        // taken by their expressions; rules within rules by the rule-based renderer's own way.
        const RuleList children = rootRule()->children();
        FByNumbers = RuleTexts(rootRule()) == FRules;
        FNested = std::any_of(children.begin(), children.end(), [](Rule *rule) { return !rule->children().isEmpty(); });
        for (Rule *rule : children) {
            std::unique_ptr<QgsSymbol> hatched(FHatchIndex >= 0 && rule->symbol() ? rule->symbol()->clone() : nullptr);
            if (hatched) {
                for (int i = 0; i < hatched->symbolLayerCount(); ++i)
                    if (auto *fill = dynamic_cast<QgsSimpleFillSymbolLayer *>(hatched->symbolLayer(i)))
                        fill->setBrushStyle(HatchBrush);
                hatched->startRender(context, fields);
            }
            FSymbols.push_back(rule->symbol());
            FSymbols.push_back(hatched.get());
            FHatched.push_back(std::move(hatched));
        }
        // Large maps are drawn at the end, on several threads, when their symbols allow it.
        FFields = fields;
        FDeferred = !FNested && TBandDrawing::Possible(context, FSymbols);
    }

    void stopRender(QgsRenderContext &context) override
    {
        if (FDeferred && !context.renderingStopped()) {
            if (!TBandDrawing::Draw(context, FFields, FSymbols, FQueue))
                for (const TBandDrawing::TItem &item : FQueue) {
                    // A pan or zoom meanwhile: the next drawing is wanted, not the rest of this.
                    if (TBandDrawing::Stopped(context))
                        break;
                    TBandDrawing::DrawOne(item, *FSymbols[size_t(item.Symbol)], context);
                }
        }
        std::vector<TBandDrawing::TItem>().swap(FQueue);
        FSymbols.clear();
        for (const auto &symbol : FHatched)
            if (symbol)
                symbol->stopRender(context);
        FHatched.clear();
        QgsRuleBasedRenderer::stopRender(context);
    }

    QSet<QString> usedAttributes(const QgsRenderContext &context) const override
    {
        QSet<QString> used = QgsRuleBasedRenderer::usedAttributes(context);
        used << FField;
        if (FHatching)
            used << QString::fromLatin1(HatchField);
        return used;
    }

    bool renderFeature(const QgsFeature &feature, QgsRenderContext &context, int layer, bool selected,
                       bool drawVertexMarker) override
    {
        if (FNested)
            return QgsRuleBasedRenderer::renderFeature(feature, context, layer, selected, drawVertexMarker);
        const RuleList rules = rootRule()->children();
        const bool hatched = !FHatched.empty() && Hatched(feature, FHatchIndex);
        double value = 0;
        bool numeric = false;
        if (FValueIndex >= 0) {
            const QVariant v = feature.attribute(FValueIndex);
            value = v.toDouble(&numeric);
            numeric = numeric && !v.isNull();
        }
        bool drawn = false;
        const auto draw = [&](int i) {
            const int which = 2 * i + (hatched && SymbolAt(2 * i + 1) ? 1 : 0);
            if (QgsSymbol *symbol = SymbolAt(which)) {
                if (FDeferred)
                    FQueue.push_back({feature.geometry(), feature.id(), which, layer, selected, drawVertexMarker});
                else
                    symbol->renderFeature(feature, context, layer, selected, drawVertexMarker);
            }
            drawn = true;
        };
        // A class switched off in the legend still takes its polygons: they are not drawn, and
        // not by the else rule either.
        bool taken = false;
        for (int i = 0; i < rules.count(); ++i) {
            Rule *rule = rules[i];
            if (rule->isElse())
                continue;
            bool inside = false;
            if (FByNumbers && size_t(i) < FRanges.size()) {
                const TRange &range = FRanges[size_t(i)];
                inside = numeric && (range.Lower == range.Upper ? qgsDoubleNear(value - range.Lower, 0.0)
                                                                : value - range.Lower >= 0 && value - range.Upper < 0);
            } else {
                inside = rule->isScaleOK(context.rendererScale()) && rule->isFilterOK(feature, &context);
            }
            taken = taken || inside;
            if (inside && rule->active())
                draw(i);
        }
        for (int i = 0; i < rules.count() && !taken; ++i)
            if (rules[i]->active() && rules[i]->isElse())
                draw(i);
        return drawn;
    }

private:
    // What the ranges stand for: each rule's filter, and which is the else rule.
    static QStringList RuleTexts(Rule *root)
    {
        QStringList texts;
        for (Rule *rule : root->children())
            texts << (rule->isElse() ? QStringLiteral("ELSE") : QStringLiteral("IF ") + rule->filterExpression());
        return texts;
    }

    // Symbol i of FSymbols; nullptr beyond them.
    QgsSymbol *SymbolAt(int i) const { return i >= 0 && size_t(i) < FSymbols.size() ? FSymbols[size_t(i)] : nullptr; }

    QString FField;
    std::vector<TRange> FRanges;
    QStringList FRules;
    bool FByNumbers = true; // while drawing: the rules are still those of the ranges
    bool FNested = false;   // while drawing: a rule holds rules of its own
    bool FHatching = false;
    int FValueIndex = -1;
    int FHatchIndex = -1;
    std::vector<std::unique_ptr<QgsSymbol>> FHatched; // per rule, while drawing
    // While drawing: per rule its symbol and its hatched copy (or nullptr), and the features
    // they draw when the drawing waits for the end.
    std::vector<QgsSymbol *> FSymbols;
    QgsFields FFields;
    bool FDeferred = false;
    std::vector<TBandDrawing::TItem> FQueue;
};

} // namespace

QgsFeatureRenderer *CreateLegendRenderer(const TLegend &legend)
{
    auto *root = new QgsRuleBasedRenderer::Rule(nullptr);
    for (const TLegendSection &section : legend.Sections)
        root->appendChild(new QgsRuleBasedRenderer::Rule(SectionSymbol(section), 0, 0, section.Filter,
                                                         section.Text));
    // The rendering editor lists this rule too: by the program's name for it, not as an unnamed
    // "ELSE".
    auto *otherwise = new QgsRuleBasedRenderer::Rule(
        SectionSymbol(legend.Default), 0, 0, QString(),
        legend.Default.Text.isEmpty() ? QString::fromUtf8(DefaultSectionLabel) : legend.Default.Text);
    otherwise->setIsElse(true);
    root->appendChild(otherwise);

    // Drawn by numbers when every section has them, all on one field.
    std::vector<TSectionRenderer::TRange> ranges;
    const QString field = legend.Sections.isEmpty() ? QString() : legend.Sections.first().Field;
    for (const TLegendSection &section : legend.Sections)
        if (!field.isEmpty() && section.Field == field)
            ranges.push_back({section.Lower, section.Upper});
    if (!field.isEmpty() && int(ranges.size()) == legend.Sections.size())
        return new TSectionRenderer(root, field, ranges);
    return new QgsRuleBasedRenderer(root);
}

void ApplyHatching(QgsFeatureRenderer *renderer)
{
    if (!renderer)
        return;
    if (auto *sections = dynamic_cast<TSectionRenderer *>(renderer)) {
        sections->SetHatching(true);
        return;
    }
    QgsRenderContext context;
    for (QgsSymbol *symbol : renderer->symbols(context)) {
        for (int i = 0; i < symbol->symbolLayerCount(); ++i) {
            auto *fill = dynamic_cast<QgsSimpleFillSymbolLayer *>(symbol->symbolLayer(i));
            if (!fill)
                continue;
            const QString plain = QgsSymbolLayerUtils::encodeBrushStyle(fill->brushStyle());
            fill->setDataDefinedProperty(
                QgsSymbolLayer::PropertyFillStyle,
                QgsProperty::fromExpression(QStringLiteral("CASE WHEN %1 > 0 AND %1 < %2 THEN '%3' ELSE '%4' END")
                                                .arg(Quoted(QString::fromLatin1(HatchField)))
                                                .arg(HatchedBelow)
                                                .arg(QgsSymbolLayerUtils::encodeBrushStyle(HatchBrush), plain)));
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
