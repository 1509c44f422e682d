#pragma once
// The waveform of the selected transfers: SDA and SCL over time, the decoded
// labels above the bits, the short SCL phases marked, the measured SCL
// frequency. It paints waveformGeometry() and nothing else; the mouse wheel
// zooms around the pointer, dragging pans.

#include "monitor/waveformgeometry.h"

#include <QWidget>
#include <chrono>

class WaveformView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QWidget *parent = nullptr);

    // The levels and events to draw, shown whole from `from` to `to`.
    void setRecording(std::vector<LevelChange> sda, std::vector<LevelChange> scl, std::vector<BusEvent> events,
                      std::chrono::nanoseconds from, std::chrono::nanoseconds to);
    void clear();

    // The input of the geometry as it is painted now (the time window after
    // zooming and panning), width included.
    WaveformInput input() const;
    // "SCL 87,3 kHz" for the whole selection; empty without two clocks.
    QString frequencyText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Left of the traces: the signal names.
    static constexpr int kNameWidth = 36;
    double traceWidth() const;
    // The labels' texts are painted in it, and measured.
    QFont labelFont() const;

    WaveformInput m_input;
    std::chrono::nanoseconds m_selectionFrom{0};
    std::chrono::nanoseconds m_selectionTo{1};
    bool m_empty = true;
    bool m_dragging = false;
    double m_dragX = 0;
    std::chrono::nanoseconds m_dragFrom{0};
};
