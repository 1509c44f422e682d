#pragma once
// A status bar of fixed panels, each a text of its own. The last panel takes
// whatever width is left, as on the platform's status bar. The background
// colour covers the whole bar, so a red bar is seen at a glance.

#include <QColor>
#include <QList>
#include <QStatusBar>

class QLabel;

class TStatusPanels : public QStatusBar {
    Q_OBJECT
public:
    TStatusPanels(const QList<int> &panelWidths, QWidget *parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    QLabel *panel(int index) const;
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

    // The normal colour of a status bar: the button face of the palette.
    static QColor buttonFace();
    QColor background() const;
    void setBackground(const QColor &colour);
    QColor textColor() const;
    void setTextColor(const QColor &colour);

private:
    QList<QLabel *> m_panels;
};
