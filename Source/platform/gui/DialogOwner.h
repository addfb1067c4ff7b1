#pragma once
// The window a message or a dialog of the program belongs to: the one the user is in. A dialog
// that belongs to none of the program's windows is placed by the window system on its own, and
// may land under an always-on-top dialog, which it then blocks: that dialog is greyed, ignores
// every click, and the program looks frozen. The window the system calls active is not enough:
// a window system need not activate a tool window, and leaves the activation elsewhere or nowhere.

class QWidget;

// The window the user is in: the modal dialog on top when there is one, else the active window,
// else a visible window of the program that stays on top (then a visible tool window, then any
// other visible window); never a hidden one. nullptr when the program shows no window.
QWidget *DialogOwner();

// Makes a dialog not yet shown, made with its owner as parent, stay above that owner: an owner
// that stays on top hands that on, so the window system cannot put the dialog under it.
void KeepAboveOwner(QWidget &dialog);
