/*
 * Builds the HTML of the point popup as plain strings. The rows function turns two map sides into
 * the header and four comparison rows, and the page function wraps whatever rows it gets in a
 * styled, bordered table.
 */
#include "PointComparison.h"

#include "NumberFormat.h"

QString PointComparisonRows(const TPointSide &left, const TPointSide &right)
{
    // Every text taken from a map passes through this escape; the numbers need none.
    const auto e = [](const QString &text) { return text.toHtmlEscaped(); };
    // With either value -9999 no subtraction happens; otherwise right minus left, so left 1.5 and
    // right 2.25 give 0.75, formatted with two decimals.
    const QString difference = IsMissing(left.Value) || IsMissing(right.Value)
                                   ? QStringLiteral("-")
                                   : NumberFormat::FormatFixed(right.Value - left.Value, 2);
    return QStringLiteral("<tr><th/><th colspan=2>Linker kaart</th><th colspan=2>Rechter kaart</th></tr>")
           + QStringLiteral("<tr><td>Lokaal</td><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                 .arg(e(left.LocType), e(left.LocTypeName), e(right.LocType), e(right.LocTypeName))
           + QStringLiteral("<tr><td>Landelijk</td><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                 .arg(e(left.LanType), e(left.LanTypeName), e(right.LanType), e(right.LanTypeName))
           + QStringLiteral("<tr><td>Indicatie</td><td colspan=2 align=center>%1</td>"
                            "<td colspan=2 align=center>%2</td></tr>")
                 .arg(NumberFormat::FormatFixed(left.Value, 2), NumberFormat::FormatFixed(right.Value, 2))
           + QStringLiteral("<tr><td>Verschil</td><th colspan=4 align=center>%1</th></tr>").arg(difference);
}

QString PointComparisonPage(const QString &rows)
{
    return QStringLiteral("<html><head><style>body {border:none;margin:1;font-family:Arial;font-size:6pt;"
                          "overflow-y:auto}table {border-collapse:collapse;margin-bottom:1px}td, th{padding:4px; "
                          "font-size:10pt}</style></head><body><table border=\"1\">")
           + rows + QStringLiteral("</table></body></html>");
}
