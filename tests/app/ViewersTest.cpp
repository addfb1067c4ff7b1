// The PDF viewer, the help window and the HTML popup, offscreen.

#include "ExternalUrl.h"
#include "KorvalenHelpForm.h"
#include "KorvalenPdfViewerForm.h"
#include "KorvalenWebForm.h"
#include "SettingsStore.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The shipped copy beside the program when the build made it, else the one in the sources.
QString ShippedPdf(const QString &name)
{
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Pdf/") + name);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(QFileInfo(QStringLiteral(__FILE__)).absolutePath())
        .filePath(QStringLiteral("../../Pdf/") + name);
}

// Share of pixels that are clearly not white.
double InkShare(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 ink = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (qGray(rgb.pixel(x, y)) < 160)
                ++ink;
    return double(ink) / (double(rgb.width()) * rgb.height());
}

// A PDF of some pages, each with a black block, made here so the test owns its page count.
QString MakePdf(const QTemporaryDir &dir, int pages)
{
    const QString path = dir.filePath(QStringLiteral("Pagina's.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, 2000, 2000), Qt::black);
    }
    painter.end();
    return path;
}

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class ViewersPdfTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ViewersPdfTest, ShippedDocumentOpensWithItsNameAsCaptionAndRendersText)
{
    const QString name = QString::fromUtf8(GetParam());
    const QString path = ShippedPdf(name + QStringLiteral(".pdf"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    TformKorvalenPdfViewer viewer;
    viewer.SetFilename(path);
    viewer.show(); // loading happens on showing
    EXPECT_TRUE(viewer.Loaded());
    EXPECT_TRUE(viewer.Problem().isEmpty());
    EXPECT_EQ(viewer.windowTitle(), name);
    ASSERT_GE(viewer.PageCount(), 1);

    const QImage page = viewer.RenderPage(0, 1.0);
    ASSERT_FALSE(page.isNull());
    // A4 at 96 dpi: 794 x 1123 device-independent pixels.
    const QSizeF size = QSizeF(page.size()) / page.devicePixelRatioF();
    EXPECT_NEAR(size.width(), 794, 3);
    EXPECT_NEAR(size.height(), 1123, 3);
    const double ink = InkShare(page);
    EXPECT_GT(ink, 0.005) << "text on the page";
    EXPECT_LT(ink, 0.5) << "a page, not a black box";
    EXPECT_TRUE(viewer.RenderPage(viewer.PageCount(), 1.0).isNull());
    EXPECT_TRUE(viewer.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    viewer.GoToPage(viewer.PageCount() - 1);
    EXPECT_EQ(viewer.CurrentPage(), viewer.PageCount() - 1);
    viewer.GoToPage(0);
    EXPECT_EQ(viewer.CurrentPage(), 0);

    const double zoom = viewer.Zoom();
    viewer.SetZoom(zoom * 2);
    EXPECT_DOUBLE_EQ(viewer.Zoom(), zoom * 2);
    viewer.close();
}

INSTANTIATE_TEST_SUITE_P(Viewers, ViewersPdfTest,
                         ::testing::Values("Algemene Gebruiksvoorwaarden Korvalen",
                                           "Privacyverklaring Korvalen"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] == 'A' ? "Gebruiksvoorwaarden"
                                                                     : "Privacyverklaring");
                         });

// Freeing an active viewer takes the focus from its page box while the window is half gone.
TEST(ViewersPdf, FreeingAnActiveViewerIsSafe)
{
    QTemporaryDir dir;
    auto viewer = std::make_unique<TformKorvalenPdfViewer>();
    viewer->SetFilename(MakePdf(dir, 3));
    viewer->show();
    ASSERT_EQ(viewer->PageCount(), 3) << "the page box is enabled only with pages to go to";
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Pagina's"));
    viewer->GoToPage(2);
    EXPECT_EQ(viewer->CurrentPage(), 2);
    QApplication::setActiveWindow(viewer.get());
    auto *pageBox = viewer->findChild<QSpinBox *>(QStringLiteral("edtPage"));
    ASSERT_NE(pageBox, nullptr);
    EXPECT_EQ(pageBox->value(), 3);
    pageBox->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), pageBox);
    viewer.reset();
    SUCCEED();
}

