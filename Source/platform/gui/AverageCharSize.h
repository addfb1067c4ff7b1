#pragma once
// Dialog units: dialogs built in code size themselves from the font's average character, so
// they keep their proportions whatever font and screen scaling the user has.

#include <QSize>

class QFontMetrics;

// Average character of a font: the width of "A".."Z" followed by "a".."z" divided by 52
// (integer division), and the font's text height.
QSize AverageCharSize(const QFontMetrics &metrics);

// number × numerator ÷ denominator in 64 bits, rounded to the nearest integer with halves
// away from zero (50 × 7 ÷ 4 = 87.5 gives 88). A zero denominator or a result outside the int
// range gives -1 rather than a crash.
int MulDivRound(int number, int numerator, int denominator);
