#include "pages/addapage.h"

ADDAPage::ADDAPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_ADDA1"));
}
