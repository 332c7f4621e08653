#include "convert/convertdegrees.h"
#include "support/forms_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QTest>

#include <vector>

namespace {

QString Dms(const char* degrees, const char* minutes, const char* seconds)
{
    return QString::fromUtf8(degrees) + QChar(0x00BA) + ' ' + minutes + "' " + seconds + '"';
}

class Converter : public FormsTest {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        FormsTest::SetUp();
        Start();
        ConvertDMS->show();
    }
    static void SetTexts(std::initializer_list<std::pair<QLineEdit*, const char*>> texts)
    {
        for (const auto& [box, text] : texts)
            box->setText(QString::fromUtf8(text));
    }
    QStringList Lower() const
    {
        return {ConvertDMS->Label15->text(), ConvertDMS->Label16->text(), ConvertDMS->Label17->text(),
                ConvertDMS->Label18->text(), ConvertDMS->Edit8->text()};
    }
};

TEST_F(Converter, DmsToDecimalAndBack)
{
    TConvertDMS* c = ConvertDMS;
    // The initial texts.
    QTest::mouseClick(c->Button1, Qt::LeftButton);
    EXPECT_EQ(c->Label1->text(), "33.016667");
    EXPECT_EQ(c->Label6->text(), Dms("33", " 1", " 0"));
    QTest::mouseClick(c->Button2, Qt::LeftButton);
    EXPECT_EQ(c->Label7->text(), Dms("96", "53", "31"));

    struct Case {
        const char* degrees;
        const char* minutes;
        const char* seconds;
        const char* decimal;
        QString dms;
    };
    const Case cases[] = {
        {"0", "59", "59", "0.999722", Dms(" 0", "59", "59")},
        {"89", "59", "59.7", "89.999917", Dms("90", " 0", " 0")},  // carried on into the degrees
        {"360", "0", "0", "360.000000", Dms("360", " 0", " 0")},
    };
    for (const Case& k : cases) {
        SetTexts({{c->Edit1, k.degrees}, {c->Edit2, k.minutes}, {c->Edit3, k.seconds}});
        c->Button1->click();
        EXPECT_EQ(c->Label1->text(), k.decimal) << k.degrees << " " << k.minutes << " " << k.seconds;
        EXPECT_EQ(c->Label6->text(), k.dms) << k.degrees << " " << k.minutes << " " << k.seconds;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(Converter, ConversionFailures)
{
    TConvertDMS* c = ConvertDMS;
    c->Button1Click();
    const QString dms = c->Label6->text();

    // Emptying Edit1 already emptied the result; the conversion keeps it so.
    c->Edit1->clear();
    EXPECT_EQ(c->Label1->text(), "");
    c->Button1->click();
    EXPECT_EQ(messages,
              QStringList({"Not a valid value for degrees.\nDegrees: '' is not a valid floating point value"}));
    EXPECT_EQ(c->Label1->text(), "");
    EXPECT_EQ(c->Label6->text(), dms);

    // Whole degrees beyond 32 bits: the decimal result is shown, the D/M/S text is not.
    messages.clear();
    SetTexts({{c->Edit1, "3000000000"}, {c->Edit2, "0"}, {c->Edit3, "0"}});
    c->Button1->click();
    EXPECT_EQ(messages, QStringList({"Not a valid value for degrees."}));
    EXPECT_EQ(c->Label1->text(), "3000000000.000000");
    EXPECT_EQ(c->Label6->text(), dms);

    // Pasted text that is no number; minutes and seconds changes keep the results.
    messages.clear();
    SetTexts({{c->Edit1, "1"}, {c->Edit2, "1"}, {c->Edit3, "0"}});
    c->Button1->click();
    c->Edit3->setText("1x");
    EXPECT_EQ(c->Label1->text(), "1.016667");
    c->Button1->click();
    EXPECT_EQ(messages,
              QStringList({"Not a valid value for degrees.\nSeconds: '1x' is not a valid floating point value"}));
    EXPECT_EQ(c->Label1->text(), "1.016667");

    // Editing Edit4 resets the D/M/S result at once; failures leave it so.
    messages.clear();
    c->Button2Click();
    EXPECT_NE(c->Label7->text(), "D/M/S");
    for (const char* text : {"", "-", "1e10", "96.892.1"}) {
        c->Edit4->setText(text);
        EXPECT_EQ(c->Label7->text(), "D/M/S") << text;
        c->Button2->click();
        EXPECT_EQ(c->Label7->text(), "D/M/S") << text;
    }
    const QString format = "Not a valid degree measure.\nDecimal Degrees: '%1' is not a valid floating point value";
    EXPECT_EQ(messages, QStringList({format.arg(""), format.arg("-"), "Not a valid degree measure.",
                                     format.arg("96.892.1")}));

    // A pasted minus sign reaches the parser.
    messages.clear();
    c->Edit4->setText("-0.5");
    c->Button2->click();
    EXPECT_EQ(c->Label7->text(), Dms(" 0", "-30", " 0"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Converter, KeyFilters)
{
    TConvertDMS* c = ConvertDMS;
    using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QApplication::clipboard()->setText("-5");

    struct Case {
        QLineEdit* box;
        const char* before;
        Keys keys;
        QString after;
        QStringList shown;
    };
    const QStringList invalid = {"Invalid key"};
    std::vector<Case> cases = {
        {c->Edit1, "33", {{Qt::Key_Minus, none}}, "33", invalid},
        {c->Edit1, "33", {{Qt::Key_Period, none}}, "33", invalid},
        {c->Edit1, "33", {{Qt::Key_Space, none}}, "33", invalid},
        {c->Edit1, "33", {{Qt::Key_Return, none}}, "33", invalid},
        {c->Edit1, "33", {{Qt::Key_Enter, Qt::KeypadModifier}}, "33", invalid},
        {c->Edit1, "33", {{Qt::Key_Escape, none}}, "33", invalid},
        // Control characters other than the editing shortcuts are refused like any other.
        {c->Edit1, "33", {{Qt::Key_B, ctrl}}, "33", invalid},
        {c->Edit1, "33", {{Qt::Key_E, ctrl}, {Qt::Key_K, ctrl}}, "33", {"Invalid key", "Invalid key"}},
        // Editing keys pass.
        {c->Edit1, "33", {{Qt::Key_Backspace, none}}, "3", {}},
        {c->Edit1, "345", {{Qt::Key_Home, none}, {Qt::Key_Delete, none}}, "45", {}},
        {c->Edit1, "345", {{Qt::Key_Left, none}, {Qt::Key_0, none}}, "3405", {}},
        // The decimal box: digits, one decimal separator, backspace.
        {c->Edit4, "96", {{Qt::Key_Period, none}, {Qt::Key_5, none}}, "96.5", {}},
        {c->Edit4, "96.892", {{Qt::Key_Period, none}}, "96.892", {"Invalid Key: twice ."}},
        {c->Edit4, "96.892", {{Qt::Key_Backspace, none}}, "96.89", {}},
        {c->Edit4, "96.892", {{Qt::Key_Minus, none}}, "96.892", {"Invalid key: -"}},
        {c->Edit4, "96.892", {{Qt::Key_Comma, none}}, "96.892", {"Invalid key: ,"}},
        {c->Edit4, "96.892", {{Qt::Key_Return, none}}, "96.892", {"Invalid key: \r"}},
        {c->Edit4, "96.892", {{Qt::Key_B, ctrl}}, "96.892", {QStringLiteral("Invalid key: ") + QChar(2)}},
        // The locator box has no filter.
        {c->Edit8, "EM13", {{Qt::Key_Minus, none}, {Qt::Key_X, none}}, "EM13-x", {}},
    };
    // Every digit box: digits pass, letters do not.
    for (QLineEdit* box : {c->Edit1, c->Edit2, c->Edit3, c->Edit5, c->Edit6, c->Edit7, c->Edit9, c->Edit10,
                           c->Edit11}) {
        cases.push_back({box, "1", {{Qt::Key_7, none}}, "17", {}});
        cases.push_back({box, "1", {{Qt::Key_A, none}}, "1", invalid});
    }

    for (const Case& k : cases) {
        const std::string where = k.box->objectName().toStdString() + " " + k.before;
        k.box->setText(k.before);
        messages.clear();
        for (const auto& [key, modifiers] : k.keys)
            QTest::keyClick(k.box, key, modifiers);
        EXPECT_EQ(k.box->text(), k.after) << where;
        EXPECT_EQ(messages, k.shown) << where;
    }

    // Pasting through the context menu is not filtered.
    c->Edit1->clear();
    c->Edit1->paste();
    EXPECT_EQ(c->Edit1->text(), "-5");
}

TEST_F(Converter, MapPositionToLocator)
{
    TConvertDMS* c = ConvertDMS;
    EXPECT_EQ(Lower(), QStringList({"---", "---", "-", "-", ""}));
    EXPECT_FALSE(c->CheckBox1->isChecked());
    EXPECT_TRUE(c->CheckBox2->isChecked());

    struct Case {
        bool south;
        bool west;
        QStringList lower;
    };
    const Case cases[] = {
        {false, true, {"33.016667", "-96.866667", Dms("33", " 1", " 0"), Dms("-96", "-52", " 0"), "EM13NA"}},
        {false, false, {"33.016667", "96.866667", Dms("33", " 1", " 0"), Dms("96", "52", " 0"), "NM83KA"}},
        {true, true, {"-33.016667", "-96.866667", Dms("-33", "-1", " 0"), Dms("-96", "-52", " 0"), "EF16NX"}},
        {true, false, {"-33.016667", "96.866667", Dms("-33", "-1", " 0"), Dms("96", "52", " 0"), "NF86KX"}},
    };
    for (const Case& k : cases) {
        c->CheckBox1->setChecked(k.south);
        c->CheckBox2->setChecked(k.west);
        QTest::mouseClick(c->Button3, Qt::LeftButton);
        EXPECT_EQ(Lower(), k.lower) << k.south << k.west;
    }

    // The locator comes from the six-decimal values on show.
    SetTexts({{c->Edit5, "33"}, {c->Edit6, "7"}, {c->Edit7, "12"}, {c->Edit9, "96"}, {c->Edit10, "45"},
              {c->Edit11, "0"}});
    c->CheckBox1->setChecked(false);
    c->CheckBox2->setChecked(true);
    c->Button3->click();
    EXPECT_EQ(Lower(), QStringList({"33.120000", "-96.750000", Dms("33", " 7", "12"), Dms("-96", "-45", " 0"),
                                    "EM13OC"}));
    // The program's locator shows from its start, whole in the tooltip.
    EXPECT_EQ(c->Edit8->cursorPosition(), 0);
    EXPECT_EQ(c->Edit8->toolTip(), "EM13OC");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(Converter, MapPositionFailures)
{
    TConvertDMS* c = ConvertDMS;
    // First conversion with an emptied latitude box: two messages in turn, the
    // second because the labels still hold "---".
    c->Edit5->clear();
    c->Edit8->setText("KEEP");
    c->Button3->click();
    EXPECT_EQ(messages, QStringList({"Not a valid value for degrees.\nLatitude (dms) degrees: '' is not a valid "
                                     "floating point value",
                                     "Latitude (dms): '---' is not a valid floating point value"}));
    EXPECT_EQ(Lower(), QStringList({"---", "---", "-", "-", "KEEP"}));

    // After a conversion, a bad latitude box leaves both labels and the locator
    // is computed again from them.
    c->Edit5->setText("33");
    c->Button3->click();
    const QStringList good = Lower();
    ASSERT_EQ(good.last(), "EM13NA");
    messages.clear();
    c->Edit5->setText("x");
    c->Edit8->setText("KEEP");
    c->Button3->click();
    EXPECT_EQ(messages, QStringList({"Not a valid value for degrees.\nLatitude (dms) degrees: 'x' is not a valid "
                                     "floating point value"}));
    EXPECT_EQ(Lower(), good);

    // A bad longitude box leaves the new latitude beside the previous longitude.
    messages.clear();
    SetTexts({{c->Edit5, "40"}, {c->Edit10, ""}});
    c->Button3->click();
    EXPECT_EQ(messages, QStringList({"Not a valid value for degrees.\nLongitude (dms) minutes: '' is not a valid "
                                     "floating point value"}));
    EXPECT_EQ(Lower(), QStringList({"40.016667", "-96.866667", Dms("40", " 1", " 0"), good[3], "EN10NA"}));

    // Degrees beyond 32 bits: stage 1 shows the decimal value and stops, stage 2
    // refuses it as a latitude.
    messages.clear();
    SetTexts({{c->Edit5, "99999999999"}, {c->Edit6, "30"}, {c->Edit10, "52"}});
    c->Edit8->setText("KEEP");
    c->Button3->click();
    EXPECT_EQ(messages, QStringList({"Not a valid value for degrees.",
                                     "Latitude (dms): '99999999999.500000' is not a latitude between -90 and 90 "
                                     "degrees."}));
    EXPECT_EQ(c->Label15->text(), "99999999999.500000");
    EXPECT_EQ(c->Label17->text(), Dms("40", " 1", " 0"));
    EXPECT_EQ(c->Edit8->text(), "");
}

// Minutes and seconds count to 59: 60 and more are refused naming the box, and
// the results stay those of the last conversion (61' would have given EM14XA).
TEST_F(Converter, MinutesOrSecondsOfSixtyAreRefusedNamingTheBox)
{
    TConvertDMS* c = ConvertDMS;
    const struct {
        QLineEdit* box;
        const char* text;
        QPushButton* button;
        const char* named;  // empty: accepted
    } cases[] = {
        {c->Edit2, "60", c->Button1, "Minutes: '60' is not less than 60."},
        {c->Edit3, "75", c->Button1, "Seconds: '75' is not less than 60."},
        {c->Edit3, "59", c->Button1, ""},
        {c->Edit6, "61", c->Button3, "Latitude (dms) minutes: '61' is not less than 60."},
        {c->Edit7, "3600", c->Button3, "Latitude (dms) seconds: '3600' is not less than 60."},
        {c->Edit10, "60", c->Button3, "Longitude (dms) minutes: '60' is not less than 60."},
        {c->Edit11, "99", c->Button3, "Longitude (dms) seconds: '99' is not less than 60."},
        {c->Edit6, "59", c->Button3, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.box->objectName().toStdString() + " " + k.text);
        SetTexts({{c->Edit1, "33"}, {c->Edit2, "1"}, {c->Edit3, "0"}, {c->Edit5, "33"}, {c->Edit6, "1"},
                  {c->Edit7, "0"}, {c->Edit9, "96"}, {c->Edit10, "52"}, {c->Edit11, "0"}});
        c->Button1->click();
        c->Button3->click();
        const QStringList upper = {c->Label1->text(), c->Label6->text()};
        const QStringList lower = Lower();
        ASSERT_EQ(lower.last(), "EM13NA");
        messages.clear();
        k.box->setText(k.text);
        k.button->click();
        if (!*k.named) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
            continue;
        }
        EXPECT_EQ(messages, QStringList({QString("Not a valid value for degrees.\n") + k.named}));
        EXPECT_EQ(QStringList({c->Label1->text(), c->Label6->text()}), upper);
        EXPECT_EQ(Lower().mid(0, 2), lower.mid(0, 2));
        EXPECT_EQ(Lower().last(), "EM13NA");
    }
}

TEST_F(Converter, LatitudesOffTheGlobeGiveNoLocatorLongitudesWrap)
{
    TConvertDMS* c = ConvertDMS;
    const struct {
        const char* latitude[3];
        bool south;
        const char* longitude[3];
        const char* message;  // empty: a locator
        const char* locator;
    } cases[] = {
        {{"90", "0", "0"}, false, {"96", "52", "0"}, "", "ER19NX"},  // the pole itself
        {{"90", "0", "1"}, false, {"96", "52", "0"},
         "Latitude (dms): '90.000278' is not a latitude between -90 and 90 degrees.", ""},
        {{"100", "0", "0"}, true, {"96", "52", "0"},
         "Latitude (dms): '-100.000000' is not a latitude between -90 and 90 degrees.", ""},
        {{"33", "1", "0"}, false, {"190", "0", "0"}, "", "RM53AA"},  // 190 W is 170 E
        {{"33", "1", "0"}, false, {"263", "8", "0"}, "", "NM83KA"},  // 263 W is 96 52' E
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.latitude[0]);
        messages.clear();
        SetTexts({{c->Edit5, k.latitude[0]}, {c->Edit6, k.latitude[1]}, {c->Edit7, k.latitude[2]},
                  {c->Edit9, k.longitude[0]}, {c->Edit10, k.longitude[1]}, {c->Edit11, k.longitude[2]}});
        c->CheckBox1->setChecked(k.south);
        c->Edit8->setText("OLD");
        c->Button3->click();
        EXPECT_EQ(messages, *k.message ? QStringList({k.message}) : QStringList());
        EXPECT_EQ(c->Edit8->text(), k.locator);
    }
}

TEST_F(Converter, ClosingOnlyHides)
{
    ConvertDMS->Edit8->setText("FN20XR");
    ConvertDMS->close();
    EXPECT_FALSE(ConvertDMS->isVisible());
    EXPECT_FALSE(ConvertDMS->testAttribute(Qt::WA_QuitOnClose));
    ConvertDMS->show();
    EXPECT_EQ(ConvertDMS->Edit8->text(), "FN20XR");
}

}  // namespace
