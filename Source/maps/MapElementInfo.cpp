/*
 * Builds the HTML page of the map's information popup for one polygon from the project state.
 * MapElementInfoHtml always writes the polygon's value row. It adds one row per map element only
 * when the project lists elements under the polygon's key, showing local type, cover, computed
 * value and national type. The lookups behind those cells fall back to an empty name or "-"
 * instead of failing.
 */
#include "MapElementInfo.h"

#include "KorvalenProjectState.h"
#include "NumberFormat.h"

namespace {

const char PageHead[] =
    "<html><head><style>body {border:none;;margin:1;font-family:Arial;font-size:6pt;overflow-y:auto}"
    "table {border-collapse:collapse;margin-bottom:1px}td, th{padding:4px; font-size:10pt}</style></head><body>";

// Wraps the text in a table cell as it is; callers escape anything that comes from the project's
// data before passing it in.
QString Cell(const QString &text)
{
    return QStringLiteral("<td>") + text + QStringLiteral("</td>");
}

} // namespace

QString LocalTypeName(const TProjectState &state, const QString &code)
{
    const auto found = state.FLocalTypes.find(code);
    return found == state.FLocalTypes.end() ? QString() : found->second;
}

QString VegtypeIndicatorText(const TProjectState &state, const QString &code, int factor)
{
    const auto found = state.FVegtypeIndicators.find(code);
    // An unknown code, a factor outside the code's value list or a missing value each give "-".
    // The factor is checked at both ends before it is used as an index.
    if (found == state.FVegtypeIndicators.end() || factor < 0 || size_t(factor) >= found->second.ValueAvg.size()
        || IsMissing(found->second.ValueAvg[size_t(factor)]))
        return QStringLiteral("-");
    return NumberFormat::FormatFixed(found->second.ValueAvg[size_t(factor)], 2);
}

QString PolygonValueText(const TProjectState &state, int factor, double value)
{
    if (state.FEcoParams.EcoSystem() == TEcoSystem::esTerrestrisch && (factor == 2 || factor == 3))
        return NumberFormat::FormatFixed(value, 0) + QStringLiteral(" (cm t.o.v. maaiveld)");
    return NumberFormat::FormatFixed(value, 1);
}

QString MapElementInfoHtml(const TProjectState &state, int factor, qlonglong key, double value)
{
    QString html = QString::fromLatin1(PageHead);
    html += QStringLiteral("<table border=\"1\">");
    html += QStringLiteral("<tr><td colspan=\"3\">Indicatiewaarde vlak</td><td colspan=\"4\">")
            + PolygonValueText(state, factor, value) + QStringLiteral("</td></tr>");
    // The key is narrowed to int for the lookup. The header row is written only when there is at
    // least one element, so a polygon without elements shows just its value row.
    const auto elements = state.FMapElements.find(int(key));
    if (elements != state.FMapElements.end() && !elements->second.empty()) {
        html += QStringLiteral("<tr><th colspan=\"2\" align=\"left\">Lokaal type</th><th>%</th><th></th>"
                               "<th colspan=\"3\" align=\"left\">Landelijke type</th></tr>");
        for (const TMapElement &e : elements->second) {
            // A hyphen in a type code must not break the code over two lines.
            QString code = e.LocType.toHtmlEscaped();
            // This replacement runs after escaping; done before, the ampersand of the entity would
            // itself be escaped and show up as text.
            code.replace(QLatin1Char('-'), QStringLiteral("&#8209;"));
            html += QStringLiteral("<tr>") + Cell(code) + Cell(LocalTypeName(state, e.LocType).toHtmlEscaped())
                    + Cell(QString::number(e.CoverPerc))
                    + Cell(VegtypeIndicatorText(state, e.LocType, factor).toHtmlEscaped())
                    + Cell(e.DORNTypeCode.toHtmlEscaped()) + Cell(e.DORNTypeNameNED.toHtmlEscaped())
                    + Cell(e.DornTypeNameWET.toHtmlEscaped()) + QStringLiteral("</tr>");
        }
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}
