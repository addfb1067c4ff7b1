// The welcome page: an SVG picture drawn by QtSvg with its links found by the program's own
// reading of the <a> elements.
#include "FuzzSupport.h"

#include "KorvalenWelcomePage.h"

#include <QImage>
#include <QPainter>

KORVALEN_FUZZ_START(Widgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::InputFile(data, size, QStringLiteral("Korvalen.svg"));
    TWelcomePage page;
    page.resize(320, 240);
    if (!page.Load(path))
        return 0;
    for (int k = 0; k < page.Links().size(); ++k) {
        const QRectF rect = page.LinkRect(k);
        (void)page.LinkAt(rect.center());
        (void)WelcomeLinkTarget(page.Links().at(k).Url);
    }
    (void)page.LinkAt(QPointF(10, 10));
    QImage image(320, 240, QImage::Format_ARGB32);
    QPainter painter(&image);
    page.render(&painter);
    return 0;
}
