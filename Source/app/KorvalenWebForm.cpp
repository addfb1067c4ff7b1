#include "KorvalenWebForm.h"

#include "ExternalUrl.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const QString WebFormName = QStringLiteral("formKorvalenWeb");
}

TKorvalenWebBrowser::TKorvalenWebBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("WB"));
    setReadOnly(true);
    // Links never navigate inside the popup; web links go to the default browser.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Names such as "Kweldergrasland" break between words only, never inside one.
    setWordWrapMode(QTextOption::WordWrap);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            OpenExternalUrl(url);
    });
}

QVariant TKorvalenWebBrowser::loadResource(int type, const QUrl &name)
{
    // The text comes from map attributes and the like: it must not make the program read files
    // (style sheets, images) from the disk or elsewhere. Inline data: images stay possible.
    if (type != QTextDocument::ImageResource
        || name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return QVariant();
    // data:[<media type>][;base64],<bytes>
    const QByteArray path = name.path(QUrl::FullyEncoded).toLatin1();
    const int comma = path.indexOf(',');
    if (comma < 0)
        return QVariant();
    const QByteArray header = path.left(comma);
    const QByteArray payload = path.mid(comma + 1);
    const QByteArray decoded = QByteArray::fromPercentEncoding(payload);
    const QByteArray bytes = header.endsWith(";base64") ? QByteArray::fromBase64(decoded) : decoded;
    const QImage image = QImage::fromData(bytes);
    return image.isNull() ? QVariant() : QVariant(image);
}

TformKorvalenWeb::TformKorvalenWeb(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(WebFormName);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 320);
    WB = new TKorvalenWebBrowser(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WB);
    TWindowPlacement::Attach(this);
}

void TformKorvalenWeb::SetHTML(const QString &html)
{
    WB->clear();
    WB->setHtml(html);
    FitToContent();
}

void TformKorvalenWeb::FitToContent()
{
    const QRect area = TWindowPlacement::AvailableArea(this);
    if (area.isEmpty())
        return;
    // A popup over most of the screen would hide the map it tells about.
    const int maxWidth = area.width() * 2 / 3, maxHeight = area.height() * 2 / 3;
    const int chrome = 2 * WB->frameWidth() + 2;
    const int scrollBar = WB->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, WB->verticalScrollBar());
    // The content laid out without a width limit (as wide as its tables want to be), and as
    // narrow as it goes with every word whole; the narrowest is given even beyond the limit, so
    // that nothing has to be scrolled to sideways.
    std::unique_ptr<QTextDocument> probe(WB->document()->clone());
    probe->setTextWidth(-1);
    const int natural = int(std::ceil(probe->size().width())) + chrome + scrollBar;
    probe->setTextWidth(1);
    const int narrowest = int(std::ceil(probe->size().width())) + chrome + scrollBar;
    // As wide and as high as the content of each click, no more: a popup left wide by a long name
    // before would stand mostly empty beside the map.
    const int width = std::max(std::min(natural, maxWidth), std::min(narrowest, area.width()));
    probe->setTextWidth(width - chrome - scrollBar);
    const int tall = int(std::ceil(probe->size().height())) + chrome;
    const int height = std::min(tall, maxHeight);
    if (width != this->width() || height != this->height()) {
        resize(width, height);
        if (isVisible())
            TWindowPlacement::KeepOnScreen(this);
    }
}

void TformKorvalenWeb::ShowNear(const QPoint &globalPoint)
{
    if (!isVisible()) {
        TWindowPlacement::PlaceBeside(this, globalPoint);
        show();
    } else if (frameGeometry().contains(globalPoint)) {
        TWindowPlacement::PlaceBeside(this, globalPoint);
    }
}

void TformKorvalenWeb::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Freed only when control returns to the event loop: until then a lookup must not hand out
    // the window that is going away.
    if (event->isAccepted())
        FClosing = true;
}

TformKorvalenWeb *TformKorvalenWeb::Find(QWidget *owner)
{
    if (!owner)
        return nullptr;
    const auto forms = owner->findChildren<TformKorvalenWeb *>(WebFormName, Qt::FindDirectChildrenOnly);
    for (TformKorvalenWeb *form : forms)
        if (!form->FClosing)
            return form;
    return nullptr;
}

TformKorvalenWeb *TformKorvalenWeb::FindOrCreate(QWidget *owner)
{
    TformKorvalenWeb *form = Find(owner);
    if (!form) {
        form = new TformKorvalenWeb(owner);
        form->show();
    }
    return form;
}
