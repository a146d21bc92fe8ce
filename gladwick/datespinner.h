#pragma once
// A number input with small up and down arrows that takes any typed text:
// the editor's cleaning, not the widget, decides what a typed date becomes.
// The arrows and the Up/Down keys step within the input's range.

#include <QLineEdit>

class QToolButton;

namespace gw {

class DateSpinner : public QLineEdit {
    Q_OBJECT
public:
    DateSpinner(int minimum, int maximum, QWidget *parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // From the value the text reads as, brought into the range first.
    void stepBy(int steps);

    QToolButton *upButton() const { return up_; }
    QToolButton *downButton() const { return down_; }

Q_SIGNALS:
    void stepped(); // an arrow or an Up/Down key changed the value

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int minimum_;
    int maximum_;
    QToolButton *up_;
    QToolButton *down_;
};

} // namespace gw
