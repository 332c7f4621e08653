#include "appearance/appearance.h"

#include "platform/settings.h"
#include "platform/winsize.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QTableView>
#include <QLayout>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QWidget>

#include <vector>

namespace appearance {

namespace {

const char* const kKey = "appearance/scheme";
const char* const kSizeKey = "appearance/size";
const char* const kDesignFont = "bdyuqDesignFont";
const char* const kDesignGeometry = "bdyuqDesignGeometry";
const char* const kDesignFixed = "bdyuqDesignFixed";
const char* const kDesignRecorded = "bdyuqDesignRecorded";
const char* const kDesigned = "bdyuqDesignedPalette";

struct Named {
    Scheme scheme;
    const char* key;      // in the settings file
    const char* caption;  // in the View menu
};
const Named kSchemes[] = {
    {Scheme::Designed, "designed", "&Designed colours"},
    {Scheme::Dark, "dark", "D&ark"},
    {Scheme::Night, "night", "&Night (red on black)"},
};

Scheme& Current()
{
    static Scheme scheme = Scheme::Designed;
    return scheme;
}

QPalette Build(const QColor& window, const QColor& text, const QColor& base, const QColor& button,
               const QColor& highlight, const QColor& highlightedText, const QColor& disabled)
{
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor& fore = group == QPalette::Disabled ? disabled : text;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, fore);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, fore);
        p.setColor(group, QPalette::PlaceholderText, disabled);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, fore);
        p.setColor(group, QPalette::BrightText, highlightedText);
        p.setColor(group, QPalette::ToolTipBase, button);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, highlightedText);
        p.setColor(group, QPalette::Link, highlightedText);
        p.setColor(group, QPalette::LinkVisited, text);
        // The style draws bevels and frames from these.
        p.setColor(group, QPalette::Light, button.lighter(150));
        p.setColor(group, QPalette::Midlight, button.lighter(125));
        p.setColor(group, QPalette::Mid, button.darker(130));
        p.setColor(group, QPalette::Dark, button.darker(160));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    return p;
}

// Every control that was given colours of its own in its window's design:
// they are kept for the designed scheme and set aside for the others.
void ApplyToWidgets()
{
    for (QWidget* top : QApplication::allWidgets()) {
        if (!top->testAttribute(Qt::WA_SetPalette) && !top->property(kDesigned).isValid())
            continue;
        if (!top->property(kDesigned).isValid())
            top->setProperty(kDesigned, top->palette());
        top->setPalette(ScreenPalette(top->property(kDesigned).value<QPalette>()));
    }
}

void Apply(Scheme scheme)
{
    Current() = scheme;
    QApplication::setPalette(PaletteOf(scheme));
    ApplyToWidgets();
}

int& Percent()
{
    static int percent = 100;
    return percent;
}

bool InLayout(const QLayout* layout, const QWidget* w)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || InLayout(item->layout(), w))
            return true;
    }
    return false;
}

QFont Scaled(QFont font, double f)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * f)));
    else
        font.setPointSizeF(font.pointSizeF() * f);
    return font;
}

// What each control looked like as designed, taken the first time the size
// changes: its own font, its place where no layout places it, and the size
// of a window that keeps one.
void Record(QWidget* w)
{
    if (w->property(kDesignRecorded).toBool())
        return;
    w->setProperty(kDesignRecorded, true);
    if (w->testAttribute(Qt::WA_SetFont))
        w->setProperty(kDesignFont, w->font());
    QWidget* parent = w->parentWidget();
    if (!w->isWindow() && parent && !InLayout(parent->layout(), w))
        w->setProperty(kDesignGeometry, w->geometry());
    if (w->isWindow() && w->minimumSize() == w->maximumSize())
        w->setProperty(kDesignFixed, w->minimumSize());
}

// A table's columns and rows grow with its text, from what they are now.
void ScaleTable(QTableView* table, double ratio)
{
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        // (A new default also resizes the sections at the old one: take the sizes first.)
        std::vector<int> sizes;
        for (int i = 0; i < header->count(); ++i)
            sizes.push_back(header->sectionSize(i));
        header->setMinimumSectionSize(qMax(1, qRound(header->minimumSectionSize() * ratio)));
        header->setDefaultSectionSize(qMax(1, qRound(header->defaultSectionSize() * ratio)));
        for (int i = 0; i < header->count(); ++i)
            header->resizeSection(i, qMax(1, qRound(sizes[std::size_t(i)] * ratio)));
    }
}

void ApplySize(int percent)
{
    static const QFont designedApplicationFont = QApplication::font();
    const double ratio = double(percent) / Percent();
    const double f = percent / 100.0;
    Percent() = percent;
    platform::SetDesignScale(f);
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (QWidget* w : widgets)
        if (!qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip)
            Record(w);
    QApplication::setFont(Scaled(designedApplicationFont, f));
    for (QWidget* w : widgets) {
        if (!w->property(kDesignRecorded).toBool())
            continue;
        const QVariant font = w->property(kDesignFont);
        if (font.isValid())
            w->setFont(Scaled(font.value<QFont>(), f));
        const QVariant place = w->property(kDesignGeometry);
        if (place.isValid()) {
            const QRect r = place.toRect();
            w->setGeometry(QRect(QPoint(qRound(r.x() * f), qRound(r.y() * f)),
                                 QSize(qRound(r.width() * f), qRound(r.height() * f))));
        }
        const QVariant fixed = w->property(kDesignFixed);
        if (fixed.isValid()) {
            const QSize s = fixed.toSize();
            w->setFixedSize(qRound(s.width() * f), qRound(s.height() * f));
        }
        if (auto* table = qobject_cast<QTableView*>(w))
            ScaleTable(table, ratio);
        // A window whose outer width is designed (the calculator) keeps to it.
        if (w->isWindow() && platform::DesignedOuterWidth(w) > 0)
            platform::SetOuterWidth(w, platform::DesignedOuterWidth(w));
    }
}

}  // namespace

