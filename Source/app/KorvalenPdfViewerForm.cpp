/*
 * Loads a PDF with Poppler when the window is shown and renders every page to an image in a label,
 * stacked one below the other inside a scroll area. The page in view is never stored: it is
 * derived from the vertical scroll bar and the labels' geometry. So moving to a page is a scroll,
 * and every scroll, zoom or render ends in UpdateNavigation. A zoom change renders all pages again
 * and scrolls back to the page that was in view. A file that cannot be opened leaves no page
 * labels, and the problem label inside the scroll area takes their place.
 */
#include "KorvalenPdfViewerForm.h"

#include "WindowPlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <poppler-qt5.h>

#include <algorithm>
#include <cmath>

namespace {

// Rendering uses ScreenDpi × zoom × device pixel ratio; for example, zoom 1.5 on a screen with
// ratio 2 renders at 96 × 1.5 × 2 = 288 dpi.
constexpr double ScreenDpi = 96.0;
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 4.0;
// Used for the layout's spacing and margins, and also as the offset when scrolling to a page, so a
// page's top lands one spacing below the top of the view; CurrentPage allows the same slack.
constexpr int PageSpacing = 12;

QToolButton *MakeButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TformKorvalenPdfViewer::TformKorvalenPdfViewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formKorvalenPdfViewer"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(820, 900);

    auto *bar = new QHBoxLayout;
    btnFirst = MakeButton(this, QStyle::SP_MediaSkipBackward, QStringLiteral("Eerste pagina"));
    btnPrevious = MakeButton(this, QStyle::SP_ArrowUp, QStringLiteral("Vorige pagina"));
    btnNext = MakeButton(this, QStyle::SP_ArrowDown, QStringLiteral("Volgende pagina"));
    btnLast = MakeButton(this, QStyle::SP_MediaSkipForward, QStringLiteral("Laatste pagina"));
    edtPage = new QSpinBox(this);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    // Stays 1 to 1 until UpdateNavigation widens it to the page count.
    edtPage->setRange(1, 1);
    lblPageCount = new QLabel(this);
    btnZoomOut = new QToolButton(this);
    btnZoomOut->setText(QStringLiteral("\u2212"));
    btnZoomOut->setToolTip(QStringLiteral("Uitzoomen"));
    btnZoomIn = new QToolButton(this);
    btnZoomIn->setText(QStringLiteral("+"));
    btnZoomIn->setToolTip(QStringLiteral("Inzoomen"));
    btnZoomWidth = new QToolButton(this);
    btnZoomWidth->setText(QStringLiteral("Paginabreedte"));
    lblZoom = new QLabel(this);
    bar->addWidget(btnFirst);
    bar->addWidget(btnPrevious);
    bar->addWidget(new QLabel(QStringLiteral("Pagina"), this));
    bar->addWidget(edtPage);
    bar->addWidget(lblPageCount);
    bar->addWidget(btnNext);
    bar->addWidget(btnLast);
    bar->addStretch(1);
    bar->addWidget(btnZoomOut);
    bar->addWidget(lblZoom);
    bar->addWidget(btnZoomIn);
    bar->addWidget(btnZoomWidth);