TEST(ViewersPdf, UnreadableFileIsSaidInsideTheWindow)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("Kapot.pdf"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\nniet echt een pdf");
    }
    for (const QString &path : {broken, dir.filePath(QStringLiteral("Ontbreekt.pdf"))}) {
        TformKorvalenPdfViewer viewer;
        viewer.SetFilename(path);
        viewer.show();
        EXPECT_FALSE(viewer.Loaded());
        EXPECT_EQ(viewer.PageCount(), 0);
        EXPECT_TRUE(viewer.Problem().contains(QFileInfo(path).fileName())) << viewer.Problem().toStdString();
        EXPECT_EQ(viewer.windowTitle(), QFileInfo(path).completeBaseName());
        viewer.GoToPage(3); // nothing to go to; must not fail
        viewer.close();
    }
}

// --- HTML popup ----------------------------------------------------------------------------

class ViewersWebTest : public ::testing::Test
{
protected:
    void TearDown() override { FlushDeletes(); }
    QWidget FOwner;
};

TEST_F(ViewersWebTest, OneInstancePerOwnerFreedWhenClosed)
{
    EXPECT_EQ(TformKorvalenWeb::Find(&FOwner), nullptr);
    QPointer<TformKorvalenWeb> popup = TformKorvalenWeb::FindOrCreate(&FOwner);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->objectName(), QStringLiteral("formKorvalenWeb"));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(TformKorvalenWeb::FindOrCreate(&FOwner), popup.data());
    QWidget otherOwner;
    EXPECT_NE(TformKorvalenWeb::FindOrCreate(&otherOwner), popup.data());

    popup->close();
    EXPECT_EQ(TformKorvalenWeb::Find(&FOwner), nullptr) << "a closing popup is not handed out";
    TformKorvalenWeb *fresh = TformKorvalenWeb::FindOrCreate(&FOwner);
    EXPECT_NE(fresh, popup.data());
    FlushDeletes();
    EXPECT_TRUE(popup.isNull()) << "freed when closed";
    EXPECT_EQ(TformKorvalenWeb::Find(&FOwner), fresh);
}

TEST_F(ViewersWebTest, ShowsTheLastTextOnlyAndRunsNoScript)
{
    TformKorvalenWeb *popup = TformKorvalenWeb::FindOrCreate(&FOwner);
    popup->setWindowTitle(QStringLiteral(" Kaart element 12"));
    popup->SetHTML(QStringLiteral("<p>Eerste tekst</p>"));
    popup->SetHTML(QStringLiteral("<h3>Kwel</h3><p>Waarde <b>3.5</b></p>"
                                  "<script>document.write('SCRIPTLIEP')</script>"
                                  "<p onclick=\"alert('x')\">Einde</p>"));
    const QString text = popup->WB->toPlainText();
    EXPECT_FALSE(text.contains(QStringLiteral("Eerste tekst")));
    EXPECT_TRUE(text.contains(QStringLiteral("Kwel")));
    EXPECT_TRUE(text.contains(QStringLiteral("3.5")));
    EXPECT_TRUE(text.contains(QStringLiteral("Einde")));
    EXPECT_FALSE(text.contains(QStringLiteral("SCRIPTLIEP")));
    EXPECT_TRUE(popup->WB->isReadOnly());
}

TEST_F(ViewersWebTest, ReadsNothingFromDiskOrNetworkForTheText)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("beeld.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));

    TformKorvalenWeb *popup = TformKorvalenWeb::FindOrCreate(&FOwner);
    QTextBrowser plain; // what an unguarded browser would do with the same address
    ASSERT_TRUE(plain.loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(png)).isValid());

    for (const QUrl &url : {QUrl::fromLocalFile(png), QUrl(QStringLiteral("http://127.0.0.1:9/x.png")),
                            QUrl(QStringLiteral("beeld.png"))})
        EXPECT_FALSE(popup->WB->loadResource(QTextDocument::ImageResource, url).isValid())
            << url.toString().toStdString();
    EXPECT_FALSE(popup->WB->loadResource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(png)).isValid());

    // An image written into the text itself is shown.
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QUrl inline_(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(file.readAll().toBase64()));
    EXPECT_TRUE(popup->WB->loadResource(QTextDocument::ImageResource, inline_).isValid());
}

