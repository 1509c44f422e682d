#pragma once
// The main window: the page control with one page per chip type and the
// System page, the menu, the status bars, start-up and shut-down.

#include <QMainWindow>

class TFO_I2C : public QMainWindow {
    Q_OBJECT
public:
    explicit TFO_I2C(QWidget *parent = nullptr);
    ~TFO_I2C() override;

    void FormCreate();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormClose();
    bool m_closed = false;
};

// The program's one main window, while it exists.
extern TFO_I2C *FO_I2C;
