#pragma once
// The welcome page: an SVG picture (Korvalen.svg beside the program) drawn to fit the page, with
// its links made clickable by the program itself. An SVG renderer knows nothing of links, so the
// page reads the <a> elements of the file, finds each one's place through its id and turns a
// click there into the link's address. What an address does is the owner's business; the words
// after "menu=" are interpreted by WelcomeLinkTarget.

#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

class QSvgRenderer;

// What a link of the welcome page asks for.
enum class TWelcomeLink {
    Navigate,    // no "menu=": an ordinary address, opened outside the program
    NewProject,  // "menu=new"
    OpenProject, // "menu=open"
    Help,        // "menu=" followed by anything else
};

// The address's words after the first "menu=" (case-sensitive), every "/" removed, compared
// case-sensitively: "menu=new/" is a new project, "menu=New" the help.
TWelcomeLink WelcomeLinkTarget(const QString &url);

class TWelcomePage : public QWidget
{
    Q_OBJECT
public:
    explicit TWelcomePage(QWidget *parent = nullptr);
    ~TWelcomePage() override;

    struct TLink
    {
        QString Url;
        QString Id;
        QRectF Bounds; // in the picture's own coordinates (its view box)
    };

    // Reads the picture; false (and an empty page) when the file cannot be read as SVG.
    bool Load(const QString &fileName);
    void Clear();
    bool Loaded() const;

    const QVector<TLink> &Links() const { return FLinks; }
    // Where the picture and a link lie on the page now.
    QRectF PictureRect() const;
    QRectF LinkRect(int index) const;
    // The address of the link under pos; empty when there is none.
    QString LinkAt(const QPointF &pos) const;

    // Whether a link can do something now; a link that cannot is drawn faded and ignores
    // clicks. Unset: every link can.
    std::function<bool(const QString &url)> LinkEnabled;

    QSize sizeHint() const override;

signals:
    void linkClicked(const QString &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool IsEnabled(const QString &url) const;
    void ReadLinks(const QString &fileName);

    QSvgRenderer *FRenderer = nullptr;
    QVector<TLink> FLinks;
    int FHover = -1;
};
