// The desktop interaction, offscreen: the one-choice dialog's layout in dialog units, what
// each way of ending a dialog returns, and the busy cursor's balance. Modal dialogs are
// answered from a zero-delay timer that fires inside their own event loop.
#include "AverageCharSize.h"
#include "GuiInteraction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <climits>
#include <functional>

namespace {

// Hands the modal dialog to `handle` as soon as it runs. Whatever the handler does, the dialog
// is closed afterwards, so a failing check can never leave the test waiting for a user.
void WhenModal(const std::function<void(QWidget *)> &handle, int attemptsLeft = 100)
{
    // The zero-delay timer fires on the next turn of whichever event loop is running. For a modal
    // call, that is the dialog's own exec loop, entered after WhenModal has already returned. Each
    // retry arms another zero-delay timer, so with the default count up to 100 more turns pass
    // before the search gives up.
    QTimer::singleShot(0, [handle, attemptsLeft] {
        // activeModalWidget stays null until the modal call has shown its dialog, so the first
        // turn may find nothing yet.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            // The count goes down by one per empty look; starting from 100, the 101st empty look
            // reports the failure.
            if (attemptsLeft > 0) {
                WhenModal(handle, attemptsLeft - 1);
                return;
            }
            // Rejecting every visible top-level dialog lets a blocked modal call return, so the
            // test goes on to its own checks instead of hanging.
            ADD_FAILURE() << "no modal dialog appeared";
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                    d->reject();
            return;
        }
        // The handler runs inside the dialog's event loop. A failing ASSERT in it leaves only the
        // lambda, so the visibility check below still runs.
        handle(modal);
        // A handler that answered the dialog leaves it hidden. Anything still visible is rejected
        // here so the blocking call can return, with the failure recorded.
        if (modal->isVisible()) {
            ADD_FAILURE() << "the handler left the dialog open";
            // Only QDialog subclasses can be rejected; any other modal widget is left as it is.
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
        }
    });
}

// Finds a button by object name and returns null if the dialog has none, which is why callers
// assert on the result first.
QPushButton *Button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

// One past the last pixel row in parent coordinates: y 20 with height 13 gives 33. Gaps between
// widgets are measured from this value.
int Bottom(const QWidget *w)
{
    return w->y() + w->height();
}

// ---- dialog units ---------------------------------------------------------------------------

