#include "GuiInteraction.h"

#include "AverageCharSize.h"
#include "DialogOwner.h"
#include "ExecAndDispose.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPair>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <functional>

namespace {

// The window system draws a box's title in a bar of its own, beside the window's icon and its
// buttons, often in bold. A box only as wide as a short message ("Klaar") would cut it off.
void MakeRoomForTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + TitleBarDecoration;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons buttons)
{
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, DialogOwner());
    KeepAboveOwner(*box);
    // Messages are plain text: a path or a value with "<" in it must not be read as HTML.
    box->setTextFormat(Qt::PlainText);
    MakeRoomForTitle(*box);
    if (buttons.testFlag(QMessageBox::No))
        box->setEscapeButton(QMessageBox::No);
    return ExecAndDispose(std::move(box), [](QMessageBox *shown, int) {
        return shown ? shown->standardButton(shown->clickedButton()) : QMessageBox::NoButton;
    });
}

} // namespace

TGuiInteraction::~TGuiInteraction()
{
    if (FBusy && QCoreApplication::instance())
        QApplication::restoreOverrideCursor();
}

void TGuiInteraction::showInfo(const QString &text)
{
    ShowBox(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok);
}

void TGuiInteraction::showWarning(const QString &text)
{
    ShowBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
}

void TGuiInteraction::showError(const QString &text)
{
    ShowBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok);
}

