#include "pages/iopage.h"

IOPage::IOPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_IO1"));
}

void IOPage::Fill_IO_View() {}

void IOPage::setStatusLine(std::function<void(const QString &)> statusLine)
{
    m_statusLine = std::move(statusLine);
}
