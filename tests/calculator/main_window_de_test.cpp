// Runs with LC_ALL=de_DE.UTF-8: the user's decimal comma is read and written.
#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "platform/numtext.h"
#include "support/forms_fixture.h"

#include <QFile>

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

// A bd.cfg written under a locale with a decimal point: the numbers the
// program took from it are read as they stand, and written back unchanged;
// what the user types is read in this locale.
TEST_F(GermanLocale, NumbersFromBdCfgAreReadWithEitherSeparator)
{
    ASSERT_EQ(platform::DecimalSeparator(), QLatin1Char(','));
    const QByteArray pointFile = "W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n";
    WriteFile("bd.cfg", pointFile);
    Start();
    TConfigForm1* w = ConfigForm1;
    w->show();
    w->Button1->click();  // the grid from the file's own texts
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(w->Label2->text(), "EM13NA");
    w->close();
    EXPECT_FALSE(w->isVisible());
    QFile file("bd.cfg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pointFile);

    // The calculator's from-boxes hold the file's texts.
    Form1->SetItemIndex(0);
    EXPECT_EQ(Form1->Edit1->text(), "33.01");
    Form1->Edit3->setText("33,0208333333333");
    Form1->Edit4->setText("-97,125");
    Form1->Button1->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const QStringList fromFile = {Form1->Label1->text(), Form1->Label3->text()};
    // The same point typed the German way gives the same result.
    Form1->Edit1->setText("33,01");
    Form1->Edit2->setText("-96,892");
    Form1->Button1->click();
    EXPECT_EQ(fromFile, QStringList({Form1->Label1->text(), Form1->Label3->text()}));
    EXPECT_TRUE(fromFile[1].endsWith(" km.") && fromFile[1] != "0,0 km.") << fromFile[1].toStdString();

    // Typed by the user, a point is no decimal separator here.
    w->show();
    w->Edit2->setText("33.5");
    w->Button1->click();
    EXPECT_EQ(messages, QStringList({"Latitude: '33.5' is not a valid floating point value"}));
}

}  // namespace
