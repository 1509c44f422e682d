#include "app/widgetdialogs.h"
#include "app/terminationsignals.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <cstdio>

namespace {
QString applicationTitle()
{
    return QStringLiteral("Brevatel");
}
} // namespace

WidgetDialogs::WidgetDialogs(std::function<QWidget *()> parent, QString program)
    : m_parent(std::move(parent)), m_program(std::move(program))
{
}

void WidgetDialogs::message(const QString &text)
{
    messageWithDetail(text, QString());
}

void WidgetDialogs::messageWithDetail(const QString &text, const QString &detail)
{
    if (terminationRequested()) {
        const QString line = detail.isEmpty() ? text : text + QStringLiteral(": ") + detail;
        std::fprintf(stderr, "%s: %s\n", qPrintable(m_program), qPrintable(line));
        std::fflush(stderr);
        m_toldOnStandardError = true;
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok,
                    m_parent ? m_parent() : nullptr);
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    box.exec();
}

QString WidgetDialogs::inputBox(const QString &caption, const QString &prompt,
                                const QString &defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent ? m_parent() : nullptr, caption, prompt,
                                               QLineEdit::Normal, defaultText, &ok);
    return ok ? text : defaultText;
}

QString WidgetDialogs::saveFileName(const SaveFileKind &kind)
{
    QWidget *parent = m_parent ? m_parent() : nullptr;
    // No kind: no filter, no default extension, no title of its own.
    if (kind.filters.isEmpty() && kind.defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(parent);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(kind.filters + QStringList{QStringLiteral("Alle Dateien (*)")});
    dialog.setDefaultSuffix(kind.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void WidgetDialogs::about(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, m_parent ? m_parent() : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
