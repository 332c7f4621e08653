// Runs with LC_ALL=de_DE.UTF-8: the converter reads and writes decimal commas.
#include "convert/convertdegrees.h"
#include "platform/numtext.h"
#include "support/forms_fixture.h"

#include <QTest>

namespace {

using GermanConverter = FormsTest;

TEST_F(GermanConverter, DecimalCommas)
{
    ASSERT_EQ(platform::DecimalSeparator(), QLatin1Char(',')) << "the test must run in a German locale";
    Start();
    TConvertDMS* c = ConvertDMS;
    c->show();

    c->Button1->click();
    EXPECT_EQ(c->Label1->text(), "33,016667");

    // The designed "96.892" is no number here.
    c->Button2->click();
    EXPECT_EQ(messages, QStringList({"Not a valid degree measure.\nDecimal Degrees: '96.892' is not a valid floating "
                                     "point value"}));

    // The point is refused, the comma typed once.
    messages.clear();
    c->Edit4->setText("96");
    QTest::keyClick(c->Edit4, Qt::Key_Period);
    QTest::keyClick(c->Edit4, Qt::Key_Comma);
    QTest::keyClick(c->Edit4, Qt::Key_Comma);
    QTest::keyClicks(c->Edit4, "892");
    EXPECT_EQ(c->Edit4->text(), "96,892");
    EXPECT_EQ(messages, QStringList({"Invalid key: .", "Invalid Key: twice ,"}));

    messages.clear();
    c->Button2->click();
    EXPECT_EQ(c->Label7->text(), QString::fromUtf8("96º 53' 31\""));

    // The labels carry commas and the locator is parsed back from them.
    c->Button3->click();
    EXPECT_EQ(c->Label15->text(), "33,016667");
    EXPECT_EQ(c->Label16->text(), "-96,866667");
    EXPECT_EQ(c->Edit8->text(), "EM13NA");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

}  // namespace
