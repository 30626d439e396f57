#pragma once
// A panel whose centred caption is the card (the digit window): a sunken edge
// round a raised 1-pixel bevel.

#include <QWidget>

class TCaptionPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TCaptionPanel(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption;
};
