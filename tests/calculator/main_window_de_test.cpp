// Runs with LC_ALL=de_DE.UTF-8: the user's decimal comma is read and written.
#include "calculator/yuqbd2.h"
#include "platform/numtext.h"
#include "support/forms_fixture.h"

namespace {

using GermanLocale = FormsTest;

TEST_F(GermanLocale, CalculatorReadsAndWritesDecimalCommas)
{
    ASSERT_EQ(platform::DecimalSeparator(), QLatin1Char(',')) << "the test must run in a German locale";
    WriteFile("bd.cfg", "DL1ABC\r\n33,01\r\n-96,892\r\nEM13NA\r\n");
    Start();
    Form1->Edit6->setText("EM13KF");
    Form1->Button7->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(Form1->Edit1->text(), "33,0208333333333");
    EXPECT_EQ(Form1->Edit4->text(), "-97,125");
    EXPECT_EQ(Form1->Label1->text(), QString::fromUtf8("314,8°"));
    EXPECT_EQ(Form1->Label2->text(), QString::fromUtf8("134,7° reciprocal"));
    EXPECT_EQ(Form1->Label3->text(), "32,8 km.");
    EXPECT_EQ(Form1->Label5->text(), "20,4 miles");

    // The designed texts use a point, which is not this user's separator.
    Form1->SetItemIndex(0);
    Form1->Edit3->setText("33.");
    Form1->Button1->click();
    EXPECT_EQ(messages, QStringList({"To latitude: '33.' is not a valid floating point value"}));
}

}  // namespace
