// The real dialogs, driven as a person drives them: each test answers the
// modal dialog once it is up.

#include "app/widgetdialogs.h"
#include "support/dialogs.h"
#include "support/dispatch.h"
#include "support/errors.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Runs act on the next modal dialog as soon as it is shown.
void whenDialogOpens(std::function<void(QWidget *)> act)
{
    // A modal dialog blocks its caller in a nested event loop, so the answer has to be armed
    // before the call that opens it. A timer with interval 0 fires whenever that loop has no other
    // events waiting.
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        QWidget *dialog = QApplication::activeModalWidget();
        // Not up yet: the timer keeps running and looks again on its next turn.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs, so act answers one dialog only, even if events are processed
        // meanwhile.
        timer->stop();
        // Deletion is deferred because this lambda, and act inside it, belong to the timer's
        // connection and must live until act returns.
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// Gives each test a visible parent window and dialogs that ask for their parent through a
// function. The window is declared before the dialogs and therefore outlives them.
class RealDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setWindowTitle(QStringLiteral("Fenster"));
        window.show();
        // A window that never appears ends the test here, before a dialog is opened over it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    WidgetDialogs real{[this] { return &window; }};
};

TEST_F(RealDialogs, MessageBoxOverTheWindow)
{
    QString text, title;
    QWidget *parent = nullptr;
    whenDialogOpens([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        // Copied out while the box is open; the checks follow once message() has returned.
        text = box->text();
        title = box->windowTitle();
        parent = box->parentWidget();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // Returns only after the click on OK has closed the box, so the captured values are set by the
    // next line.
    real.message(QStringLiteral("Cable OK"));

    EXPECT_EQ(text, QStringLiteral("Cable OK"));
    EXPECT_EQ(title, QStringLiteral("Brevatel"));
    EXPECT_EQ(parent, &window);
}

TEST_F(RealDialogs, AboutBoxShowsItsTitleAndLines)
{
    QString text, title;
    whenDialogOpens([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // The text is compared as the box holds it, so "<6>" must arrive with its angle brackets
    // neither escaped nor removed.
    real.about(QStringLiteral("Über Brevatel"), QStringLiteral("Brevatel 0.1\n\nQt <6>"));
    EXPECT_EQ(title, QStringLiteral("Über Brevatel"));
    EXPECT_EQ(text, QStringLiteral("Brevatel 0.1\n\nQt <6>"));
}

TEST_F(RealDialogs, InputBoxGivesTheTypedTextOrTheDefault)
{
    QString prompt;
    whenDialogOpens([&](QWidget *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        const auto labels = dialog->findChildren<QLabel *>();
        // All labels are joined, so the later comparison with "Name:" also fails if the dialog
        // shows any further label text.
        for (QLabel *label : labels)
            prompt += label->text();
        // Selecting everything makes the typing replace the default "Eingang 3" instead of adding
        // to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Lampe 3"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(real.inputBox(QStringLiteral("IO-Punkt"), QStringLiteral("Name:"), QStringLiteral("Eingang 3")),
              QStringLiteral("Lampe 3"));
    EXPECT_EQ(prompt, QStringLiteral("Name:"));

    // Escape gives back the default, so a caller cannot tell a cancelled box from one accepted
    // unchanged.
    whenDialogOpens([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(real.inputBox(QStringLiteral("IO-Punkt"), QStringLiteral("Name:"), QStringLiteral("Eingang 3")),
              QStringLiteral("Eingang 3"));
}

TEST_F(RealDialogs, CancelledSaveDialogGivesNoPath)
{
    bool fileDialog = false;
    whenDialogOpens([&](QWidget *dialog) {
        // Recorded because an empty path alone would not prove that a file dialog had appeared.
        fileDialog = qobject_cast<QFileDialog *>(dialog) != nullptr;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(real.saveFileName({}), QString());
    EXPECT_TRUE(fileDialog);
}

TEST_F(RealDialogs, ASaveDialogOffersItsKindAndGivesANameItsSuffix)
{
    QTemporaryDir dir;
    QStringList filters;
    QString suffix;
    whenDialogOpens([&](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(files, nullptr);
        filters = files->nameFilters();
        suffix = files->defaultSuffix();
        // Points the dialog at the empty temporary folder before the name is typed, so the bare
        // name resolves there and no existing file can raise an overwrite question.
        files->setDirectory(dir.path());
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog.
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("spur"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // One filter is passed and two are expected, the dialog adding "Alle Dateien (*)" itself. The
    // typed "spur" has no suffix, so the default one turns it into "spur.vcd".
    const QString path = real.saveFileName({{QStringLiteral("VCD-Dateien (*.vcd)")}, QStringLiteral("vcd")});
    EXPECT_EQ(filters, (QStringList{"VCD-Dateien (*.vcd)", "Alle Dateien (*)"}));
    EXPECT_EQ(suffix, QStringLiteral("vcd"));
    EXPECT_EQ(path, QDir(dir.path()).filePath(QStringLiteral("spur.vcd")));
}

TEST_F(RealDialogs, ErrorOfAHandlerBecomesAMessageBox)
{
    // The guarded handler has no dialogs object passed to it, so the one it reports through must
    // be installed globally.
    setDialogs(std::make_unique<WidgetDialogs>([this] { return &window; }));
    QPushButton button(QStringLiteral("Los"), &window);
    button.show();
    int runs = 0;
    // Qt does not support exceptions leaving a slot, so the wrapper has to catch the error before
    // it reaches the signal's delivery.
    QObject::connect(&button, &QPushButton::clicked, guarded([&runs] {
                         ++runs;
                         throw RangeError();
                     }));
    QString shown;
    whenDialogOpens([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    // Uninstalled before the test ends, because the installed object's function captures this
    // fixture and returns its window.
    setDialogs(nullptr);

    // The handler ran once, so reporting the error did not start it again.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shown, QStringLiteral("Fehler bei Bereichsprüfung"));
}

// A file that cannot be written: the sentence in the box, what the system
// said behind its details button.
TEST_F(RealDialogs, AFileErrorsReasonIsTheBoxsDetail)
{
    setDialogs(std::make_unique<WidgetDialogs>([this] { return &window; }));
    QString shown, detail;
    whenDialogOpens([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        detail = box->detailedText();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Thrown by hand, so the result does not depend on the file system. The path ends up in the
    // box's sentence, while the second argument appears only as its detail.
    runHandler([] { throw FileError::cannotCreate(QStringLiteral("/tmp/bilder/x.txt"), QStringLiteral("Verzeichnis nicht vorhanden")); });
    setDialogs(nullptr);

    EXPECT_EQ(shown, QStringLiteral("Datei /tmp/bilder/x.txt kann nicht erstellt werden"));
    EXPECT_EQ(detail, QStringLiteral("Verzeichnis nicht vorhanden"));
}
} // namespace
