#include "platform/messages.h"
#include "support/modal_box.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { platform::SetMessagePresenter({}); }
};

TEST_F(MessageBoxes, NoticeIsAModalBoxWithOneOkThatWrapsLongText)
{
    const QString text = QStringLiteral(
        "Calculated azimuths/bearings are based on true North.  Be sure to compensate for magnetic variation "
        "when positioning antennas using magnetic compasses.  Calculated azimuths/bearings are based on true North.");
    const SeenBox box = RunAndCloseBox([&] { platform::ShowNotice(text); });
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.title, "Bearing/Distance");
    EXPECT_EQ(box.text, text);
    EXPECT_TRUE(box.modal);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_EQ(box.standardButtons, QMessageBox::Ok);
    // Wrapped onto several lines, and the whole box on the screen.
    EXPECT_TRUE(box.labelWraps);
    EXPECT_LT(box.labelWidth, box.unwrappedTextWidth);
    EXPECT_TRUE(box.screen.contains(box.geometry)) << box.geometry.width() << "x" << box.geometry.height();
}

// The unsaved-work question answers from the keyboard: each button has an
// Alt letter of its own, and the letter gives that answer.
TEST_F(MessageBoxes, QuestionButtonsHaveAltLetters)
{
    platform::SetQuestionPresenter({});
    struct Case {
        Qt::Key letter;
        platform::Answer answer;
    };
    for (const Case& c : {Case{Qt::Key_S, platform::Answer::Save}, Case{Qt::Key_D, platform::Answer::Discard},
                          Case{Qt::Key_C, platform::Answer::Cancel}}) {
        QStringList captions;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (captions.isEmpty())
                for (QAbstractButton* button : box->buttons())
                    captions << button->text();
            // Again at the next tick while the box stays: a key sent before the
            // box took the keyboard (a slow, sanitized run) is lost.
            QTest::keyClick(box, c.letter, Qt::AltModifier);
        });
        poll.start();
        EXPECT_EQ(platform::AskSaveDiscardCancel(QStringLiteral("Save the changes?")), c.answer);
        captions.sort();
        EXPECT_EQ(captions, QStringList({"&Cancel", "&Discard", "&Save"}));
    }
}

TEST_F(MessageBoxes, TextsAreShownAsTheyAreNotAsMarkup)
{
    // A typed value such as "<b>5</b>" reaches the error text; it must not turn into bold 5.
    const QString error = QStringLiteral("'<b>5</b>' is not a valid floating point value");
    SeenBox box = RunAndCloseBox([&] { platform::ShowError(error); });
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.text, error);

    box = RunAndCloseBox([] { platform::ShowNotice(QStringLiteral("a  b <i>c</i>")); });
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.format, Qt::PlainText);
}

TEST_F(MessageBoxes, GuardedHandlerShowsTheErrorAndReturns)
{
    bool after = false;
    const SeenBox box = RunAndCloseBox([&] {
        platform::Guarded([] { throw std::runtime_error("Range check error"); })();
        after = true;
    });
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.title, "Bearing/Distance");
    EXPECT_EQ(box.text, "Range check error");
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(after);
}

}  // namespace
