#pragma once
// A push button whose caption wraps onto several lines when it is wider than
// the button, while text() stays the caption as written.
#include <QPushButton>

namespace platform {

class WrapButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