    FScroll = new QScrollArea(this);
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FScroll->setBackgroundRole(QPalette::Dark);
    FPages = new QWidget;
    FPagesLayout = new QVBoxLayout(FPages);
    FPagesLayout->setSpacing(PageSpacing);
    FPagesLayout->setContentsMargins(PageSpacing, PageSpacing, PageSpacing, PageSpacing);
    FPagesLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The problem label is the first widget in the pages layout, and page labels are added after
    // it, so it stays above them while hidden.
    FProblem = new QLabel(FPages);
    FProblem->setObjectName(QStringLiteral("lblProblem"));
    FProblem->setWordWrap(true);
    FProblem->setForegroundRole(QPalette::BrightText);
    FProblem->hide();
    FPagesLayout->addWidget(FProblem);
    FScroll->setWidget(FPages);
    FScroll->setWidgetResizable(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(FScroll, 1);

    connect(btnFirst, &QToolButton::clicked, this, [this] { GoToPage(0); });
    connect(btnPrevious, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { GoToPage(PageCount() - 1); });
    // The box counts from 1 and GoToPage from 0; GoToPage clamps a number past either end.
    connect(edtPage, &QSpinBox::editingFinished, this, [this] { GoToPage(edtPage->value() - 1); });
    // Each step multiplies or divides by 1.25 (1.0 → 1.25 → 1.5625); SetZoom clamps to 0.25–4.0.
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { SetZoom(FZoom * 1.25); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { SetZoom(FZoom / 1.25); });
    connect(btnZoomWidth, &QToolButton::clicked, this, &TformKorvalenPdfViewer::ZoomToWidth);
    // Scrolling by wheel or bar moves the page box and the button states along with it.
    connect(FScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TformKorvalenPdfViewer::UpdateNavigation);

    TWindowPlacement::Attach(this);
    // With no document yet this shows "van 0" and disables navigation and zoom.
    UpdateNavigation();
}

TformKorvalenPdfViewer::~TformKorvalenPdfViewer()
{
    // QDialog's destructor still hides the window, and the focus leaving the page box would call
    // back into this object after its members are gone.
    edtPage->disconnect(this);
    FScroll->verticalScrollBar()->disconnect(this);
}

void TformKorvalenPdfViewer::SetFilename(const QString &filename)
{
    FFilename = filename;
}

void TformKorvalenPdfViewer::showEvent(QShowEvent *event)
{
    // Loads when the filename changed since the last attempt, or when nothing was ever tried (no
    // document and no problem shown). A file that failed keeps its message and is not tried again
    // on a later show unless the name changes.
    if (FLoadedFilename != FFilename || (!FDocument && FProblem->isHidden()))
        LoadFile();
    QDialog::showEvent(event);
}

bool TformKorvalenPdfViewer::LoadFile()
{
    // Set before the attempt, so a file that fails also counts as tried.
    FLoadedFilename = FFilename;
    FDocument.reset();
    setWindowTitle(QFileInfo(FFilename).completeBaseName());

    std::unique_ptr<Poppler::Document> document;
    if (!FFilename.isEmpty() && QFileInfo(FFilename).isFile())
        document.reset(Poppler::Document::load(FFilename));
    // A locked (password-protected) document or one with no pages is reported like an unreadable
    // one.
    if (!document || document->isLocked() || document->numPages() < 1) {
        ShowProblem(QStringLiteral("Het bestand '%1' kan niet worden geopend.")
                        .arg(QDir::toNativeSeparators(FFilename)));
        return false;
    }
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    FDocument = std::move(document);
    FProblem->hide();
    FProblem->clear();
    RenderPages();
    return true;
}

void TformKorvalenPdfViewer::ShowProblem(const QString &text)
{
    // Removing the page labels leaves the message as the only content of the scroll area.
    qDeleteAll(FPageLabels);
    FPageLabels.clear();
    FProblem->setText(text);
    FProblem->show();
    UpdateNavigation();
}

QString TformKorvalenPdfViewer::Problem() const
{
    return FProblem->isHidden() ? QString() : FProblem->text();
}

int TformKorvalenPdfViewer::PageCount() const
{
    return FDocument ? FDocument->numPages() : 0;
}

QImage TformKorvalenPdfViewer::RenderPage(int page, double zoom) const
{
    if (!FDocument || page < 0 || page >= FDocument->numPages())
        return QImage();
    std::unique_ptr<Poppler::Page> p(FDocument->page(page));
    if (!p)
        return QImage();
    // The image is rendered in physical pixels and tagged with the ratio, so it is drawn at its
    // logical size and stays sharp on high-density screens.
    const double ratio = devicePixelRatioF();
    const double dpi = ScreenDpi * zoom * ratio;
    QImage image = p->renderToImage(dpi, dpi);
    image.setDevicePixelRatio(ratio);
    return image;
}

void TformKorvalenPdfViewer::RenderPages()
{
    // Taken before the labels are deleted; afterwards CurrentPage would return 0 and the view
    // would jump to the first page.
    const int current = CurrentPage();
    qDeleteAll(FPageLabels);
    FPageLabels.clear();
    for (int i = 0; i < PageCount(); ++i) {
        auto *label = new QLabel(FPages);
        label->setPixmap(QPixmap::fromImage(RenderPage(i, FZoom)));
        label->setAlignment(Qt::AlignCenter);
        FPagesLayout->addWidget(label, 0, Qt::AlignHCenter);
        FPageLabels << label;
    }
    // Resizes the container to the new pages before GoToPage computes a scroll position.
    FPages->adjustSize();
    GoToPage(current);
    UpdateNavigation();
}

int TformKorvalenPdfViewer::CurrentPage() const
{
    if (FPageLabels.isEmpty())
        return 0;
    // Pages just rendered have no place until the layout has run.
    FPagesLayout->activate();
    const QScrollBar *bar = FScroll->verticalScrollBar();
    // Scrolled to the end, the last page is the one being read even when its top cannot reach
    // the top of the view.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return int(FPageLabels.size()) - 1;
    // Picks the last label whose top is at or above the view top plus one spacing. For example,
    // with tops 12 and 1136 and the bar at 1124, 1136 ≤ 1136 gives page 1, which is exactly where
    // GoToPage(1) puts the bar.
    const int top = bar->value();
    int page = 0;
    for (int i = 0; i < FPageLabels.size(); ++i)
        if (FPageLabels[i]->geometry().top() <= top + PageSpacing)
            page = i;
    return page;
}

void TformKorvalenPdfViewer::GoToPage(int page)
{
    if (FPageLabels.isEmpty())
        return;
    // Previous on the first page asks for −1 and stays on page 0.
    page = std::clamp(page, 0, int(FPageLabels.size()) - 1);
    // Brings the label geometry up to date before it is read.
    FPagesLayout->activate();
    FScroll->verticalScrollBar()->setValue(FPageLabels[page]->geometry().top() - PageSpacing);
    UpdateNavigation();
}

void TformKorvalenPdfViewer::SetZoom(double zoom)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Pressing "+" at 4.0 clamps back to 4.0 and renders nothing again.
    if (std::abs(zoom - FZoom) < 1e-9)
        return;
    FZoom = zoom;
    if (FDocument)
        RenderPages();
    UpdateNavigation();
}

