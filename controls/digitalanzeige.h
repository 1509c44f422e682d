#pragma once
// TDigitalanzeige: a row of 1 to 10 seven-segment digit cells, each with a
// lower and an upper point to its right, painted from one-pixel strokes into
// the control's own bitmap and shown unscaled at its top-left corner. Each
// repaint sizes the control to the bitmap; where something else has made it
// larger, the parent shows around the bitmap.
//
// A page only assigns `Value`; the control parses it into lit segments and
// points and repaints the whole bitmap. Every accepted property assignment
// repaints everything (a DeferredRepaint, below, gathers several into one);
// there is no partial update. It takes no input.

#include "controls/digitalanzeige_strokes.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class TDigitalanzeige : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE setValue)
    Q_PROPERTY(QColor Background READ Background WRITE setBackground)
    Q_PROPERTY(double Scale READ Scale WRITE setScale)
    Q_PROPERTY(int Angel READ Angel WRITE setAngel)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(QColor OFFColor READ OFFColor WRITE setOFFColor)
    Q_PROPERTY(int Digits READ Digits WRITE setDigits)
    Q_PROPERTY(int Error READ Error)

public:
    static constexpr int kMaxDigits = 10;

    // One cell showing "0" at scale 3: 106 x 150 pixels.
    explicit TDigitalanzeige(QWidget *parent = nullptr);
    ~TDigitalanzeige() override;

    // The text shown; "E" after an overflow. Assigning the current text
    // again does nothing at all. The text is taken as Windows-1252
    // characters: "-", "0" to "9", "A" to "F" and the degree sign are
    // shown, ":" "." "," "#" light the points to the right of the digit
    // they follow, anything else is skipped.
    QString Value() const { return m_value; }
    void setValue(const QString &value);

    QColor Background() const { return m_background; }
    void setBackground(const QColor &colour);

    // Accepted above 0.2 (compared at extended precision) up to 10; any
    // other value is ignored.
    double Scale() const { return m_scale; }
    void setScale(double scale);

    // Slant: pixels by which the lower end of every vertical stroke and the
    // right end of the middle and point strokes move left.
    int Angel() const { return m_angel; }
    void setAngel(int angel);

    QColor Color() const { return m_color; }
    void setColor(const QColor &colour);
    QColor OFFColor() const { return m_offColor; }
    void setOFFColor(const QColor &colour);

    // 1 to 10 cells; any other value is ignored. The current text is parsed
    // again for the new number of cells and may turn into "E".
    int Digits() const { return m_digits; }
    void setDigits(int digits);

    // The last value check: 0 nothing found; 1 more positions than cells,
    // the text became "E"; 2 the last character that is not a separator is
    // not displayable.
    int Error() const { return m_error; }

    // The bitmap as painted by the last repaint.
    const QImage &image() const { return m_image; }

    // Holds back the repaints of the assignments made while it lives and
    // repaints once when it ends, if any assignment would have repainted:
    // a page that sets up a readout's properties one by one paints its
    // bitmap once rather than once per property. The bitmap and the size
    // stay as they were until then. Nests.
    class DeferredRepaint {
    public:
        explicit DeferredRepaint(TDigitalanzeige &readout);
        ~DeferredRepaint();
        DeferredRepaint(const DeferredRepaint &) = delete;
        DeferredRepaint &operator=(const DeferredRepaint &) = delete;

    private:
        TDigitalanzeige &m_readout;
    };

    QSize sizeHint() const override;

signals:
    // After every repaint of the bitmap.
    void imageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool CheckValue();
    void Redraw();
    void ClearImage();
    void DrawDigit(int k);
    void DrawSegment(int64_t X, int64_t Y, StrokeKind kind, QRgb colour);

    QString m_value = QStringLiteral("0");
    QColor m_background = QColor(0, 0, 0);
    double m_scale = 3.0;
    int m_angel = 0;
    QColor m_color = QColor(255, 0, 0);
    QColor m_offColor = QColor(70, 0, 0);
    int m_digits = 1;
    int m_error = 0;

    int m_digitWidth = 0;
    StrokeMetrics m_metrics; // of m_scale
    // Position p = 1 .. 10 from the left at index p - 1: the character
    // (a Windows-1252 byte, 0 when cleared) and the point mark to its right
    // (0 none, 1 lower, 2 upper, 3 both).
    std::array<uint8_t, kMaxDigits> m_chars{};
    std::array<uint8_t, kMaxDigits> m_marks{};

    QImage m_image;

    int m_deferring = 0;          // DeferredRepaint scopes open
    bool m_repaintPending = false; // a repaint held back by them
};