TEST(DialogUnits, MulDivRoundsToNearestWithHalvesAwayFromZero)
{
    // Each row is number * numerator / denominator with the rounded result expected.
    struct Case { int number, numerator, denominator, expected; };
    // Worked: 50*7/4 = 87.5 becomes 88, and a minus sign in any one of the three operands gives
    // -88, so halves round away from zero. The last three rows set the expected contract at the
    // edges: a product past 32 bits still works, while a result outside int or a zero denominator
    // gives -1.
    const Case cases[] = {
        {180, 7, 4, 315},
        {50, 7, 4, 88},  // 87.5
        {38, 5, 4, 48},  // 47.5
        {14, 15, 8, 26}, // 26.25
        {14, 13, 8, 23}, // 22.75
        {8, 16, 8, 16},
        {-50, 7, 4, -88},
        {50, -7, 4, -88},
        {50, 7, -4, -88},
        {INT_MAX, 2, 2, INT_MAX}, // the product needs 64 bits
        {INT_MAX, 4, 1, -1},      // result outside int
        {5, 1, 0, -1},            // no division by zero
    };
    // The streamed operands name the failing row; otherwise only the loop's line would be
    // reported.
    for (const Case &c : cases)
        EXPECT_EQ(MulDivRound(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(DialogUnits, AverageCharSizeIsTheMeanLetterWidthAndTheTextHeight)
{
    // With a fixed-pitch font every letter has the same advance, so the mean letter width has a
    // known value to check against.
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(12);
    const QFontMetrics monoMetrics(mono);
    const QSize monoSize = AverageCharSize(monoMetrics);
    EXPECT_EQ(monoSize.height(), monoMetrics.height());
    // The system may resolve "monospace" to a proportional font, so the width check runs only when
    // the resolved font really is fixed pitch. The height check holds either way.
    if (QFontInfo(mono).fixedPitch()) {
        EXPECT_EQ(monoSize.width(), monoMetrics.horizontalAdvance(QLatin1Char('x')));
    }

    // Going from 8 to 24 points triples the nominal size. Requiring more than double in both
    // directions shows the result follows the font, while leaving room for hinting and pixel
    // rounding.
    QFont small = QApplication::font();
    small.setPointSize(8);
    QFont large = small;
    large.setPointSize(24);
    const QSize smallSize = AverageCharSize(QFontMetrics(small));
    const QSize largeSize = AverageCharSize(QFontMetrics(large));
    EXPECT_GT(smallSize.width(), 0);
    EXPECT_GT(largeSize.width(), 2 * smallSize.width());
    EXPECT_GT(largeSize.height(), 2 * smallSize.height());
}

// ---- the one-choice dialog's layout ---------------------------------------------------------

class ComboDialogLayout : public ::testing::TestWithParam<int>
{
protected:
    // Parameter 0 keeps the application font. Any other value sets the application font to that
    // point size, and the dialog built by the test inherits it.
    void SetUp() override
    {
        // The font is saved before any change so TearDown can put back the process-wide font for
        // later tests, whatever the parameter.
        FSavedFont = QApplication::font();
        if (GetParam() > 0) {
            QFont font = FSavedFont;
            font.setPointSize(GetParam());
            QApplication::setFont(font);
        }
    }
    // Runs after a failing test too, which matters because QApplication::setFont affects every
    // widget built afterwards.
    void TearDown() override { QApplication::setFont(FSavedFont); }

    QFont FSavedFont;
};

// Horizontal dialog units are quarters of the average character width and vertical units are
// eighths of its height, both converted with MulDivRound.
TEST_P(ComboDialogLayout, FollowsTheDialogUnitsOfItsFont)
{
    const QStringList choices = {"Droog grasland", "Nat grasland", "Heide"};
    auto dialog = BuildInputComboDialog("Vegetatietype", "Kies het type:", choices, "Heide");
    // Measured from the dialog's own metrics, so the expected values use the same font the builder
    // used for its layout.
    const QSize units = AverageCharSize(dialog->fontMetrics());
    const int x = units.width();
    const int y = units.height();

    auto *label = dialog->findChild<QLabel *>("lblPrompt");
    auto *combo = dialog->findChild<QComboBox *>("cmbChoice");
    QPushButton *ok = Button(dialog.get(), "btnOK");
    QPushButton *cancel = Button(dialog.get(), "btnCancel");
    ASSERT_TRUE(label && combo && ok && cancel);

    EXPECT_EQ(dialog->windowTitle(), "Vegetatietype");
    // 180 units across: with an average width of 7 pixels this is 180*7/4 = 315 pixels.
    EXPECT_EQ(dialog->width(), MulDivRound(180, x, 4));

    EXPECT_EQ(label->text(), "Kies het type:");
    // An 8-unit margin on both axes: with x = 7 and y = 16 the label sits at (14, 16).
    EXPECT_EQ(label->pos(), QPoint(MulDivRound(8, x, 4), MulDivRound(8, y, 8)));
    // Only an upper bound: a short prompt may leave the label narrower than the combo's 164 units.
    EXPECT_LE(label->width(), MulDivRound(164, x, 4));

    EXPECT_EQ(combo->x(), label->x());
    // The 5, 15 and 13 pixel gaps in this test are plain pixels, not dialog units, so they do not
    // scale with the font.
    EXPECT_EQ(combo->y(), Bottom(label) + 5);
    EXPECT_EQ(combo->width(), MulDivRound(164, x, 4));
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->maxVisibleItems(), 25);
    ASSERT_EQ(combo->count(), choices.size());
    for (int i = 0; i < choices.size(); ++i)
        EXPECT_EQ(combo->itemText(i), choices[i]);
    // The default is put into the edit rather than selected, so currentIndex stays -1 even though
    // "Heide" is also one of the items.
    EXPECT_EQ(combo->currentIndex(), -1) << "the default text is typed, not selected";
    EXPECT_EQ(combo->currentText(), "Heide");

    for (QPushButton *button : {ok, cancel}) {
        // 50 by 14 units; with x = 7 and y = 16 that is 88 by 28 pixels, since 87.5 rounds up.
        EXPECT_EQ(button->size(), QSize(MulDivRound(50, x, 4), MulDivRound(14, y, 8)));
        EXPECT_EQ(button->y(), Bottom(combo) + 15);
    }
    // 38 + 50 + 4 + 50 + 38 = 180, so the two buttons, 4 units apart, sit centred in the dialog's
    // width.
    EXPECT_EQ(ok->x(), MulDivRound(38, x, 4));
    EXPECT_EQ(cancel->x(), MulDivRound(92, x, 4));
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->isDefault());

    // The dialog ends 13 pixels below the buttons. Both buttons share one y, so Cancel's bottom
    // stands for both.
    EXPECT_EQ(dialog->height(), Bottom(cancel) + 13);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "a fixed dialog border";
}

// 0: the application's own font.
INSTANTIATE_TEST_SUITE_P(Fonts, ComboDialogLayout, ::testing::Values(0, 8, 20));

TEST(ComboDialog, LongPromptWrapsWithinTheLimitAndPushesTheComboDown)
{
    const QString shortPrompt = "Type:";
    // This sentence repeated four times is far wider than 164 units in any ordinary font, so the
    // label has to wrap.
    const QString longPrompt = QString("Kies een vegetatietype uit de lijst of typ een eigen naam ")
                                   .repeated(4);
    // Both dialogs have no choices and no default, so the prompt is the only difference between
    // them.
    auto shortDialog = BuildInputComboDialog("c", shortPrompt, {}, "");
    auto longDialog = BuildInputComboDialog("c", longPrompt, {}, "");
    const int x = AverageCharSize(longDialog->fontMetrics()).width();

    auto *shortLabel = shortDialog->findChild<QLabel *>("lblPrompt");
    auto *longLabel = longDialog->findChild<QLabel *>("lblPrompt");
    EXPECT_TRUE(longLabel->wordWrap());
    EXPECT_LE(longLabel->width(), MulDivRound(164, x, 4));
    // heightForWidth gives the height the wrapped text needs at the label's actual width. A
    // smaller height would cut off the last lines.
    EXPECT_GE(longLabel->height(), longLabel->heightForWidth(longLabel->width()))
        << "every wrapped line must fit";
    // More than twice the height of the one-line label means at least three lines were laid out.
    EXPECT_GT(longLabel->height(), 2 * shortLabel->height());
    // The combo is placed from the label's actual bottom, so a taller label moves the combo, the
    // buttons and the dialog's height down with it.
    EXPECT_EQ(longDialog->findChild<QComboBox *>("cmbChoice")->y(), Bottom(longLabel) + 5);
    EXPECT_GT(longDialog->height(), shortDialog->height());
}

TEST(ComboDialog, EmptyDefaultLeavesTheEditEmptyEvenWithChoices)
{
    auto dialog = BuildInputComboDialog("c", "p", {"eerste", "tweede"}, "");
    auto *combo = dialog->findChild<QComboBox *>("cmbChoice");
    EXPECT_EQ(combo->currentIndex(), -1);
    // An empty default must not fall back to the first choice, even though there are choices to
    // pick from.
    EXPECT_EQ(combo->currentText(), QString());
}

// ---- the one-choice query -------------------------------------------------------------------

struct QueryCase
{
    // Shown by SCOPED_TRACE so a failure names its case.
    const char *name;
    // Drives the open dialog; it receives the dialog and its combo, already checked for null.
    std::function<void(QDialog *, QComboBox *)> act;
    // What inputComboQuery must return; an empty string for every way of ending other than OK.
    QString expected;
};

TEST(ComboQuery, ReturnsTheTextOnOkAndNothingOtherwise)
{
    // Clearing first makes the typed text replace the default instead of being appended to
    // "Heide".
    auto typeText = [](QComboBox *combo, const QString &text) {
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), text);
    };
    const std::vector<QueryCase> cases = {
        {"default text, OK", [](QDialog *d, QComboBox *) { Button(d, "btnOK")->click(); }, "Heide"},
        {"typed text, OK",
         [&](QDialog *d, QComboBox *c) {
             typeText(c, "Eigen type");
             Button(d, "btnOK")->click();
         },
         "Eigen type"},
        {"chosen item, OK",
         [](QDialog *d, QComboBox *c) {
             // Index 1 of the three choices passed at 265 is "Nat grasland".
             c->setCurrentIndex(1);
             Button(d, "btnOK")->click();
         },
         "Nat grasland"},
        {"typed text, Enter in the combo presses OK and adds no item",
         [&](QDialog *, QComboBox *c) {
             typeText(c, "Veen");
             // The case requires Return in the combo's edit to end the dialog as OK. The count
             // check requires that the editable combo does not insert the typed text as a fourth
             // item.
             QTest::keyClick(c->lineEdit(), Qt::Key_Return);
             EXPECT_EQ(c->count(), 3);
         },
         "Veen"},
        {"typed text, Cancel",
         [&](QDialog *d, QComboBox *c) {
             typeText(c, "Eigen type");
             Button(d, "btnCancel")->click();
         },
         QString()},
        {"Escape", [](QDialog *d, QComboBox *) { QTest::keyClick(d, Qt::Key_Escape); }, QString()},
        {"window closed", [](QDialog *d, QComboBox *) { d->close(); }, QString()},
    };
    // Each case gets a fresh TGuiInteraction and arms WhenModal before the blocking query, because
    // the timer can only fire once the query's modal loop is running.
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.name);
        TGuiInteraction gui;
        bool sawDialog = false;
        // The lambda captures sawDialog and c by reference; both outlive it, because the query
        // does not return until the dialog has been handled.
        WhenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            auto *combo = modal->findChild<QComboBox *>("cmbChoice");
            // If this fails, the lambda returns with the dialog open. WhenModal then rejects it,
            // and the empty result together with sawDialog still false shows the failure.
            ASSERT_TRUE(dialog && combo);
            sawDialog = true;
            EXPECT_EQ(dialog->windowTitle(), "Vegetatietype");
            c.act(dialog, combo);
        });
        const QString result = gui.inputComboQuery(
            "Vegetatietype", "Kies:", {"Droog grasland", "Nat grasland", "Heide"}, "Heide");
        // Catches a query that returns without ever showing a dialog, which an empty expected
        // result alone would miss.
        EXPECT_TRUE(sawDialog);
        EXPECT_EQ(result, c.expected);
    }
}

