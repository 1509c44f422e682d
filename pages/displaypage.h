#pragma once

#include <QWidget>
#include <functional>

class DisplayPage : public QWidget
{
    Q_OBJECT
public:
    explicit DisplayPage(QWidget *parent = nullptr);
    void Fill_Segment_Table();
};