TEST_F(ViewersWebTest, WebLinksGoToTheDefaultBrowserAndNothingElseIsOpened)
{
    QList<QUrl> opened;
    TScopedUrlOpener opener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    TformKorvalenWeb *popup = TformKorvalenWeb::FindOrCreate(&FOwner);
    popup->SetHTML(QStringLiteral("<a href=\"https://example.org/a\">a</a>"));
    emit popup->WB->anchorClicked(QUrl(QStringLiteral("https://example.org/a")));
    emit popup->WB->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit popup->WB->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});
    EXPECT_TRUE(popup->WB->toPlainText().contains(QLatin1Char('a'))) << "the popup itself stays put";
}

TEST_F(ViewersWebTest, PlacementIsKeptPerWindow)
{
    OpenSettings()->remove(QStringLiteral("formKorvalenWeb"));
    TformKorvalenWeb *popup = TformKorvalenWeb::FindOrCreate(&FOwner);
    const QRect placed(137, 151, 333, 222);
    popup->setGeometry(placed);
    const QRect before = popup->geometry();
    popup->close();
    FlushDeletes();
    EXPECT_TRUE(OpenSettings()->contains(TWindowPlacement::SettingsKey(QStringLiteral("formKorvalenWeb"))));
    EXPECT_FALSE(OpenSettings()->contains(TWindowPlacement::SettingsKey(QStringLiteral("formKorvalenHelp"))));

    TformKorvalenWeb *again = TformKorvalenWeb::FindOrCreate(&FOwner);
    EXPECT_EQ(again->geometry(), before);
}

// A table as the map's information popup shows it, with real type names.
QString InformationTable()
{
    QString rows;
    const char *const types[][3] = {{"12A", "Helmduinen met Duinriet", "Helmduinen"},
                                    {"27B", "Kweldergrasland met Zeekraal", "Kweldergrasland van de hoge kwelder"},
                                    {"09C", "Vochtig hooiland", "Dotterbloemhooiland"}};
    for (const auto &type : types)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>30</td><td>5.25</td><td>KV01</td><td>%3</td><td>%3</td></tr>")
                    .arg(QString::fromUtf8(type[0]), QString::fromUtf8(type[1]), QString::fromUtf8(type[2]));
    return QStringLiteral("<html><head><style>body {border:none;;margin:1;font-family:Arial;font-size:6pt;"
                          "overflow-y:auto}table {border-collapse:collapse;margin-bottom:1px}td, th{padding:4px; "
                          "font-size:10pt}</style></head><body><table border=\"1\"><tr><td colspan=\"3\">"
                          "Indicatiewaarde vlak</td><td colspan=\"4\">5.3</td></tr>")
           + rows + QStringLiteral("</table></body></html>");
}

// The words of the text that a line break cuts in two.
QStringList BrokenWords(QTextDocument &document)
{
    document.documentLayout()->documentSize(); // laid out
    QStringList broken;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout *layout = block.layout();
        for (int i = 0; layout && i + 1 < layout->lineCount(); ++i) {
            const int end = layout->lineAt(i).textStart() + layout->lineAt(i).textLength();
            if (end > 0 && end < text.size() && text.at(end - 1).isLetterOrNumber() && text.at(end).isLetterOrNumber())
                broken << text;
        }
    }
    return broken;
}

