#include "NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace NumberFormat {

namespace {

// Adds one unit in the last place to a string of decimal digits (no sign, may hold a '.').
void IncrementDigits(std::string &digits)
{
    for (int k = int(digits.size()) - 1; k >= 0; --k) {
        char &ch = digits[size_t(k)];
        if (ch == '.')
            continue;
        if (ch == '9') {
            ch = '0';
        } else {
            ++ch;
            return;
        }
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

QString FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    // Fast path: up to 4 decimals, value times 10^decimals is exact in long double (a 53-bit
    // mantissa times at most 625 * 16 fits 64 bits), so llroundl rounds the exact value, with
    // ties away from zero.
    static const long double Pow10[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};
    if (decimals <= 4 && magnitude < 1e14) {
        const long long scaled = std::llroundl((long double)magnitude * Pow10[decimals]);
        // Digits from the right, at least one before the point. Tables and exports format
        // millions of numbers, so no printf and a single string.
        char text[48];
        char *const end = text + sizeof text;
        char *p = end;
        unsigned long long rest = static_cast<unsigned long long>(scaled);
        for (int written = 0; rest != 0 || written <= decimals; ++written) {
            if (written == decimals && decimals > 0)
                *--p = '.';
            *--p = char('0' + rest % 10);
            rest /= 10;
        }
        if (negative && scaled != 0)
            *--p = '-';
        return QString::fromLatin1(p, int(end - p));
    }

    // General path: print the value with 40 more decimals than asked: finer than the spacing of
    // doubles wherever a tie can occur, so the extra digits tell exactly whether the value lies
    // below, on or above the halfway point (glibc prints the exact binary value).
    const int extra = 40;
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals + extra, magnitude);
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%.*f", decimals + extra, magnitude);
    text.resize(size_t(length));

    const size_t cut = text.size() - size_t(extra);
    const char first = text[cut];
    std::string kept = text.substr(0, cut);
    if (decimals == 0 && !kept.empty() && kept.back() == '.')
        kept.pop_back();
    if (first >= '5')
        IncrementDigits(kept);

    const bool allZero = kept.find_first_not_of("0.") == std::string::npos;
    QString result = QString::fromLatin1(kept.c_str());
    if (negative && !allZero)
        result.prepend(QLatin1Char('-'));
    return result;
}

QString FormatShort(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Ten digits tell a coordinate from its neighbours; a number that needs an exponent is a slip
    // or a limit, which two digits name. "%g" writes "-1.8e+308" and "1.5e-05": the exponent goes
    // without its plus sign and leading zeros.
    const double magnitude = std::fabs(value);
    const bool exponent = magnitude >= 1e10 || (magnitude != 0 && magnitude < 1e-4);
    char text[32];
    std::snprintf(text, sizeof text, exponent ? "%.2g" : "%.10g", value);
    std::string out(text);
    const size_t e = out.find('e');
    if (e != std::string::npos) {
        size_t digits = e + 1;
        if (out[digits] == '+')
            out.erase(digits, 1);
        else if (out[digits] == '-')
            ++digits;
        while (digits + 1 < out.size() && out[digits] == '0')
            out.erase(digits, 1);
    }
    return QString::fromLatin1(out.c_str());
}

QString Format(const char *format, double value)
{
    // Only "%.Nf" is used by the program.
    if (format && format[0] == '%' && format[1] == '.') {
        char *end = nullptr;
        const long decimals = std::strtol(format + 2, &end, 10);
        if (end && end[0] == 'f' && end[1] == '\0' && decimals >= 0 && decimals < 30)
            return FormatFixed(value, int(decimals));
    }
    throw std::invalid_argument(std::string("unsupported number format: ") + (format ? format : ""));
}

int RoundHalfUp(double x)
{
    const double integral = std::trunc(x);
    if (!(integral >= double(std::numeric_limits<int32_t>::min())
          && integral <= double(std::numeric_limits<int32_t>::max())))
        throw std::range_error("RoundHalfUp: value outside the 32-bit integer range");
    int result = int(integral);
    if (x - integral >= 0.5) {
        if (result == std::numeric_limits<int32_t>::max())
            throw std::range_error("RoundHalfUp: value outside the 32-bit integer range");
        ++result;
    }
    return result;
}

long double RoundToDecimals(long double x, int decimals)
{
    const long double p = std::pow(10.0L, decimals);
    const long double y = x * p;
    const long double integral = std::trunc(y);
    const long double fraction = y - integral;
    return (integral + std::trunc(fraction * 2)) / p;
}

double RoundHalfEven(double x, int decimals)
{
    static const long double Pow10[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};
    if (!std::isfinite(x) || decimals < 0 || decimals > 4)
        throw std::invalid_argument("RoundHalfEven: 0 to 4 decimals of a finite value");
    // x times 10^decimals is exact in long double (see FormatFixed), so nearbyintl sees the
    // value itself; it rounds ties to even in the default rounding mode.
    const long double scaled = std::nearbyintl((long double)x * Pow10[decimals]);
    return double(scaled / Pow10[decimals]);
}

QString FormatDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QDate ParseDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
}

bool ParseDouble(const QString &text, double &value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok); // QString::toDouble uses the C locale
    if (ok && std::isfinite(v))
        value = v;
    return ok && std::isfinite(v);
}

bool FitsSingle(double value)
{
    return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}

bool ParseInt(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

bool IsInteger(const QString &text)
{
    int dummy = 0;
    return ParseInt(text, dummy);
}

} // namespace NumberFormat
