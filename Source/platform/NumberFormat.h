#pragma once
// The one place where numbers and dates are turned into text and back. Always the C
// conventions: "." as decimal separator, no thousands separator, dates as yyyy/mm/dd,
// whatever the user's locale. Ties round away from zero everywhere (2.5 -> 3, -2.5 -> -3
// in text; RoundHalfUp has its own rule, see below).

#include <QDate>
#include <QString>

namespace NumberFormat {

// Formats with a fixed number of decimals ("%.0f", "%.1f", "%.2f" ...). The exact binary value
// is rounded; an exact tie rounds away from zero. A result that rounds to zero never shows "-0".
QString FormatFixed(double value, int decimals);

// A number as a person reads it in a message: at most ten significant digits, no trailing zeros
// ("4973930", "187369.11", "0.25"); a magnitude of 1e10 or more, or below 1e-4, with two digits
// and a short exponent ("-1.8e308", "9.6e-135", "1e12"); "nan", "inf" and "-inf" for the values
// that are no number.
QString FormatShort(double value);

// printf-like entry for the formats the program uses: "%.Nf" only.
QString Format(const char *format, double value);

// Integer part of x (towards zero) plus 1 when the fractional part is 0.5 or more; negative
// values are therefore truncated (-2.5 -> -2, -2.7 -> -2). Throws std::range_error when the
// integer part does not fit a 32-bit signed integer.
int RoundHalfUp(double x);

// x rounded to d decimals, halves away from zero (2.25 -> 2.3, -2.25 -> -2.3).
long double RoundToDecimals(long double x, int decimals);

// x rounded to d decimals (0..4) with halves to the even neighbour (0.125 -> 0.12,
// 0.135 -> 0.14 as far as the binary value is an exact tie).
double RoundHalfEven(double x, int decimals);

// Dates as yyyy/mm/dd.
QString FormatDate(const QDate &date);
QDate ParseDate(const QString &text);

// Parsing in the C conventions; surrounding blanks are allowed. False when the text is no number;
// "nan", "inf" and values beyond the range of a double are no numbers either.
bool ParseDouble(const QString &text, double &value);
// True for a finite value that a single-precision number holds without becoming infinite: what
// indicator values, weights and site-factor values may be.
bool FitsSingle(double value);
bool ParseInt(const QString &text, int &value);
// Integer check as the tables use it ("12" yes, "12.0", "", "1e3" no).
bool IsInteger(const QString &text);

} // namespace NumberFormat
