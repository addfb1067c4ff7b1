// Qt's own texts in Dutch: the buttons of the message boxes and the words of the file dialogs.
#include "QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

#include <gtest/gtest.h>

TEST(QtTranslations, MessageBoxesAndFileDialogsSpeakDutch)
{
    QTranslator *translator = InstallQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "qtbase_nl.qm missing: scripts/install-deps.sh installs it";
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Aanpassingen opslaan?"),
                    QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nee"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Zoeken in:"));
    // The program's own titles stay as they are.
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirm"));
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
