#pragma once
// An invisible area that reports single left clicks: a left press and a left
// release inside it. The second press of a double click is no click of its own.

#include <QWidget>

namespace gw {

class ClickArea : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void leftClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool pressed_ = false;
};

} // namespace gw
