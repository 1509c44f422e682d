#include "app/statuspanels.h"

#include <QApplication>
#include <QLabel>

TStatusPanels::TStatusPanels(const QList<int> &panelWidths, QWidget *parent) : QStatusBar(parent)
{
    setAutoFillBackground(true);
    setBackground(buttonFace());
    for (qsizetype i = 0; i < panelWidths.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setMinimumWidth(panelWidths[i]);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(3, 0, 3, 0);
        const bool last = i + 1 == panelWidths.size();
        if (!last)
            label->setMaximumWidth(panelWidths[i]);
        addWidget(label, last ? 1 : 0);
        m_panels << label;
    }
}

QLabel *TStatusPanels::panel(int index) const
{
    return m_panels.value(index);
}

QString TStatusPanels::panelText(int index) const
{
    QLabel *label = panel(index);
    return label ? label->text() : QString();
}

void TStatusPanels::setPanelText(int index, const QString &text)
{
    if (QLabel *label = panel(index))
        label->setText(text);
}

QColor TStatusPanels::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor TStatusPanels::background() const
{
    return palette().color(QPalette::Window);
}

void TStatusPanels::setBackground(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

QColor TStatusPanels::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void TStatusPanels::setTextColor(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}
