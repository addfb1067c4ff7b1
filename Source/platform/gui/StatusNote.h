#pragma once
// Notes in a status bar pane that read whole however narrow the pane is: a pane of one line cuts
// a long note at its edge, and a pane that wraps by itself makes the status bar as tall as its
// narrowest wrapping would need. The note is broken between its words into lines that fit the
// pane as it is when the note comes, and the pane's tooltip holds it as it was told.

#include <QString>

class QFontMetrics;
class QLabel;

// text broken between words into lines at most width pixels wide (its own line breaks kept); a
// word wider than that, such as a web address, is shortened in its middle with "…".
QString WrapToWidth(const QString &text, const QFontMetrics &metrics, int width);

// Shows note in the pane, wrapped to the pane's width, and whole in its tooltip. The pane takes
// the width its neighbours leave it from then on.
void ShowNote(QLabel &pane, const QString &note);