bool TGuiInteraction::askYesNo(const QString &question)
{
    // Escape, the window's close button or a vanished parent all end up here as "not Yes".
    return ShowBox(QMessageBox::Question, QStringLiteral("Confirm"), question,
                   QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

std::unique_ptr<QDialog> BuildInputComboDialog(const QString &caption, const QString &prompt,
                                               const QStringList &choices,
                                               const QString &defaultText, QWidget *parent)
{
    auto dialog = std::make_unique<QDialog>(parent);
    KeepAboveOwner(*dialog);
    dialog->setWindowTitle(caption);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const QSize units = AverageCharSize(dialog->fontMetrics());
    const int x = units.width();
    const int y = units.height();
    const int clientWidth = MulDivRound(180, x, 4);

    auto *label = new QLabel(dialog.get());
    label->setObjectName(QStringLiteral("lblPrompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(prompt);
    // The label is as wide as its text needs, up to the limit, and as high as the wrapped
    // lines; an empty prompt still takes one line so the combo box does not climb the edge.
    const int maxLabelWidth = MulDivRound(164, x, 4);
    const QFontMetrics labelMetrics = label->fontMetrics();
    const QRect textRect = labelMetrics.boundingRect(QRect(0, 0, maxLabelWidth, 1 << 20),
                                                     Qt::AlignLeft | Qt::TextWordWrap, prompt);
    const int labelWidth = std::min(textRect.width(), maxLabelWidth);
    const int labelHeight = std::max(label->heightForWidth(std::max(labelWidth, 1)),
                                     labelMetrics.height());
    label->setGeometry(MulDivRound(8, x, 4), MulDivRound(8, y, 8), labelWidth, labelHeight);
    const int labelBottom = label->y() + label->height();

    auto *combo = new QComboBox(dialog.get());
    combo->setObjectName(QStringLiteral("cmbChoice"));
    combo->setEditable(true);
    // Typed text is the answer, not a new list entry.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(25);
    combo->addItems(choices);
    combo->setCurrentIndex(-1);
    if (!defaultText.isEmpty())
        combo->setEditText(defaultText);
    combo->setGeometry(label->x(), labelBottom + 5, MulDivRound(164, x, 4),
                       combo->sizeHint().height());
    const int comboBottom = combo->y() + combo->height();

    const int buttonWidth = MulDivRound(50, x, 4);
    const int buttonHeight = MulDivRound(14, y, 8);
    const int buttonTop = comboBottom + 15;

    auto *ok = new QPushButton(QStringLiteral("OK"), dialog.get());
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    ok->setGeometry(MulDivRound(38, x, 4), buttonTop, buttonWidth, buttonHeight);
    QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog.get());
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(MulDivRound(92, x, 4), buttonTop, buttonWidth, buttonHeight);
    QObject::connect(cancel, &QPushButton::clicked, dialog.get(), &QDialog::reject);

    dialog->setFixedSize(clientWidth, cancel->y() + cancel->height() + 13);

    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    combo->setFocus();
    return dialog;
}

QString TGuiInteraction::inputComboQuery(const QString &caption, const QString &prompt,
                                         const QStringList &choices, const QString &defaultText)
{
    return ExecAndDispose(
        BuildInputComboDialog(caption, prompt, choices, defaultText, DialogOwner()),
        [](QDialog *shown, int code) {
            if (!shown || code != QDialog::Accepted)
                return QString();
            return shown->findChild<QComboBox *>(QStringLiteral("cmbChoice"))->currentText();
        });
}

namespace {

// A file dialog over the window the user is in, as QFileDialog's static functions make one.
std::unique_ptr<QFileDialog> FileDialog(const QString &caption, const QString &folder, const QString &filter)
{
    auto dialog = std::make_unique<QFileDialog>(DialogOwner(), caption, folder, filter);
    KeepAboveOwner(*dialog);
    return dialog;
}

// The first file or folder chosen in a dialog, empty when the user cancelled.
QString RunChoice(std::unique_ptr<QFileDialog> dialog)
{
    return ExecAndDispose(std::move(dialog), [](QFileDialog *shown, int code) {
        return shown && code == QDialog::Accepted ? shown->selectedFiles().value(0) : QString();
    });
}

// Runs a dialog that asks where to save one file. suffixFor gives the suffix the dialog adds to
// a name typed without one, from the entry of the filter selected in it; it is asked again each
// time the user selects another entry. Gives the chosen file and the selected entry, both empty
// when the user cancelled.
QPair<QString, QString> RunSaveDialog(const QString &caption, const QString &proposedPath, const QString &filter,
                                      const std::function<QString(const QString &)> &suffixFor)
{
    auto dialog = FileDialog(caption, proposedPath, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(suffixFor(dialog->selectedNameFilter()));
    QFileDialog *shownDialog = dialog.get();
    QObject::connect(shownDialog, &QFileDialog::filterSelected, shownDialog,
                     [shownDialog, suffixFor](const QString &entry) { shownDialog->setDefaultSuffix(suffixFor(entry)); });
    return ExecAndDispose(std::move(dialog), [](QFileDialog *shown, int code) {
        if (!shown || code != QDialog::Accepted)
            return qMakePair(QString(), QString());
        return qMakePair(shown->selectedFiles().value(0), shown->selectedNameFilter());
    });
}

} // namespace

QString TGuiInteraction::chooseOpenFile(const QString &caption, const QString &folder,
                                        const QString &filter)
{
    auto dialog = FileDialog(caption, folder, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return RunChoice(std::move(dialog));
}

QString TGuiInteraction::chooseSaveFile(const QString &caption, const QString &proposedPath,
                                        const QString &filter, const QString &defaultSuffix)
{
    QString suffix = defaultSuffix;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);

    QString chosen = RunSaveDialog(caption, proposedPath, filter, [suffix](const QString &) { return suffix; }).first;
    // Native dialogs do not all honour the default suffix; the caller relies on it.
    if (!chosen.isEmpty() && !suffix.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + suffix;
    return chosen;
}

QString TGuiInteraction::chooseSaveFileAndFilter(const QString &caption, const QString &proposedPath,
                                                 const QString &filter, const QString &defaultSuffix,
                                                 QString &chosenFilter)
{
    QString fallback = defaultSuffix;
    if (fallback.startsWith(QLatin1Char('.')))
        fallback.remove(0, 1);
    const auto chosen = RunSaveDialog(caption, proposedPath, filter, [fallback](const QString &entry) {
        return FilterSuffixes(entry).value(0, fallback);
    });
    chosenFilter = chosen.second;
    return chosen.first;
}

QString TGuiInteraction::chooseFolder(const QString &caption, const QString &folder)
{
    auto dialog = FileDialog(caption, folder, QString());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    return RunChoice(std::move(dialog));
}

void TGuiInteraction::setStatus(const QString &text)
{
    if (OnStatus)
        OnStatus(text);
}

void TGuiInteraction::setProgressVisible(bool visible)
{
    if (OnProgressVisible)
        OnProgressVisible(visible);
}

void TGuiInteraction::setProgress(int percent)
{
    if (OnProgress)
        OnProgress(percent);
}

void TGuiInteraction::setBusyCursor(bool busy)
{
    if (busy == FBusy)
        return;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    FBusy = busy;
}

void TGuiInteraction::processEvents()
{
    QCoreApplication::processEvents();
}
