#include "editdeclaration.h"

#include "support/conversions.h"
#include "support/errors.h"
#include "support/numbers.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr char16_t kBackspace = 8;

bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Characters no Windows file name may hold; colon and backslash are allowed
// because a field of this type holds a whole path.
bool isForbiddenPathCharacter(char16_t c)
{
    switch (c) {
    case '"':
    case '*':
    case '/':
    case '<':
    case '>':
    case '?':
    case '|':
        return true;
    default:
        return false;
    }
}

QString leftPadded(QString text, int32_t digits)
{
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), QLatin1Char('0')));
    return text;
}

} // namespace

std::optional<QChar> typedCharacter(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Ctrl+Alt is AltGr on a German keyboard: it types '@', '\', '{' ...
    if (control && !alt) {
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
            return QChar(char16_t(event.key() - Qt::Key_A + 1));
        return std::nullopt;
    }
    if ((alt && !control) || (modifiers & Qt::MetaModifier))
        return std::nullopt;
    if (event.key() >= Qt::Key_Escape && event.key() != Qt::Key_unknown)
        return std::nullopt; // the keys beyond the characters: cursor, Delete, F1 ...
    const QString text = event.text();
    // A character beyond 16 bits comes as a surrogate pair; its first half
    // stands for it, and only the key sets of All and Directory hold it.
    const bool pair = text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate();
    if ((text.size() != 1 && !pair) || text[0].unicode() < 32 || text[0].unicode() == 127)
        return std::nullopt;
    return text[0];
}

std::unique_ptr<QKeyEvent> keyEventTyping(QChar key)
{
    const char16_t code = key.unicode();
    const QString text(key);
    switch (code) {
    case 8:
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, text);
    case 13:
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, text);
    case 27:
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, text);
    default:
        break;
    }
    if (code >= 1 && code <= 26)
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A + code - 1,
                                           Qt::ControlModifier, text);
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, int(key.toUpper().unicode()),
                                       Qt::NoModifier, text);
}

std::vector<std::unique_ptr<QKeyEvent>> keyEventsTyping(const QString &text)
{
    std::vector<std::unique_ptr<QKeyEvent>> events;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            events.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_unknown,
                                                         Qt::NoModifier, text.mid(i, 2)));
            ++i;
        } else {
            events.push_back(keyEventTyping(text[i]));
        }
    }
    return events;
}

QColor paletteColor(const QWidget *widget, QPalette::ColorRole role)
{
    return widget->palette().color(QPalette::Active, role);
}

void setPaletteColor(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles,
                     const QColor &color)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : roles) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(palette);
}

TTypedField::TTypedField(Form form)
    : m_form(form)
    , m_thousandsKey(localeThousandsSeparator())
    , m_decimalKey(localeDecimalSeparator())
{
}

TTypedField::~TTypedField() = default;

bool TTypedField::isNumeric(TFieldtype type)
{
    switch (type) {
    case TFieldtype::Integerno:
    case TFieldtype::Realno:
    case TFieldtype::Hexadecimalno:
    case TFieldtype::Binaryno:
        return true;
    default:
        return false;
    }
}

void TTypedField::loadFilterSet(TFieldtype type)
{
    m_filterSet.reset();
    const auto add = [this](char16_t from, char16_t to) {
        for (char16_t c = from; c <= to; ++c)
            m_filterSet.set(c);
    };
    // The combo box never keeps a minus sign.
    const bool minus = m_form == Form::Edit;
    switch (type) {
    case TFieldtype::Directory:
        for (char16_t c = 32; c < 128; ++c)
            if (isForbiddenPathCharacter(c))
                m_filterSet.set(c);
        break;
    case TFieldtype::Integerno:
        add('0', '9');
        break;
    case TFieldtype::Realno:
        // Comma and full stop whatever the locale says: the reading decides
        // which of them is the decimal separator.
        add('0', '9');
        m_filterSet.set(',');
        m_filterSet.set('.');
        break;
    case TFieldtype::Hexadecimalno:
        add('0', '9');
        add('A', 'F');
        add('a', 'f');
        break;
    case TFieldtype::Binaryno:
        add('0', '1');
        break;
    default:
        break;
    }
    if (minus && isNumeric(type))
        m_filterSet.set('-');
}

QString TTypedField::filtered(QStringView text, bool keep) const
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const bool member = c.unicode() < 256 && m_filterSet.test(c.unicode());
        if (member == keep)
            result.append(c);
    }
    if (result.isEmpty())
        return QStringLiteral("0");
    return result;
}

QString TTypedField::FilterText(bool keep) const
{
    return filtered(fieldText(), keep);
}

bool TTypedField::acceptsKey(QChar key) const
{
    const char16_t c = key.unicode();
    switch (m_fieldtype) {
    case TFieldtype::All:
        return true;
    case TFieldtype::Directory:
        return c < 32 || c > 127 || !isForbiddenPathCharacter(c);
    case TFieldtype::Integerno:
        return isDigit(c);
    case TFieldtype::Realno:
        return isDigit(c) || key == m_thousandsKey || key == m_decimalKey;
    case TFieldtype::Hexadecimalno:
        return isHexDigit(c);
    case TFieldtype::Binaryno:
        return c == '0' || c == '1';
    default:
        return true; // no key set: the change handling clears such a field anyway
    }
}

