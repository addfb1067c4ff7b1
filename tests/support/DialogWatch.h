#pragma once
// The dialogs that the program opens during a test, each seen while it runs and closed again. A
// modal dialog waits for a user, so each one is handed to the test from a zero timer inside its
// own event loop (as Qt's own tests answer one), with where it stands: the window it belongs to,
// whether it stays on top and whether it holds the input. Whatever the test leaves open is
// closed, so a failing check cannot leave the test waiting.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

struct TShownDialog
{
    QString Title;
    QString Text; // a message box's text
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    const QWidget *Owner = nullptr;           // its parent widget
    const QWindow *TransientParent = nullptr; // the window the window system keeps it above
    bool OnTop = false;                       // stays on top of other windows
    bool Modal = false;
    bool HoldsInput = false; // the modal window on top: every other window is blocked
};

class TDialogWatch : public QObject
{
public:
    // handle (optional) gets every dialog that shows, while it runs.
    explicit TDialogWatch(std::function<void(QDialog &)> handle = nullptr) : FHandle(std::move(handle))
    {
        qApp->installEventFilter(this);
    }
    ~TDialogWatch() override { qApp->removeEventFilter(this); }

    // The dialogs seen, in the order they showed.
    std::vector<TShownDialog> Shown;
    // Windows of the test itself: neither handled nor closed.
    std::vector<const QWidget *> Ignored;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() != QEvent::Show || !dialog || !dialog->isWindow()
            || std::find(Ignored.begin(), Ignored.end(), dialog) != Ignored.end())
            return false;
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, this, [this, guard] {
            if (!guard || !guard->isVisible())
                return;
            Shown.push_back(Describe(*guard));
            if (FHandle)
                FHandle(*guard);
            if (guard && guard->isVisible())
                guard->reject();
        });
        return false;
    }

    static TShownDialog Describe(const QDialog &dialog)
    {
        TShownDialog shown;
        shown.Title = dialog.windowTitle();
        if (const auto *box = qobject_cast<const QMessageBox *>(&dialog)) {
            shown.Text = box->text();
            shown.Icon = box->icon();
        }
        shown.Owner = dialog.parentWidget();
        shown.TransientParent = dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr;
        shown.OnTop = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        shown.Modal = dialog.isModal() || dialog.windowModality() != Qt::NonModal;
        shown.HoldsInput = QApplication::activeModalWidget() == &dialog;
        return shown;
    }

private:
    std::function<void(QDialog &)> FHandle;
};
