#pragma once
// What the typed-control tests share: a German locale for the lifetime of a
// test, and a shown, active window holding the field under test and a
// second edit that takes the focus away from it.

#include "controls/combobox_save.h"
#include "controls/hledit.h"
#include "controls/hllabelededit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Texts in failure messages as text, not as arrays of UTF-16 units.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(QChar c, std::ostream *os) { *os << "QChar(" << int(c.unicode()) << ')'; }

// Decimal comma, thousands full stop, as on the users' machines.
class GermanLocale {
public:
    GermanLocale() : m_previous(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

inline QColor base(const QWidget *w) { return w->palette().color(QPalette::Active, QPalette::Base); }
inline QColor textColour(const QWidget *w) { return w->palette().color(QPalette::Active, QPalette::Text); }

template <class Field>
class FieldWindow {
public:
    // args go to the field's constructor before its parent.
    template <class... Args>
    explicit FieldWindow(Args &...args)
    {
        window.resize(300, 200);
        field = new Field(args..., &window);
        field->setObjectName(QStringLiteral("ED_Field"));
        field->setGeometry(100, 40, 120, 24);
        other = new QLineEdit(&window);
        other->setGeometry(100, 120, 120, 24);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return other->hasFocus(); }));
    }

    // Focus into the field and out of it again, waiting until it moved.
    bool enter()
    {
        field->setFocus();
        return QTest::qWaitFor([this] { return field->hasFocus(); });
    }
    bool leave()
    {
        other->setFocus();
        return QTest::qWaitFor([this] { return other->hasFocus(); });
    }

    // Select all and paste `text` from the clipboard, as a user does.
    void pasteOverAll(const QString &text)
    {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    QWidget window;
    Field *field = nullptr;
    QLineEdit *other = nullptr;
};

// Counts a signal's emissions and records the field's text at each.
struct ChangeLog {
    int count = 0;
    QStringList texts;
};
