// The style files of the aquatic value maps load into a rule-based renderer over the value
// layer's fields and put every value into exactly one class.
#include "KorvalenEcoParams.h"
#include "MapsFixture.h"
#include "QgisRuntime.h"

#include <QRegularExpression>

#include <qgsexpressioncontextutils.h>
#include <qgsfillsymbol.h>
#include <qgsfillsymbollayer.h>
#include <qgsrendercontext.h>
#include <qgsrulebasedrenderer.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace {

// The labels of the rules that a feature with this EIV value falls into, joined by "|".
std::string ClassesOf(QgsVectorLayer &layer, QgsRuleBasedRenderer &renderer,
                      QgsRenderContext &context, double value)
{
    // The feature is built on the layer's fields so that setting "EIV" by name finds its field;
    // EIV is the only attribute given a value.
    QgsFeature feature(layer.fields());
    feature.setAttribute(QStringLiteral("EIV"), value);
    // The rule filters read the feature from the expression context, so it must be set there
    // before the renderer is asked.
    context.expressionContext().setFeature(feature);
    QStringList labels;
    // Each key names a rule whose filter the feature meets; a key that resolves to the root rule
    // is no class and is left out.
    for (const QString &key : renderer.legendKeysForFeature(feature, context)) {
        const QgsRuleBasedRenderer::Rule *rule = renderer.rootRule()->findRuleByKey(key);
        if (rule != renderer.rootRule())
            labels << rule->label();
    }
    // Sorting makes the result independent of the renderer's order. A value in two classes gives
    // both labels, as in "a|b", and a value in none gives "".
    labels.sort();
    return labels.join(QLatin1Char('|')).toStdString();
}

} // namespace

