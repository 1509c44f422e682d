#include "pages/eeprompage.h"

EEPROMPage::EEPROMPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_EEPROM"));
}

void EEPROMPage::setStatusLine(std::function<void(const QString &)> statusLine)
{
    m_statusLine = std::move(statusLine);
}