// The popup wraps only between words and grows with its table (within the screen), so that it
// reads without scrolling sideways.
TEST_F(ViewersWebTest, WrapsBetweenWordsAndGrowsWithItsTable)
{
    TformKorvalenWeb *popup = TformKorvalenWeb::FindOrCreate(&FOwner);
    const QSize before = popup->size();
    popup->SetHTML(InformationTable());
    QCoreApplication::processEvents();
    const QRect area = TWindowPlacement::AvailableArea(popup);
    EXPECT_GE(popup->width(), before.width());
    EXPECT_EQ(popup->WB->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(BrokenWords(*popup->WB->document()), QStringList());
    EXPECT_TRUE(area.contains(popup->frameGeometry()));

    // A short text after it: as narrow as that text, not left wide and mostly empty.
    const QSize grown = popup->size();
    popup->SetHTML(QStringLiteral("<p>Kwel</p>"));
    EXPECT_LT(popup->width(), grown.width() / 2);
}

// Opened beside the clicked point, within the screen, wherever on the screen the click was; an
// open popup stays where it is unless it covers the next point.
TEST_F(ViewersWebTest, OpensBesideTheClickedPointWithinTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint points[] = {area.center(), area.topLeft() + QPoint(5, 5), area.bottomRight() - QPoint(5, 5),
                             QPoint(area.right() - 5, area.top() + 5), QPoint(area.left() + 5, area.bottom() - 5)};
    for (const QPoint &point : points) {
        SCOPED_TRACE(std::to_string(point.x()) + "," + std::to_string(point.y()));
        auto *popup = new TformKorvalenWeb(&FOwner);
        popup->SetHTML(QStringLiteral("<p>Kwel</p>"));
        popup->ShowNear(point);
        QCoreApplication::processEvents();
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(area.contains(popup->frameGeometry()));
        EXPECT_FALSE(popup->frameGeometry().contains(point));
        popup->close();
        FlushDeletes();
    }

    auto *popup = new TformKorvalenWeb(&FOwner);
    popup->ShowNear(area.topLeft() + QPoint(5, 5));
    QCoreApplication::processEvents();
    const QPoint placed = popup->pos();
    popup->ShowNear(area.bottomRight() - QPoint(5, 5)); // not under the popup: it stays
    EXPECT_EQ(popup->pos(), placed);
    const QPoint covered = popup->frameGeometry().center();
    popup->ShowNear(covered); // under it: it moves aside
    EXPECT_FALSE(popup->frameGeometry().contains(covered));
    popup->close();
}

// --- help window ---------------------------------------------------------------------------

TEST(ViewersHelp, OpensTheHelpPageOnceAndStaysSingle)
{
    QList<QUrl> opened;
    TScopedUrlOpener opener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    QWidget owner;
    QPointer<TformKorvalenHelp> help = TformKorvalenHelp::ShowHelp(&owner);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), QStringLiteral(" Help"));
    EXPECT_EQ(help->objectName(), QStringLiteral("formKorvalenHelp"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(opened[0].path().endsWith(QStringLiteral("/korvalen/help/index.html")));
    EXPECT_EQ(opened[0], TformKorvalenHelp::HelpUrl());
    EXPECT_TRUE(help->BrowserOpened());
    EXPECT_TRUE(help->WB->toPlainText().contains(TformKorvalenHelp::HelpUrl().toString()));

    EXPECT_EQ(TformKorvalenHelp::ShowHelp(&owner), help.data()) << "a second F1 does nothing";
    EXPECT_EQ(opened.size(), 1);

    help->close();
    FlushDeletes();
    EXPECT_TRUE(help.isNull());
    TformKorvalenHelp::ShowHelp(&owner);
    EXPECT_EQ(opened.size(), 2);
    FlushDeletes();
}

TEST(ViewersHelp, BrowserThatDoesNotStartLeavesTheLink)
{
    TScopedUrlOpener opener([](const QUrl &) { return false; });
    QWidget owner;
    TformKorvalenHelp *help = TformKorvalenHelp::ShowHelp(&owner);
    EXPECT_FALSE(help->BrowserOpened());
    EXPECT_TRUE(help->WB->toPlainText().contains(QStringLiteral("kon niet worden gestart")));
    EXPECT_TRUE(help->WB->toPlainText().contains(TformKorvalenHelp::HelpUrl().toString()));
}

} // namespace
