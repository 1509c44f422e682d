#pragma once
// Field types of the typed input controls (THLEdit, THLLabeledEdit,
// TComboBox_SAVE) and the rules the three share: which typed keys a field
// accepts, how its text is cleaned and read as numbers, how a number is
// written back as text, the type change, the status numbers and the
// highlight colours while a field has the focus.
//
// TTypedField holds the state and the rules; each control supplies its text,
// its colours and its change handling through a few virtual functions and
// decides when a rule runs.

#include <QChar>
#include <QColor>
#include <QKeyEvent>
#include <QObject>
#include <QPalette>
#include <QString>

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace Editdeclaration {
Q_NAMESPACE

enum class TFieldtype : int {
    All = 0,           // any text; no key is refused
    Directory = 1,     // a folder path
    Integerno = 2,     // a decimal integer
    Realno = 3,        // a decimal real number
    Hexadecimalno = 4, // a hexadecimal integer
    Binaryno = 5,      // a binary integer
};
Q_ENUM_NS(TFieldtype)

} // namespace Editdeclaration

using Editdeclaration::TFieldtype;

// The status numbers the controls report.
namespace FieldStatus {
constexpr int32_t kNone = 0;
constexpr int32_t kHighlightEqualsHighlightText = 1; // highlight background = highlight text colour
constexpr int32_t kHighlightEqualsBackground = 2;    // highlight background = background it has
constexpr int32_t kHighlightTextEqualsText = 3;      // highlight text colour = text colour it has
constexpr int32_t kNoNumber = 10;                    // text not empty, not "0", reads as integer 0
constexpr int32_t kNoRoundedReal = 11;               // THLEdit, Realno: the same
} // namespace FieldStatus

// The character a key event types, as the key-press notification of a
// Windows edit sees it: printable characters, Backspace (8), Enter (13),
// Escape (27) and Ctrl+letter as the control codes 1 to 26. Navigation and
// editing keys (Delete among them), function keys and other shortcuts type
// nothing and give no value. A character beyond 16 bits gives the first
// half of its surrogate pair.
std::optional<QChar> typedCharacter(const QKeyEvent &event);

// A key event that types `key`, for handing a key that an owner's
// notification replaced on to the toolkit.
std::unique_ptr<QKeyEvent> keyEventTyping(QChar key);

// One key event per character of `text`, as typing it would give: what an
// input method commits takes the way of typed keys.
std::vector<std::unique_ptr<QKeyEvent>> keyEventsTyping(const QString &text);

// Background and text colour through the palette, in the active and the
// inactive group, so that they show whether or not the window is active.
QColor paletteColor(const QWidget *widget, QPalette::ColorRole role);
void setPaletteColor(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles,
                     const QColor &color);

class TTypedField {
public:
    // The edits and the combo box differ in two rules: which control codes
    // pass the key filter untested and whether the minus sign is kept.
    enum class Form { Edit, ComboBox };

    // Texts longer than this are not formed: a line edit holds no more.
    static constexpr int32_t kMaxTextLength = 32767;

    TFieldtype Fieldtype() const { return m_fieldtype; }
    // The type change: stores the type, rewrites a non-empty text for it and
    // ends with the change handling. A type outside the six raises
    // RangeError "Fieldtype is not valid!" when the text is not empty (the
    // type stays stored, the change handling does not run).
    void setFieldtype(TFieldtype type);

    int32_t Integervalue() const { return m_integervalue; }
    // Stores the value and, for Integerno, Hexadecimalno and Binaryno,
    // writes it as the text.
    void setIntegervalue(int32_t value);

    long double Realvalue() const { return m_realvalue; }
    // Stores the value and its rounded integer; the text stays.
    void setRealvalue(long double value);

    int32_t Digits() const { return m_digits; }
    void setDigits(int32_t digits) { m_digits = digits; }

    QColor highlightedcolor() const { return m_highlightedcolor; }
    void setHighlightedcolor(const QColor &color);

    QColor HLTextColor() const { return m_hlTextColor; }
    void setHLTextColor(const QColor &color);

    int32_t Default_Integervalue() const { return m_defaultIntegervalue; }
    void setDefault_Integervalue(int32_t value) { m_defaultIntegervalue = value; }

    bool Add_Backslash() const { return m_addBackslash; }
    void setAdd_Backslash(bool on) { m_addBackslash = on; }

    // The locale's thousands and decimal separator when the control was
    // created: the extra keys a Realno field accepts.
    QChar thousandsKey() const { return m_thousandsKey; }
    QChar decimalKey() const { return m_decimalKey; }

    // The control's text, cleaned with the loaded filter set: keep = true
    // keeps the characters of the set, keep = false removes them; "0" when
    // nothing is left.
    QString FilterText(bool keep) const;

protected:
    explicit TTypedField(Form form);
    virtual ~TTypedField();
    TTypedField(const TTypedField &) = delete;
    TTypedField &operator=(const TTypedField &) = delete;

    // What the control provides.
    virtual QString fieldText() const = 0;
    virtual void setFieldText(const QString &text) = 0;
    virtual QColor backgroundColor() const = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    virtual QColor textColor() const = 0;
    virtual void setTextColor(const QColor &color) = 0;
    // The control's reaction to a text change; the type change ends with it.
    virtual void changeHandling() = 0;
    // Where the display check's number goes.
    virtual void reportDisplayNumber(int32_t number) = 0;
    // The combo box cleans its list entries with the loaded set as the type
    // change cleans the text.
    virtual void cleanEntries(bool keep) { (void)keep; }

    // Key filter, the steps before the owner's notification: returns the key
    // as it goes on, or a null character when it is dropped. For the edits
    // a "-" in a numeric field also forms the toggled text and its caret,
    // which the control puts in place after the owner's notification when
    // the text is not empty.
    struct MinusToggle {
        QString text;
        int caret = 0;
    };
    QChar filterKey(QChar key, int caret, std::optional<MinusToggle> *toggle) const;
    bool acceptsKey(QChar key) const;

    void loadFilterSet(TFieldtype type);
    QString filtered(QStringView text, bool keep) const;

    // Reads Integervalue and Realvalue from the text as the field type says,
    // without cleaning it; clears the text for a type outside the six.
    void readText();
    // 10 when the text is neither empty nor "0" and Integervalue is 0.
    int32_t ValidateValue() const;

    // Focus entry and exit: the control's own reaction, after the owner's
    // notification.
    void enterField();
    void exitField();
    bool isEntered() const { return m_entered; }
    void AddBackslash();

    QColor normalBackground() const { return m_normalBackground; }
    void setNormalBackground(const QColor &color) { m_normalBackground = color; }

    static bool isNumeric(TFieldtype type);

private:
    std::optional<QString> integerText(int32_t value) const;

    Form m_form;
    TFieldtype m_fieldtype = TFieldtype::All;
    int32_t m_integervalue = 0;
    long double m_realvalue = 0;
    int32_t m_digits = 0;
    QColor m_highlightedcolor{255, 255, 0};
    QColor m_hlTextColor{0, 0, 0};
    int32_t m_defaultIntegervalue = 0;
    bool m_addBackslash = false;
    QColor m_normalBackground;
    QColor m_normalText;
    bool m_entered = false;
    QChar m_thousandsKey;
    QChar m_decimalKey;
    std::bitset<256> m_filterSet;
};
