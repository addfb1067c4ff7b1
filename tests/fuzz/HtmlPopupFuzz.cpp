// The HTML popup: the text that map attributes put into it, inline images included, shown and
// drawn (no script runs and nothing is fetched).
#include "FuzzSupport.h"

#include "KorvalenWebForm.h"

#include <QImage>
#include <QPainter>

KORVALEN_FUZZ_START(Widgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TformKorvalenWeb *popup = [] {
        auto *form = new TformKorvalenWeb(nullptr);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(300, 200);
        return form;
    }();
    popup->SetHTML(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    QImage image(300, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    popup->render(&painter);
    return 0;
}
