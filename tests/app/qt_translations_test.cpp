// Qt's own texts in the dialogs Brevatel shows: German without a language
// (the C locale), the user's language where Qt has a translation for it.

#include "app/qttranslations.h"
#include "app/widgetdialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

class QtTranslations : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }

    // The buttons of the next modal dialog, which is then cancelled.
    QStringList buttonsOf(const std::function<void()> &open)
    {
        QStringList texts;
        QTimer::singleShot(0, [&texts] {
            QWidget *dialog = nullptr;
            if (!QTest::qWaitFor([&dialog] { return (dialog = QApplication::activeModalWidget()) != nullptr; }))
                return;
            for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
                for (const QAbstractButton *button : box->buttons())
                    texts << button->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        open();
        return texts;
    }
};

TEST_F(QtTranslations, WithoutALanguageQtSpeaksGerman)
{
    const QString file = installQtTranslations(QLocale::c());
    ASSERT_FALSE(file.isEmpty()) << "Qt's translations (qt6-translations-l10n) are not installed";
    EXPECT_TRUE(file.endsWith(QStringLiteral("qtbase_de.qm"))) << file.toStdString();

    QWidget window;
    WidgetDialogs dialogs([&window] { return &window; });
    // The rename box of an IO point, and the EEPROM page's save dialog.
    EXPECT_EQ(buttonsOf([&] { dialogs.inputBox(QStringLiteral("Name"), QStringLiteral("Neuer Name:"), QStringLiteral("Bit1")); }),
              (QStringList{"OK", "Abbrechen"}));
    const QStringList fileButtons = buttonsOf([&] { dialogs.saveFileName({}); });
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("S&peichern"))) << fileButtons.join(' ').toStdString();
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("Abbrechen"))) << fileButtons.join(' ').toStdString();

    // A line edit's context menu.
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            actions << action->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(actions.contains(QStringLiteral("&Rückgängig"))) << actions.join(' ').toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("Alles auswählen"))) << actions.join(' ').toStdString();
}

TEST_F(QtTranslations, TheUsersLanguageWhereQtHasIt)
{
    const QString file = installQtTranslations(QLocale(QLocale::French, QLocale::France));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.endsWith(QStringLiteral("qtbase_fr.qm"))) << file.toStdString();
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
}

TEST_F(QtTranslations, ALanguageQtLacksFallsBackToGerman)
{
    const QString file = installQtTranslations(QLocale(QLocale::Swahili, QLocale::Kenya));
    EXPECT_TRUE(file.endsWith(QStringLiteral("qtbase_de.qm"))) << file.toStdString();
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

} // namespace
