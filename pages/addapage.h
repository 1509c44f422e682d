#pragma once

#include <QWidget>
#include <functional>

class ADDAPage : public QWidget
{
    Q_OBJECT
public:
    explicit ADDAPage(QWidget *parent = nullptr);
};
