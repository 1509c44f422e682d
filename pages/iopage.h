#pragma once

#include <QWidget>
#include <functional>

class IOPage : public QWidget
{
    Q_OBJECT
public:
    explicit IOPage(QWidget *parent = nullptr);
    void Fill_IO_View();
    void setStatusLine(std::function<void(const QString &)> statusLine);

private:
    std::function<void(const QString &)> m_statusLine;
};