// ---- the message boxes ----------------------------------------------------------------------

TEST(MessageBoxes, ShowTheirTitleIconAndOkButton)
{
    // One row per message kind: the expected title and icon, and the call that shows the box.
    struct Case
    {
        const char *title;
        QMessageBox::Icon icon;
        std::function<void(TGuiInteraction &, const QString &)> show;
    };
    const Case cases[] = {
        {"Information", QMessageBox::Information,
         [](TGuiInteraction &g, const QString &t) { g.showInfo(t); }},
        {"Warning", QMessageBox::Warning,
         [](TGuiInteraction &g, const QString &t) { g.showWarning(t); }},
        {"Error", QMessageBox::Critical,
         [](TGuiInteraction &g, const QString &t) { g.showError(t); }},
    };
    // A "<" in a message (a path, a comparison) must be shown as it is, not as markup.
    const QString text = "Waarde <b>5</b> in 'C:\\data\\tabel.csv'";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        TGuiInteraction gui;
        bool sawBox = false;
        WhenModal([&](QWidget *modal) {
            // qobject_cast yields null if the modal widget is not a message box, which fails the
            // case.
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            sawBox = true;
            EXPECT_EQ(box->windowTitle(), c.title);
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->text(), text);
            // Plain text format makes "<b>5</b>" appear literally instead of as bold markup, as
            // the comment above the text requires.
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            // Exactly one standard button, OK, and no others.
            EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            box->button(QMessageBox::Ok)->click();
        });
        c.show(gui, text);
        EXPECT_TRUE(sawBox);
    }
}

