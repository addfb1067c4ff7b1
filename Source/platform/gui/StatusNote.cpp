#include "StatusNote.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

QString WrapToWidth(const QString &text, const QFontMetrics &metrics, int width)
{
    if (width <= 0)
        return text;
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (metrics.horizontalAdvance(word) > width)
                word = metrics.elidedText(word, Qt::ElideMiddle, width);
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

void ShowNote(QLabel &pane, const QString &note)
{
    // The pane takes the width the panes beside it leave, whatever its lines: a note that asked
    // for more would cut their texts instead.
    pane.setSizePolicy(QSizePolicy::Ignored, pane.sizePolicy().verticalPolicy());
    pane.setText(WrapToWidth(note, pane.fontMetrics(), pane.contentsRect().width() - 2 * pane.margin()));
    pane.setToolTip(note);
}
