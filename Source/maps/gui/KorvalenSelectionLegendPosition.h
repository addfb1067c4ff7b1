#pragma once
// " Legendapositie": where the legend goes on a copied map. Five radio buttons placed like the
// positions they stand for, "Geen legenda" in the middle; a click shows the choice for half a
// second and closes the dialog. Closing it any other way means no legend.

#include <QDialog>

class QRadioButton;

class TformKorvalenSelectionLegendPosition : public QDialog
{
    Q_OBJECT
public:
    // Stays on top of owner, and opens centred on the main window that owner belongs to (the
    // main window itself, or the one a comparison window belongs to).
    explicit TformKorvalenSelectionLegendPosition(QWidget *owner);

    // The chosen position (TLegendPosition), 0 until a button is clicked.
    int Position() const { return FLocation; }

    // The click handler of the five buttons; the button's tag is its position.
    void RadioButtonClick(QRadioButton *button);

    // How long the choice shows before the dialog closes, in milliseconds.
    static constexpr int ClosePause = 500;

private:
    int FLocation = 0;
};
