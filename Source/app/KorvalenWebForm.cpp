#include "KorvalenWebForm.h"

#include "ExternalUrl.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QImage>
#include <QTextDocument>
#include <QVBoxLayout>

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
