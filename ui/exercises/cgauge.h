#pragma once
// The round percentage gauge of the exercise windows: a white disc filled
// clockwise from 12 o'clock by a navy sector, with the percentage written
// across it in inverted colours.

#include <QImage>
#include <QWidget>

class TCGauge : public QWidget
{
    Q_OBJECT
public:
    explicit TCGauge(QWidget* parent = nullptr);

    int Progress() const { return FProgress; }
    // Clamps to 0 … 100; repaints only when the shown percentage changes.
    void SetProgress(int percent);

    // The composed picture, exactly as the next paint shows it.
    QImage Picture() const;

    QSize sizeHint() const override { return {100, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Compose();

    int FProgress = 0;
    QImage FPicture;   // composed off screen; empty when it must be composed again
};
