#pragma once
// A device page on the simulated bus for one test: the page shown offscreen,
// handed the test's own bus, the scripted dialogs recording
// messages.

#include "tests/common/scripteddialogs.h"
#include "tests/sim/simtestbus.h"

#include <QAbstractButton>
#include <QLocale>
#include <QTest>
#include <memory>

template <class Page>
class PageOnBus {
public:
    PageOnBus() : page(std::make_unique<Page>(bus.i2c))
    {
        page->show();
    }
    Page *operator->() const { return page.get(); }

    // Clicks a button as a person does.
    void click(QAbstractButton *button) const { QTest::mouseClick(button, Qt::LeftButton); }
    // A radio button or check box is hit on its indicator, wherever the
    // layout stretches its label.
    void clickIndicator(QAbstractButton *button) const
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    SimTestBus bus;
    ScriptedDialogsScope dialogs;
    std::unique_ptr<Page> page;
};

// A locale for one test, the one before restored after it.
class DefaultLocale {
public:
    explicit DefaultLocale(QLocale::Language language, QLocale::Territory territory) : m_previous(QLocale())
    {
        QLocale::setDefault(QLocale(language, territory));
    }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_previous;
};

struct GermanLocale : DefaultLocale {
    GermanLocale() : DefaultLocale(QLocale::German, QLocale::Germany) {}
};
struct EnglishLocale : DefaultLocale {
    EnglishLocale() : DefaultLocale(QLocale::English, QLocale::UnitedStates) {}
};
// One or the other, for a test that runs in both.
struct GermanOrEnglishLocale : DefaultLocale {
    explicit GermanOrEnglishLocale(bool german)
        : DefaultLocale(german ? QLocale::German : QLocale::English, german ? QLocale::Germany : QLocale::UnitedStates)
    {
    }
};
