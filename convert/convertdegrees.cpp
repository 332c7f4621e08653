#include "convert/convertdegrees.h"

#include "convert/dms.h"
#include "geo/locator.h"
#include "platform/boxtext.h"
#include "platform/dragstart.h"
#include "platform/keyfilter.h"
#include "platform/messages.h"
#include "platform/numtext.h"
#include "platform/windowkeys.h"

#include <exception>
#include <stdexcept>

using platform::FloatToFixed;
using platform::Guarded;
using platform::ShowNotice;
using platform::StrToFloat;

TConvertDMS* ConvertDMS = nullptr;

namespace {
constexpr int kClientWidth = 461;
constexpr int kClientHeight = 345;
constexpr char16_t kBackspace = 8;

QString DmsText(double degrees) { return QString::fromStdString(DegreesToDMS(degrees)); }

// Unsigned whole numbers only: digits and backspace pass.
void DigitFilter(QChar& key)
{
    if (key.unicode() == kBackspace || (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return;
    key = QChar();
    ShowNotice(QStringLiteral("Invalid key"));
}

// A value refused in a named box: the detail under the window's own message.
class BoxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

double BoxValue(const QLineEdit* box, const QString& name)
{
    try {
        return StrToFloat(box->text(), name);
    } catch (const platform::ConvertError& e) {
        throw BoxError(e.what());
    }
}

// Minutes and seconds count up to 60; a 61 would quietly move the position.
double BelowSixty(const QLineEdit* box, const QString& name)
{
    const double value = BoxValue(box, name);
    if (!(value < 60))
        throw BoxError(QStringLiteral("%1: '%2' is not less than 60.").arg(name, box->text()).toStdString());
    return value;
}

// Decimal degrees of three D/M/S boxes; `names` name them in messages.
double DmsBoxes(const QLineEdit* degrees, const QLineEdit* minutes, const QLineEdit* seconds,
                const std::array<QString, 3>& names)
{
    const double d = BoxValue(degrees, names[0]);
    const double m = BelowSixty(minutes, names[1]);
    const double s = BelowSixty(seconds, names[2]);
    return DMSToDegrees(d, m, s);
}

// The window's message for a failed conversion, and which box failed when one did.
void ShowFailure(const QString& message, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BoxError& e) {
        ShowNotice(message + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    } catch (...) {
        ShowNotice(message);
    }
}
}  // namespace

TConvertDMS::TConvertDMS(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setupUi(this);
    // Closing only hides this window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kClientWidth, kClientHeight);

    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Edit1, &QLineEdit::textChanged, this, Guarded([this] { Edit1Change(); }));
    connect(Edit4, &QLineEdit::textChanged, this, Guarded([this] { Edit4Change(); }));

    const std::pair<QLineEdit*, void (TConvertDMS::*)(QChar&)> filters[] = {
        {Edit1, &TConvertDMS::Edit1KeyPress}, {Edit2, &TConvertDMS::Edit2KeyPress},
        {Edit3, &TConvertDMS::Edit3KeyPress}, {Edit4, &TConvertDMS::Edit4KeyPress},
        {Edit5, &TConvertDMS::Edit3KeyPress}, {Edit6, &TConvertDMS::Edit6KeyPress},
        {Edit7, &TConvertDMS::Edit7KeyPress}, {Edit9, &TConvertDMS::Edit9KeyPress},
        {Edit10, &TConvertDMS::Edit10KeyPress}, {Edit11, &TConvertDMS::Edit11KeyPress},
    };
    for (const auto& [box, handler] : filters)
        platform::SetKeyPress(box, [this, handler = handler](QChar& key) { (this->*handler)(key); });
    // Enter converts what the box belongs to, rather than reaching the key filters.
    for (QLineEdit* box : {Edit1, Edit2, Edit3})
        platform::SetEnterButton(box, Button1);
    platform::SetEnterButton(Edit4, Button2);
    for (QLineEdit* box : {Edit5, Edit6, Edit7, Edit9, Edit10, Edit11})
        platform::SetEnterButton(box, Button3);

    // Whichever handle is pressed, the drag carries the locator box.
    for (QWidget* handle : std::initializer_list<QWidget*>{Label15, Label16, Edit8})
        platform::DragStarter::Attach(handle, [this] { return DragObject(); });
    platform::TooltipFollowsText(Edit8);

    FormCreate();
}

void TConvertDMS::FormCreate() { move(147, 160); }

std::array<QString, 3> TConvertDMS::BoxNames(const QString& what) const
{
    // The upper section's captions name its boxes; the lower section's rows
    // are named under their column's heading.
    if (what.isEmpty())
        return {platform::CaptionOf(Label2), platform::CaptionOf(Label3), platform::CaptionOf(Label4)};
    const auto row = [&what](const QLabel* caption) { return what + QLatin1Char(' ') + platform::CaptionOf(caption).toLower(); };
    return {row(Label12), row(Label13), row(Label14)};
}

void TConvertDMS::Button1Click()
{
    try {
        const double x = DmsBoxes(Edit1, Edit2, Edit3, BoxNames(QString()));
        Label1->setText(FloatToFixed(x, 6));
        Label6->setText(DmsText(x));
    } catch (...) {
        ShowFailure(QStringLiteral("Not a valid value for degrees."), std::current_exception());
    }
}

void TConvertDMS::Button2Click()
{
    try {
        Label7->setText(DmsText(BoxValue(Edit4, platform::CaptionOf(Label8))));
    } catch (...) {
        ShowFailure(QStringLiteral("Not a valid degree measure."), std::current_exception());
    }
}

void TConvertDMS::Button3Click()
{
    // Stage 1: the decimal values. A failure ends it with the labels set so far.
    try {
        double latitude = DmsBoxes(Edit5, Edit6, Edit7, BoxNames(platform::CaptionOf(Label10)));
        if (CheckBox1->isChecked())
            latitude = -latitude;
        Label15->setText(FloatToFixed(latitude, 6));
        Label17->setText(DmsText(latitude));

        double longitude = DmsBoxes(Edit9, Edit10, Edit11, BoxNames(platform::CaptionOf(Label11)));
        if (CheckBox2->isChecked())
            longitude = -longitude;
        Label16->setText(FloatToFixed(longitude, 6));
        Label18->setText(DmsText(longitude));
    } catch (...) {
        ShowFailure(QStringLiteral("Not a valid value for degrees."), std::current_exception());
    }

    // Stage 2: the locator of the values on show; its errors reach the error box.
    const double latitude = StrToFloat(Label15->text(), platform::CaptionOf(Label10));
    const double longitude = StrToFloat(Label16->text(), platform::CaptionOf(Label11));
    try {
        platform::CheckLatitude(latitude, platform::CaptionOf(Label10), Label15->text());
    } catch (const platform::RangeError&) {
        Edit8->clear();  // an old locator must not stand beside a latitude off the globe
        throw;
    }
    platform::ShowBoxText(Edit8, QString::fromStdString(geo::LatLonToGrid(latitude, longitude)));
}

void TConvertDMS::Edit1Change() { Label1->clear(); }

void TConvertDMS::Edit4Change() { Label7->setText(QStringLiteral("D/M/S")); }

void TConvertDMS::Edit1KeyPress(QChar& key) { DigitFilter(key); }
void TConvertDMS::Edit2KeyPress(QChar& key) { DigitFilter(key); }
void TConvertDMS::Edit3KeyPress(QChar& key) { DigitFilter(key); }
void TConvertDMS::Edit6KeyPress(QChar& key) { DigitFilter(key); }
void TConvertDMS::Edit7KeyPress(QChar& key) { DigitFilter(key); }
void TConvertDMS::Edit9KeyPress(QChar& key) { DigitFilter(key); }
void TConvertDMS::Edit10KeyPress(QChar& key) { DigitFilter(key); }
void TConvertDMS::Edit11KeyPress(QChar& key) { DigitFilter(key); }

void TConvertDMS::Edit4KeyPress(QChar& key)
{
    const QChar separator = platform::DecimalSeparator();
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (!(key.unicode() == kBackspace || digit || key == separator)) {
        const QChar refused = key;
        key = QChar();
        ShowNotice(QStringLiteral("Invalid key: ") + refused);
    } else if (key == separator && Edit4->text().contains(separator)) {
        key = QChar();
        ShowNotice(QStringLiteral("Invalid Key: twice ") + separator);
    }
}