// Each aquatic value style must be a rule-based renderer whose value classes join without gaps and
// end with the rule for types without EIV.
TEST(AquaticStyles, LoadAsRuleRenderersWithContiguousClassesAndTheNoValueRule)
{
    TMapsFixture maps;
    EnsureQgis();
    TEcoParams params;
    params.Load(TEcoSystem::esAquatisch);

    // One value per style whose class the legend pins down (a bound belongs to the upper class).
    const std::map<QString, std::pair<double, QString>> samples = {
        {"Cl_W_indics_R2.qml", {500.0, "500 - 1000"}},
        {"CO2_Indics_R2.qml", {1000.0, ">= 1000"}},
        {"HCO3_Indics_R2.qml", {99.99, "< 100"}},
        {"S_W_indics_R2.qml", {750.0, "750 - 1000"}},
        {"TP_W_indics_R2.qml", {7.5, "7.5 - 10"}},
        {"TN_W_Indics_R2.qml", {0.0, "< 50"}},
        {"pH_veld_Indics_R2.qml", {6.95, "6.5 - 7"}},
        {"TP_P_Indics_R2.qml", {75.0, "75 - 100"}},
    };
    // Matches a class filter with two bounds of exactly one decimal, either of which may be
    // negative; "\"EIV\" >= 7.5 AND \"EIV\" < 10.0" gives 7.5 and 10.0.
    const QRegularExpression classFilter(
        QStringLiteral("^\"EIV\" >= (-?\\d+\\.\\d) AND \"EIV\" < (-?\\d+\\.\\d)$"));

    // There is one aquatic parameter for each of the eight entries in samples; the lookup below
    // fails for any style that has no sample.
    ASSERT_EQ(params.ItemCount(), 8);
    for (int i = 0; i < params.ItemCount(); ++i) {
        QString fileName = params[i].LegendStdFile;
        // The style is taken as the .qml of the parameter's standard legend, so "X.ttkstyle" is
        // read as "X.qml" from the legenda folder.
        fileName.replace(QStringLiteral(".ttkstyle"), QStringLiteral(".qml"));
        SCOPED_TRACE(fileName.toStdString());

        // An empty memory layer in RD New with the fields of the value layer; the styles only need
        // a field called EIV.
        QgsVectorLayer layer(QStringLiteral("Polygon?crs=EPSG:28992&field=ELMID:integer"
                                            "&field=VEGTYPE:string(30)&field=EIV:double"
                                            "&field=PERC_TOT:integer"),
                             params[i].Caption, QStringLiteral("memory"));
        ASSERT_TRUE(layer.isValid());
        bool ok = false;
        const QString message =
            layer.loadNamedStyle(QStringLiteral(KORVALEN_BIN_DIR "/legenda/") + fileName, ok);
        ASSERT_TRUE(ok) << message.toStdString();
        // The cast gives null when the style sets any other kind of renderer.
        auto *renderer = dynamic_cast<QgsRuleBasedRenderer *>(layer.renderer());
        ASSERT_NE(renderer, nullptr);

        const QList<QgsRuleBasedRenderer::Rule *> rules = renderer->rootRule()->children();
        // At least five value classes, plus the no-value rule that comes last.
        ASSERT_GE(rules.size(), 6);
        for (QgsRuleBasedRenderer::Rule *rule : rules) {
            ASSERT_NE(rule->symbol(), nullptr);
            ASSERT_EQ(rule->symbol()->symbolLayerCount(), 1);
            EXPECT_EQ(rule->symbol()->symbolLayer(0)->layerType(), QStringLiteral("SimpleFill"));
        }
        // The no-value rule matches only the marker -9999 and is drawn as an outline alone: no
        // brush, light grey stroke.
        QgsRuleBasedRenderer::Rule *noValue = rules.last();
        EXPECT_EQ(noValue->label(), QStringLiteral("type zonder EIV"));
        EXPECT_EQ(noValue->filterExpression(), QStringLiteral("\"EIV\" = -9999"));
        const auto *noValueFill = static_cast<QgsSimpleFillSymbolLayer *>(noValue->symbol()->symbolLayer(0));
        EXPECT_EQ(noValueFill->brushStyle(), Qt::NoBrush);
        EXPECT_EQ(noValueFill->strokeColor(), QColor(0xf0, 0xf0, 0xf0));

        QgsRenderContext context;
        // With the global, project and layer scopes, the filters are evaluated as they would be
        // when the layer is drawn.
        context.expressionContext().appendScopes(
            QgsExpressionContextUtils::globalProjectLayerScopes(&layer));
        // The rules are prepared for the layer's fields before any feature is classified;
        // stopRender closes this for each style.
        renderer->startRender(context, layer.fields());

        // Each class holds its lower bound and what lies just below its upper bound; the upper
        // bound itself belongs to the next class.
        double previousUpper = 0;
        // Stopping at k + 1 < size leaves out the last rule, the no-value rule.
        for (int k = 0; k + 1 < rules.size(); ++k) {
            const QString label = rules[k]->label();
            const QRegularExpressionMatch m = classFilter.match(rules[k]->filterExpression());
            ASSERT_TRUE(m.hasMatch()) << rules[k]->filterExpression().toStdString();
            const double lower = m.captured(1).toDouble();
            const double upper = m.captured(2).toDouble();
            EXPECT_LT(lower, upper) << label.toStdString();
            // The first class starts at 0 and each later class at the previous upper bound, so the
            // value range has no gaps or overlaps.
            EXPECT_EQ(lower, k == 0 ? 0.0 : previousUpper) << label.toStdString();
            previousUpper = upper;
            EXPECT_EQ(ClassesOf(layer, *renderer, context, lower), label.toStdString());
            // Just below the upper bound (upper - 0.01) a value is still in the class; the upper
            // bound itself falls into the next class. For the last value class, next is "", so its
            // upper bound lies in no class.
            EXPECT_EQ(ClassesOf(layer, *renderer, context, upper - 0.01), label.toStdString());
            const std::string next = k + 2 < rules.size() ? rules[k + 1]->label().toStdString() : "";
            EXPECT_EQ(ClassesOf(layer, *renderer, context, upper), next) << label.toStdString();
        }
        // The marker -9999 lands in the no-value rule only, and not in any value class.
        EXPECT_EQ(ClassesOf(layer, *renderer, context, -9999.0), "type zonder EIV");
        const auto sample = samples.find(fileName);
        ASSERT_NE(sample, samples.end());
        // The value given for this style must land in the class that its legend names; for
        // example, 99.99 in the HCO3 style gives "< 100".
        EXPECT_EQ(ClassesOf(layer, *renderer, context, sample->second.first),
                  sample->second.second.toStdString());

        renderer->stopRender(context);
    }
}
