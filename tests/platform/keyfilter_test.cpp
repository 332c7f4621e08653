#include "platform/keyfilter.h"
#include "platform/messages.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(KeyFilter, TypedCharacters)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;  // as the platform reports it
        int typed;     // 0: no character
    };
    const Case cases[] = {
        {Qt::Key_5, Qt::NoModifier, "5", '5'},
        {Qt::Key_Minus, Qt::NoModifier, "-", '-'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
        {Qt::Key_Comma, Qt::KeypadModifier, ",", ','},
        // Shortcuts type their control code whatever text comes with them.
        {Qt::Key_C, Qt::ControlModifier, "c", 3},
        {Qt::Key_V, Qt::ControlModifier, "\x16", 22},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Z", 26},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
        {Qt::Key_Return, Qt::NoModifier, "\r", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
        // Keys that type nothing.
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", 0},
        {Qt::Key_Tab, Qt::NoModifier, "\t", 0},
        {Qt::Key_Left, Qt::NoModifier, "", 0},
        {Qt::Key_F5, Qt::NoModifier, "", 0},
        {Qt::Key_1, Qt::ControlModifier, "1", 0},
        {Qt::Key_X, Qt::AltModifier, "x", 0},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(platform::TypedChar(&event).unicode(), c.typed) << c.key << " " << c.text.toStdString();
    }
}

TEST(KeyFilter, HandlerDecidesPerCharacter)
{
    QStringList errors;
    platform::SetMessagePresenter([&](platform::MessageKind, const QString& text) { errors.append(text); });
    QLineEdit edit;
    QString seen;
    platform::SetKeyPress(&edit, [&](QChar& key) {
        seen += key;
        if (key == QLatin1Char('x'))
            key = QChar();
        if (key == QLatin1Char('!'))
            throw std::runtime_error("refused");
    });
    EXPECT_FALSE(edit.testAttribute(Qt::WA_InputMethodEnabled));

    QTest::keyClicks(&edit, "axb!");
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "b");  // x discarded, ! discarded after its error, a deleted
    EXPECT_EQ(seen, "axb!");      // Home and Delete never reach the handler
    EXPECT_EQ(errors, QStringList({"refused"}));
    platform::SetMessagePresenter({});
}

}  // namespace
