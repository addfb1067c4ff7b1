#pragma once
// Running a modal dialog that the caller holds on the heap, whose parent may go while it runs.

#include <QDialog>
#include <QPointer>

#include <memory>

// Runs a heap dialog modally and gives what result makes of it: the dialog and its result code,
// or nullptr and QDialog::Rejected when the dialog is gone. The parent may be destroyed while the
// dialog runs (and take the dialog with it); the QPointer tells us so, and we must then not delete
// it a second time.
template <typename Dialog, typename ResultFn>
auto ExecAndDispose(std::unique_ptr<Dialog> dialog, ResultFn result)
{
    QPointer<Dialog> guard(dialog.get());
    const int code = dialog->exec();
    if (!guard) {
        dialog.release();
        return result(nullptr, QDialog::Rejected);
    }
    return result(dialog.get(), code);
}
