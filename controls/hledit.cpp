#include "hledit.h"

THLEdit::THLEdit(QWidget *parent)
    : TTypedLineEdit(parent)
{
    setNormalBackground(backgroundColor());
}

THLEdit::~THLEdit() = default;

void THLEdit::changeHandling()
{
    const TFieldtype type = Fieldtype();
    switch (type) {
    case TFieldtype::All:
        readText();
        break;
    case TFieldtype::Directory: {
        loadFilterSet(type);
        QString cleaned = FilterText(false);
        if (cleaned == QLatin1String("0"))
            cleaned = QStringLiteral("C:\\");
        setFieldText(cleaned);
        break;
    }
    case TFieldtype::Integerno:
    case TFieldtype::Realno:
    case TFieldtype::Hexadecimalno:
    case TFieldtype::Binaryno:
        loadFilterSet(type);
        setFieldText(FilterText(true));
        // The nested pass has read the clean text already; this pass reads
        // the text as it stands now, which is the same.
        readText();
        validate();
        break;
    default:
        setFieldText(QString());
        break;
    }
    emit OnChange();
}

void THLEdit::validate()
{
    const QString current = text();
    if (current.isEmpty() || current == QLatin1String("0") || Integervalue() != 0) {
        m_logicalErrorNo = FieldStatus::kNone;
        restoreBackground();
    } else if (Fieldtype() == TFieldtype::Realno) {
        // A real such as 0,5 rounds to 0 but is a number: flagged, not coloured.
        m_logicalErrorNo = FieldStatus::kNoRoundedReal;
        restoreBackground();
    } else {
        m_logicalErrorNo = FieldStatus::kNoNumber;
        m_errorPainted = true;
        setBackgroundColor(m_errorColor);
    }
}

void THLEdit::restoreBackground()
{
    m_errorPainted = false;
    setBackgroundColor(isEntered() ? highlightedcolor() : normalBackground());
}

void THLEdit::focusEntry()
{
    // The error colour is a finding, not the field's own background: taking
    // it as the normal colour would leave a corrected field red for good.
    const QColor normal = normalBackground();
    const bool errorShown = m_errorPainted;
    TTypedLineEdit::focusEntry();
    if (errorShown)
        setNormalBackground(normal);
    changeHandling();
}

void THLEdit::focusExit()
{
    TTypedLineEdit::focusExit();
    // The error colour is a finding about the text, which the validation
    // paints whether or not the field has the focus (a text set from code
    // shows it too). Leaving the field keeps it, so that a number that does
    // not read, such as one beyond 32 bits that reads as 0, never looks
    // accepted once the user has moved on.
    if (m_errorPainted && isNumeric(Fieldtype()))
        setBackgroundColor(m_errorColor);
}