QChar TTypedField::filterKey(QChar key, int caret, std::optional<MinusToggle> *toggle) const
{
    const char16_t c = key.unicode();
    const bool untested = m_form == Form::Edit ? c < 32 : c == kBackspace;
    if (untested)
        return key;
    if (m_form == Form::Edit && key == QLatin1Char('-') && isNumeric(m_fieldtype) && toggle) {
        const QString text = fieldText();
        if (text.startsWith(QLatin1Char('-')))
            *toggle = MinusToggle{text.mid(1), std::max(0, caret - 1)};
        else
            *toggle = MinusToggle{QLatin1Char('-') + text, caret + 1};
    }
    // No numeric key set holds "-": the toggle replaces typing it.
    return acceptsKey(key) ? key : QChar();
}

void TTypedField::readText()
{
    const QString text = fieldText();
    switch (m_fieldtype) {
    case TFieldtype::All:
        m_integervalue = readInteger(text).value_or(0);
        m_realvalue = readReal(text).value_or(0);
        break;
    case TFieldtype::Directory:
        break;
    case TFieldtype::Integerno:
        m_integervalue = readInteger(text).value_or(0);
        m_realvalue = m_integervalue;
        break;
    case TFieldtype::Realno:
        m_realvalue = readReal(text).value_or(0);
        m_integervalue = realToInteger(m_realvalue);
        break;
    case TFieldtype::Hexadecimalno:
        m_integervalue = HexToInt(text);
        m_realvalue = m_integervalue;
        break;
    case TFieldtype::Binaryno:
        m_integervalue = BinToInt(text);
        m_realvalue = m_integervalue;
        break;
    default:
        setFieldText(QString());
        break;
    }
}

int32_t TTypedField::ValidateValue() const
{
    const QString text = fieldText();
    if (!text.isEmpty() && text != QLatin1String("0") && m_integervalue == 0)
        return FieldStatus::kNoNumber;
    return FieldStatus::kNone;
}

void TTypedField::setIntegervalue(int32_t value)
{
    m_integervalue = value;
    QString text;
    switch (m_fieldtype) {
    case TFieldtype::Integerno:
        text = QString::number(value);
        break;
    case TFieldtype::Hexadecimalno:
        // The platform's IntToHex: upper case, at least Digits digits and at
        // least one, a negative value as its 32-bit two's complement.
        if (m_digits <= kMaxTextLength)
            text = leftPadded(QString::number(uint32_t(value), 16).toUpper(), m_digits);
        break;
    case TFieldtype::Binaryno:
        if (m_digits <= kMaxTextLength)
            text = IntToBin(value, m_digits);
        break;
    default:
        return; // the text stays
    }
    setFieldText(text);
}

void TTypedField::setRealvalue(long double value)
{
    m_realvalue = value;
    m_integervalue = realToInteger(value);
}

void TTypedField::setFieldtype(TFieldtype type)
{
    m_fieldtype = type;
    if (!fieldText().isEmpty()) {
        // The text is formed before the entries are cleaned: in the
        // drop-down list style the text is the selected entry.
        const auto cleanTextAndEntries = [this, type](bool keep) {
            loadFilterSet(type);
            QString text = FilterText(keep);
            if (type == TFieldtype::Directory && text == QLatin1String("0"))
                text = QStringLiteral("C:\\");
            cleanEntries(keep);
            setFieldText(text);
        };
        const bool digitsFit = m_digits <= kMaxTextLength;
        switch (type) {
        case TFieldtype::All:
            break;
        case TFieldtype::Directory:
            cleanTextAndEntries(false);
            break;
        case TFieldtype::Integerno:
            loadFilterSet(type);
            cleanEntries(true);
            setFieldText(QString::number(m_integervalue));
            break;
        case TFieldtype::Realno:
            if (m_realvalue != 0)
                setFieldText(FloatToStr(m_realvalue));
            else
                cleanTextAndEntries(true);
            break;
        case TFieldtype::Hexadecimalno:
            if (m_integervalue != 0)
                setFieldText(digitsFit ? IntToHexStr(m_integervalue, m_digits) : QString());
            else
                cleanTextAndEntries(true);
            break;
        case TFieldtype::Binaryno:
            if (m_integervalue != 0)
                setFieldText(digitsFit ? IntToBin(m_integervalue, m_digits) : QString());
            else
                cleanTextAndEntries(true);
            break;
        default:
            throw RangeError(QStringLiteral("Fieldtype is not valid!"));
        }
    }
    changeHandling();
}

void TTypedField::setHighlightedcolor(const QColor &color)
{
    m_highlightedcolor = color;
    int32_t number = FieldStatus::kNone;
    if (color == m_hlTextColor)
        number = FieldStatus::kHighlightEqualsHighlightText;
    if (color == backgroundColor())
        number = FieldStatus::kHighlightEqualsBackground;
    reportDisplayNumber(number);
}

void TTypedField::setHLTextColor(const QColor &color)
{
    m_hlTextColor = color;
    int32_t number = FieldStatus::kNone;
    if (color == m_highlightedcolor)
        number = FieldStatus::kHighlightEqualsHighlightText;
    if (textColor() == color)
        number = FieldStatus::kHighlightTextEqualsText;
    reportDisplayNumber(number);
}

void TTypedField::enterField()
{
    m_normalBackground = backgroundColor();
    m_normalText = textColor();
    m_entered = true;
    setBackgroundColor(m_highlightedcolor);
    setTextColor(m_hlTextColor);
}

void TTypedField::exitField()
{
    m_entered = false;
    setBackgroundColor(m_normalBackground);
    setTextColor(m_normalText);
    AddBackslash();
}

void TTypedField::AddBackslash()
{
    if (m_fieldtype != TFieldtype::Directory || !m_addBackslash)
        return;
    const QString text = fieldText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\\')))
        setFieldText(text + QLatin1Char('\\'));
}
