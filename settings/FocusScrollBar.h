#pragma once

#include <QScrollBar>

/// A scroll bar that shows when it has the keyboard focus: the style's focus frame is
/// drawn around it, as around the window's other controls, however the focus came.
class FocusScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};
