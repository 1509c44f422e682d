#pragma once

#include <QWidget>
#include <functional>

class EEPROMPage : public QWidget
{
    Q_OBJECT
public:
    explicit EEPROMPage(QWidget *parent = nullptr);
    void setStatusLine(std::function<void(const QString &)> statusLine);

private:
    std::function<void(const QString &)> m_statusLine;
};