// A box with a short message ("Klaar") is still wide enough for its title in the window
// system's title bar, beside the window's icon and buttons.
TEST(MessageBoxes, AShortMessageLeavesRoomForTheTitle)
{
    TGuiInteraction gui;
    int width = 0;
    WhenModal([&](QWidget *modal) {
        // The width is read while the box is on screen, since it has its final layout only then.
        width = modal->width();
        static_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    });
    gui.showInfo(QStringLiteral("Klaar"));
    // The title's space is estimated with the MDI subwindow title bar font in bold, plus
    // TitleBarDecoration pixels for the window's icon and buttons.
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    EXPECT_GE(width, QFontMetrics(title).horizontalAdvance(QStringLiteral("Information")) + TitleBarDecoration);
}

TEST(MessageBoxes, QuestionIsYesOnlyWhenYesIsPressed)
{
    struct Case
    {
        const char *name;
        std::function<void(QMessageBox *)> answer;
        bool expected;
    };
    // Only the Yes row expects true; Escape and closing the window both count as No.
    const Case cases[] = {
        {"Yes", [](QMessageBox *b) { b->button(QMessageBox::Yes)->click(); }, true},
        {"No", [](QMessageBox *b) { b->button(QMessageBox::No)->click(); }, false},
        {"Escape", [](QMessageBox *b) { QTest::keyClick(b, Qt::Key_Escape); }, false},
        {"window closed", [](QMessageBox *b) { b->close(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGuiInteraction gui;
        WhenModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Confirm");
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->text(), "Project overschrijven?");
            // Exactly Yes and No, with no Cancel that would be a third outcome.
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            c.answer(box);
        });
        // askYesNo blocks until the handler armed just above has answered.
        EXPECT_EQ(gui.askYesNo("Project overschrijven?"), c.expected);
    }
}

