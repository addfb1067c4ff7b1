/*
 * Draws the SVG scaled to fit the page and turns the picture's <a> elements into clickable
 * rectangles. Load hands the file to the renderer, then ReadLinks reads the same file as XML to
 * record each link's address and its bounds in view-box coordinates; that step needs FRenderer set
 * first. PictureRect and LinkRect work out the places on the page from the current widget size on
 * each call, so hit tests, hover and painting follow a resize without stored geometry. FHover
 * holds the index of the enabled link under the mouse, or -1.
 */
#include "KorvalenWelcomePage.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

const QString MenuKey = QStringLiteral("menu=");
const QString XLinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");
constexpr int PictureMargin = 12;

} // namespace

TWelcomeLink WelcomeLinkTarget(const QString &url)
{
    // Only the text after the first "menu=" counts: "x?menu=open/" gives "open/", then "open", so
    // OpenProject.
    const int at = url.indexOf(MenuKey);
    if (at < 0)
        return TWelcomeLink::Navigate;
    QString word = url.mid(at + MenuKey.size());
    word.remove(QLatin1Char('/'));
    if (word == QLatin1String("new"))
        return TWelcomeLink::NewProject;
    if (word == QLatin1String("open"))
        return TWelcomeLink::OpenProject;
    return TWelcomeLink::Help;
}

