/*
 * Converts WGS84 degrees between doubles and whole billionths of a degree, and writes and reads
 * those billionths as decimal text. All the text work is done in integer arithmetic, so text
 * written by AppendKmlDegrees reads back through ReadKmlDegrees to the same number.
 */
#include "KmlCoordinates.h"

#include <cmath>

bool KmlDegrees(double x, double y, qint64 &longitude, qint64 &latitude)
{
    // Written so that NaN fails as well.
    if (!(y >= -90 && y <= 90) || !(x >= -360 && x <= 360))
        return false;
    // One turn brings the longitude within ±180: 190 becomes -170, and -200 becomes 160.
    if (x > 180)
        x -= 360;
    else if (x < -180)
        x += 360;
    // Example: 5.3876388889 rounds to 5387638889.
    longitude = std::llround(x * double(NanoPerDegree));
    latitude = std::llround(y * double(NanoPerDegree));
    return true;
}

void AppendKmlDegrees(char *&out, qint64 nano)
{
    if (nano < 0) {
        *out++ = '-';
        nano = -nano;
    }
    const qint64 whole = nano / NanoPerDegree;
    qint64 fraction = nano % NanoPerDegree;
    char digits[20];
    int n = 0;
    qint64 w = whole;
    do {
        digits[n++] = char('0' + w % 10);
        w /= 10;
    } while (w > 0);
    while (n > 0)
        *out++ = digits[--n];
    if (fraction == 0)
        return;
    // Trailing zeros are dropped: a fraction of 500000000 becomes 5 with one decimal, so -0.5 is
    // written.
    int decimals = 9;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    *out++ = '.';
    // The digits are filled from the right, which keeps leading zeros: a fraction of 5 with three
    // decimals is written as "005".
    for (int d = decimals - 1; d >= 0; --d) {
        out[d] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out += decimals;
}

bool ReadKmlDegrees(const char *begin, const char *end, qint64 &nano)
{
    const bool negative = begin < end && *begin == '-';
    if (negative)
        ++begin;
    qint64 whole = 0;
    const char *digits = begin;
    // A longitude has at most three digits before the point; a few more keep the sum exact.
    for (; begin < end && *begin >= '0' && *begin <= '9'; ++begin)
        if (begin - digits < 6)
            whole = whole * 10 + (*begin - '0');
        else
            return false;
    if (begin == digits)
        return false;
    qint64 fraction = 0;
    int decimals = 0;
    if (begin < end && *begin == '.') {
        for (++begin; begin < end && *begin >= '0' && *begin <= '9'; ++begin) {
            if (++decimals > 9)
                return false;
            fraction = fraction * 10 + (*begin - '0');
        }
        if (decimals == 0)
            return false;
        // The fraction is scaled up to nine decimals: "0.5" gives 5 with one decimal, which
        // becomes 500000000.
        for (int d = decimals; d < 9; ++d)
            fraction *= 10;
    }
    if (begin != end)
        return false;
    nano = whole * NanoPerDegree + fraction;
    if (negative)
        nano = -nano;
    return true;
}