// ---- file choices ---------------------------------------------------------------------------

TEST(FileChoices, SaveAddsTheDefaultSuffixAndCancelChoosesNothing)
{
    // QTemporaryDir removes itself when the test ends; isValid is false if it could not be
    // created.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TGuiInteraction gui;

    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Tabel opslaan");
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // A name without a suffix. The call at 374 must append the default suffix ".csv", giving
        // "uitvoer.csv".
        dialog->selectFile(dir.filePath("uitvoer"));
        // accept() is protected; as a slot it is what the dialog's Save button runs.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    EXPECT_EQ(gui.chooseSaveFile("Tabel opslaan", dir.filePath("voorstel.csv"),
                                 "Tekst (*.csv);;Alle bestanden (*)", ".csv"),
              dir.filePath("uitvoer.csv"));

    // The second call is rejected and must return an empty string. Here the default suffix is
    // passed without its dot, as "csv".
    WhenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(gui.chooseSaveFile("Tabel opslaan", dir.filePath("voorstel.csv"), "", "csv"),
              QString());
}

TEST(FileChoices, TheFormatChosenInTheDialogComesBackAndGivesTheExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TGuiInteraction gui;
    // Two entries separated by ";;", the filter list format of QFileDialog.
    const QString filter = QStringLiteral("Shapefile (*.shp);;Keyhole Markup Language file (*.kml)");
    QString chosen;

    // The user picks the second format: a name without extension gets that format's one.
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // selectNameFilter only sets the format box. The emit below imitates the user's pick, so
        // code listening to filterSelected sees the choice too.
        dialog->selectNameFilter(QStringLiteral("Keyhole Markup Language file (*.kml)"));
        // What the format box sends when the user picks an entry.
        emit dialog->filterSelected(QStringLiteral("Keyhole Markup Language file (*.kml)"));
        // No extension, so the chosen format's "kml" is the one to append.
        dialog->selectFile(dir.filePath("kaart"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    EXPECT_EQ(gui.chooseSaveFileAndFilter("Opslaan als", dir.filePath("voorstel"), filter, ".shp", chosen),
              dir.filePath("kaart.kml"));
    // chosen is an out-parameter that receives the filter entry in effect when the dialog was
    // accepted.
    EXPECT_EQ(chosen, "Keyhole Markup Language file (*.kml)");

    // A name with dots of its own keeps them; the format chosen says what it is.
    WhenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // Accepting at once keeps the suggested name given as the second argument at 411.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    // The dots and parentheses in this name must not be taken as an extension or get ".shp"
    // appended. The result is the suggested path unchanged, and the format reported is the first
    // entry.
    EXPECT_EQ(gui.chooseSaveFileAndFilter("Opslaan als", dir.filePath("Demokaart - GVG (cm t.o.v. maaiveld)"), filter,
                                          ".shp", chosen),
              dir.filePath("Demokaart - GVG (cm t.o.v. maaiveld)"));
    EXPECT_EQ(chosen, "Shapefile (*.shp)");

    // Rejecting returns an empty path and also empties chosen, overwriting the Shapefile entry
    // left by the call before.
    WhenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(gui.chooseSaveFileAndFilter("Opslaan als", dir.filePath("voorstel"), filter, ".shp", chosen), QString());
    EXPECT_EQ(chosen, QString());
}

// ---- status, progress and the busy cursor ---------------------------------------------------

TEST(GuiFeedback, StatusAndProgressReachTheHooksAndUnsetHooksAreHarmless)
{
    // No hooks are set yet, so these three calls must do nothing and must not crash.
    TGuiInteraction gui;
    gui.setStatus("niemand luistert");
    gui.setProgress(10);
    gui.setProgressVisible(true);

    QStringList statuses;
    std::vector<int> progress;
    std::vector<bool> visible;
    // The hooks are assigned only now, so the earlier calls are not delivered to them.
    gui.OnStatus = [&](const QString &t) { statuses << t; };
    gui.OnProgress = [&](int p) { progress.push_back(p); };
    gui.OnProgressVisible = [&](bool v) { visible.push_back(v); };
    gui.setStatus("Bezig met rekenen");
    gui.setProgressVisible(true);
    gui.setProgress(30);
    gui.setProgressVisible(false);
    gui.setStatus("");

    // An empty status is passed to the hook as "" rather than being dropped.
    EXPECT_EQ(statuses, QStringList({"Bezig met rekenen", ""}));
    // Only the 30 set after the hooks, not the earlier 10.
    EXPECT_EQ(progress, std::vector<int>({30}));
    EXPECT_EQ(visible, std::vector<bool>({true, false}));
}

TEST(GuiFeedback, BusyCursorIsBalancedAndLeavesOtherOverrideCursorsAlone)
{
    // Precondition: no override cursor left over from another test, so the stack holds only what
    // this test pushes.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // Qt keeps override cursors on a stack; this pushes one that gui did not set and must not
    // remove.
    QApplication::setOverrideCursor(Qt::CrossCursor); // someone else's
    {
        TGuiInteraction gui;
        // Calling with false while not busy must not restore the override cursor, which would pop
        // the cross.
        gui.setBusyCursor(false); // not busy: must not pop the cross
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);

        // Two true calls followed by one false: the check at 462 shows busy is a flag, not a
        // count, so one false is enough to restore.
        gui.setBusyCursor(true);
        gui.setBusyCursor(true);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        gui.setBusyCursor(false);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor)
            << "two busy calls are undone by one";

        // Still busy when gui goes out of scope, so its destructor must pop the wait cursor and
        // only that one.
        gui.setBusyCursor(true); // left busy: the destructor gives it back
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Pops the test's own cross cursor so no override remains for later tests.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
