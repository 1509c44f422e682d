#include "pages/displaypage.h"

DisplayPage::DisplayPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_Display"));
}

void DisplayPage::Fill_Segment_Table() {}
