#pragma once
// The viewer of the PDF documents that ship with the program (terms of use, privacy statement).
// The caller sets Filename and shows the window modally; it loads the file when it is shown and
// takes the file's name, without folder and extension, as its caption. Pages are rendered to
// images and shown one below the other; the bar above them moves between pages and zooms.
// A file that cannot be read is said so inside the window, not in a message box.

#include <QDialog>
#include <QImage>
#include <QString>
#include <QVector>
#include <memory>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace Poppler {
class Document;
}

class TformKorvalenPdfViewer : public QDialog
{
    Q_OBJECT
public:
    explicit TformKorvalenPdfViewer(QWidget *parent = nullptr);
    ~TformKorvalenPdfViewer() override;

    QString Filename() const { return FFilename; }
    void SetFilename(const QString &filename);

    // Loads Filename now (showing does it too). False when it cannot be read.
    bool LoadFile();
    bool Loaded() const { return FDocument != nullptr; }
    int PageCount() const;
    // The page (from 0) in view, by the top of the visible area.
    int CurrentPage() const;
    void GoToPage(int page);

    // 1.0 shows a page at its printed size on a 96-dpi screen.
    double Zoom() const { return FZoom; }
    void SetZoom(double zoom);
    void ZoomToWidth();

    // One page rendered at the given zoom; a null image when there is no such page.
    QImage RenderPage(int page, double zoom) const;

    // What the window says instead of pages when the file cannot be read; empty otherwise.
    QString Problem() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RenderPages();
    void UpdateNavigation();
    void ShowProblem(const QString &text);

    QString FFilename;
    QString FLoadedFilename;
    std::unique_ptr<Poppler::Document> FDocument;
    double FZoom = 1.0;

    QScrollArea *FScroll = nullptr;
    QWidget *FPages = nullptr;
    QVBoxLayout *FPagesLayout = nullptr;
    QVector<QLabel *> FPageLabels;
    QLabel *FProblem = nullptr;
    QToolButton *btnFirst = nullptr;
    QToolButton *btnPrevious = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnLast = nullptr;
    QSpinBox *edtPage = nullptr;
    QLabel *lblPageCount = nullptr;
    QToolButton *btnZoomOut = nullptr;
    QToolButton *btnZoomIn = nullptr;
    QToolButton *btnZoomWidth = nullptr;
    QLabel *lblZoom = nullptr;
};
