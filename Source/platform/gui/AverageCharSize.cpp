/*
 * Helpers for dialog units: a font's average character cell, and a rounded 64-bit multiply-divide
 * to scale by it.
 */
#include "AverageCharSize.h"

#include <QFontMetrics>
#include <QString>
#include <cstdint>
#include <limits>

QSize AverageCharSize(const QFontMetrics &metrics)
{
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Example: the 52 letters measuring 364 pixels give a width of 7.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

int MulDivRound(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t divisor = denominator;
    // A negative divisor is moved onto the product, so the rounding divides only by a positive
    // number. Example: 5 × 3 ÷ -2 becomes -15 ÷ 2, the magnitude 15 rounds to 8, giving -8.
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    // Integer rounding of |product| / divisor, then the sign back on: halves go away from zero.
    const std::int64_t magnitude = (product < 0 ? -product : product);
    const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
    const std::int64_t result = product < 0 ? -rounded : rounded;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}