TWelcomePage::TWelcomePage(QWidget *parent) : QWidget(parent)
{
    // Mouse tracking delivers mouseMoveEvent without a pressed button, which the hover frame
    // needs.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

TWelcomePage::~TWelcomePage() = default;

bool TWelcomePage::Load(const QString &fileName)
{
    // Cleared first, so a failed load leaves an empty page rather than the previous picture.
    Clear();
    auto *renderer = new QSvgRenderer(this);
    // A renderer that failed is deleted at once, so FRenderer is either null or a valid renderer.
    if (!renderer->load(fileName) || !renderer->isValid()) {
        delete renderer;
        return false;
    }
    // FRenderer must be set before ReadLinks, whose place lambda asks it for ids and bounds.
    FRenderer = renderer;
    ReadLinks(fileName);
    update();
    return true;
}

void TWelcomePage::Clear()
{
    delete FRenderer;
    FRenderer = nullptr;
    FLinks.clear();
    FHover = -1;
    unsetCursor();
    update();
}

bool TWelcomePage::Loaded() const
{
    return FRenderer != nullptr;
}

void TWelcomePage::ReadLinks(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The renderer keeps no ids of <a> elements, only of what they hold: a link is placed by
    // its own id when the renderer knows it, else by the first element inside it that has one.
    QXmlStreamReader xml(&file);
    QString url;      // the link being read
    int depth = 0;    // elements open inside it
    bool placed = false;
    // Records at most one rectangle per link: the first id, in file order, that the renderer knows
    // and whose transformed bounds are valid; a link none of whose ids qualify gets no rectangle.
    auto place = [this, &url, &placed](const QString &id) {
        if (placed || id.isEmpty() || !FRenderer->elementExists(id))
            return;
        const QRectF bounds = FRenderer->transformForElement(id).mapRect(FRenderer->boundsOnElement(id));
        if (bounds.isValid()) {
            FLinks.append({url, id, bounds});
            placed = true;
        }
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // depth counts the elements open inside the current <a>; when it falls back to zero the
        // link is finished. An <a> nested inside a link is handled as an ordinary child.
        if (token == QXmlStreamReader::EndElement && depth > 0) {
            if (--depth == 0)
                url.clear();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attrs = xml.attributes();
        const QString id = attrs.value(QStringLiteral("id")).toString();
        if (depth > 0) {
            ++depth;
            place(id);
            continue;
        }
        if (xml.name() != QLatin1String("a"))
            continue;
        // The xlink:href attribute is tried first, a plain href second.
        url = attrs.value(XLinkNamespace, QStringLiteral("href")).toString();
        if (url.isEmpty())
            url = attrs.value(QStringLiteral("href")).toString();
        depth = 1;
        placed = url.isEmpty(); // a link without an address has nothing to place
        place(id);
    }
}

QRectF TWelcomePage::PictureRect() const
{
    if (!FRenderer)
        return QRectF();
    // An 800×500 page leaves a 776×476 area; a 400×200 view box scales to 776×388 and is centred,
    // its top at y = 56.
    const QRectF area = QRectF(rect()).adjusted(PictureMargin, PictureMargin, -PictureMargin, -PictureMargin);
    QSizeF size = FRenderer->viewBoxF().size();
    if (size.isEmpty() || area.isEmpty())
        return QRectF();
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(area.center());
    return target;
}

QRectF TWelcomePage::LinkRect(int index) const
{
    const QRectF picture = PictureRect();
    if (index < 0 || index >= FLinks.size() || picture.isEmpty())
        return QRectF();
    const QRectF box = FRenderer->viewBoxF();
    // A linear map from view box to picture; the view box has a non-zero width and height here,
    // since PictureRect is empty otherwise.
    const double sx = picture.width() / box.width();
    const double sy = picture.height() / box.height();
    const QRectF &b = FLinks.at(index).Bounds;
    return QRectF(picture.left() + (b.left() - box.left()) * sx,
                  picture.top() + (b.top() - box.top()) * sy, b.width() * sx, b.height() * sy);
}

QString TWelcomePage::LinkAt(const QPointF &pos) const
{
    // Where rectangles overlap, the first link in file order wins; enabled or not is left to the
    // callers.
    for (int i = 0; i < FLinks.size(); ++i)
        if (LinkRect(i).contains(pos))
            return FLinks.at(i).Url;
    return QString();
}

bool TWelcomePage::IsEnabled(const QString &url) const
{
    // With LinkEnabled unset, every link is enabled.
    return !LinkEnabled || LinkEnabled(url);
}

QSize TWelcomePage::sizeHint() const
{
    return QSize(800, 500);
}

void TWelcomePage::paintEvent(QPaintEvent *)
{
    if (!FRenderer)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    FRenderer->render(&painter, PictureRect());
    for (int i = 0; i < FLinks.size(); ++i) {
        // Grown by one pixel on each side, both for the fade and for the hover frame.
        const QRectF r = LinkRect(i).adjusted(-1, -1, 1, 1);
        if (!IsEnabled(FLinks.at(i).Url)) {
            // Faded: the link is there but has nothing to do yet.
            painter.fillRect(r, QColor(255, 255, 255, 170));
        } else if (i == FHover) {
            painter.setPen(QPen(QColor(47, 93, 31), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(r, 8, 8);
        }
    }
}

void TWelcomePage::mouseMoveEvent(QMouseEvent *event)
{
    int hover = -1;
    // A disabled link never becomes FHover, so it gets neither the hand cursor nor the frame.
    for (int i = 0; i < FLinks.size() && hover < 0; ++i)
        if (LinkRect(i).contains(event->localPos()) && IsEnabled(FLinks.at(i).Url))
            hover = i;
    // Repaints only when the hovered link changes, not on every move.
    if (hover != FHover) {
        FHover = hover;
        if (hover >= 0)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TWelcomePage::leaveEvent(QEvent *event)
{
    // Leaving the page drops the hover, which no further move event would do.
    if (FHover >= 0) {
        FHover = -1;
        unsetCursor();
        update();
    }
    QWidget::leaveEvent(event);
}

void TWelcomePage::mouseReleaseEvent(QMouseEvent *event)
{
    // A click that reaches a link is not passed on to the base class; any other release is.
    if (event->button() == Qt::LeftButton) {
        const QString url = LinkAt(event->localPos());
        if (!url.isEmpty() && IsEnabled(url)) {
            emit linkClicked(url);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}