void TformKorvalenPdfViewer::ZoomToWidth()
{
    if (!FDocument)
        return;
    std::unique_ptr<Poppler::Page> page(FDocument->page(CurrentPage()));
    if (!page)
        return;
    // The width is in points, 1/72 inch. An A4 page of 595 pt is 595 / 72 × 96 ≈ 793 px at zoom 1,
    // so 700 px available gives a zoom of about 0.88. The available width subtracts both margins
    // and a scroll bar's width.
    const double widthPoints = page->pageSizeF().width();
    const int available = FScroll->viewport()->width() - 2 * PageSpacing
                          - FScroll->verticalScrollBar()->sizeHint().width();
    if (widthPoints > 0 && available > 0)
        SetZoom(available / (widthPoints / 72.0 * ScreenDpi));
}

void TformKorvalenPdfViewer::UpdateNavigation()
{
    const int count = PageCount();
    const int current = CurrentPage();
    // The box is set from the scroll position, so its signals are blocked while it changes.
    edtPage->blockSignals(true);
    edtPage->setRange(1, std::max(1, count));
    edtPage->setValue(current + 1);
    edtPage->blockSignals(false);
    // The range never drops below 1, so an empty viewer still shows a valid value.
    edtPage->setEnabled(count > 1);
    lblPageCount->setText(QStringLiteral("van %1").arg(count));
    btnFirst->setEnabled(current > 0);
    btnPrevious->setEnabled(current > 0);
    btnNext->setEnabled(current + 1 < count);
    btnLast->setEnabled(current + 1 < count);
    lblZoom->setText(QStringLiteral("%1%").arg(qRound(FZoom * 100)));
    btnZoomIn->setEnabled(FDocument && FZoom < MaxZoom);
    btnZoomOut->setEnabled(FDocument && FZoom > MinZoom);
    btnZoomWidth->setEnabled(FDocument != nullptr);
}