int SizePercent() { return Percent(); }

void SetSizePercent(int percent)
{
    percent = qBound(kSizeSteps[0], percent, kSizeSteps[std::size(kSizeSteps) - 1]);
    platform::ProgramSettings().setValue(kSizeKey, percent);
    if (percent != Percent())
        ApplySize(percent);
}

void Larger()
{
    for (const int step : kSizeSteps)
        if (step > Percent())
            return SetSizePercent(step);
}

void Smaller()
{
    for (auto it = std::rbegin(kSizeSteps); it != std::rend(kSizeSteps); ++it)
        if (*it < Percent())
            return SetSizePercent(*it);
}

QPalette PaletteOf(Scheme scheme)
{
    switch (scheme) {
    case Scheme::Dark:
        return Build(QColor(45, 45, 48), QColor(225, 225, 225), QColor(30, 30, 32), QColor(60, 60, 64),
                     QColor(61, 111, 165), Qt::white, QColor(130, 130, 130));
    case Scheme::Night:
        // Only red light, and little of it: the eyes keep their night vision.
        return Build(Qt::black, QColor(255, 45, 45), QColor(16, 0, 0), QColor(24, 0, 0), QColor(110, 0, 0),
                     QColor(255, 90, 90), QColor(120, 20, 20));
    case Scheme::Designed:
        break;
    }
    return QApplication::style()->standardPalette();
}

Scheme CurrentScheme() { return Current(); }

void SetScheme(Scheme scheme)
{
    for (const Named& named : kSchemes)
        if (named.scheme == scheme)
            platform::ProgramSettings().setValue(kKey, QString::fromLatin1(named.key));
    Apply(scheme);
}

void Restore()
{
    const int size = platform::ProgramSettings().value(kSizeKey, 100).toInt();
    if (size != Percent() && size >= kSizeSteps[0] && size <= kSizeSteps[std::size(kSizeSteps) - 1])
        ApplySize(size);
    const QString kept = platform::ProgramSettings().value(kKey).toString();
    for (const Named& named : kSchemes)
        if (kept == QLatin1String(named.key)) {
            // The designed scheme at start is what the windows already show.
            if (named.scheme != Scheme::Designed || Current() != Scheme::Designed)
                Apply(named.scheme);
            return;
        }
}

QPalette ScreenPalette(const QPalette& designed)
{
    return Current() == Scheme::Designed ? designed : QApplication::palette();
}

QMenu* AddViewMenu(QMenuBar* bar)
{
    // One View menu a window: the calculator's already holds the magnetic
    // and contest choices; the colours and the size go below them.
    QMenu* menu = nullptr;
    for (QMenu* m : bar->findChildren<QMenu*>(QStringLiteral("View1"), Qt::FindDirectChildrenOnly))
        menu = m;
    if (menu) {
        menu->addSeparator();
    } else {
        menu = bar->addMenu(QStringLiteral("&View"));
        menu->setObjectName(QStringLiteral("View1"));
    }
    auto* group = new QActionGroup(menu);
    for (const Named& named : kSchemes) {
        QAction* item = menu->addAction(QString::fromLatin1(named.caption));
        item->setObjectName(QStringLiteral("Scheme_") + QString::fromLatin1(named.key));
        item->setCheckable(true);
        item->setChecked(named.scheme == Current());
        group->addAction(item);
        const Scheme scheme = named.scheme;
        QObject::connect(item, &QAction::triggered, menu, [scheme] { SetScheme(scheme); });
    }
    // The size, from every window (the keys act wherever the keyboard is).
    menu->addSeparator();
    struct SizeItem {
        const char* caption;
        const char* name;
        QList<QKeySequence> keys;
        void (*act)();
    };
    const SizeItem sizes[] = {
        {"&Larger", "Larger1", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         [] { Larger(); }},
        {"&Smaller", "Smaller1", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [] { Smaller(); }},
        {"Designed si&ze", "DesignedSize1", {QKeySequence(Qt::CTRL | Qt::Key_0)}, [] { SetSizePercent(100); }},
    };
    for (const SizeItem& size : sizes) {
        QAction* item = menu->addAction(QString::fromLatin1(size.caption));
        item->setObjectName(QString::fromLatin1(size.name));
        item->setShortcuts(size.keys);
        item->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(item, &QAction::triggered, menu, size.act);
    }
    // The marks follow a choice made elsewhere (another window's menu, the start).
    // The scheme items themselves, not the menu's first few: the menu may
    // hold other choices before them (the calculator's).
    QObject::connect(menu, &QMenu::aboutToShow, group, [group] {
        const QList<QAction*> items = group->actions();
        for (int i = 0; i < items.size() && i < int(std::size(kSchemes)); ++i)
            items[i]->setChecked(kSchemes[i].scheme == Current());
    });
    return menu;
}

}  // namespace appearance
