#pragma once
// The converter window: D/M/S and decimal degrees, and a map position to a locator.
// Its decimal latitude (Label15), decimal longitude (Label16) and locator (Edit8)
// are what the calculator's drop targets take.
#include "ui_convertdegrees.h"

#include <QWidget>

#include <array>

class TConvertDMS : public QWidget, public Ui::TConvertDMS {
    Q_OBJECT

public:
    explicit TConvertDMS(QWidget* parent = nullptr);

    void FormCreate();
    void Button1Click();  // D/M/S to decimal degrees
    void Button2Click();  // decimal degrees to D/M/S
    void Button3Click();  // map position to decimal degrees and a locator
    void Edit1Change();
    void Edit4Change();

    // Key handlers: set the key to a null QChar to discard it.
    void Edit1KeyPress(QChar& key);
    void Edit2KeyPress(QChar& key);
    void Edit3KeyPress(QChar& key);  // also Edit5's
    void Edit4KeyPress(QChar& key);
    void Edit6KeyPress(QChar& key);
    void Edit7KeyPress(QChar& key);
    void Edit9KeyPress(QChar& key);
    void Edit10KeyPress(QChar& key);
    void Edit11KeyPress(QChar& key);

    // What every drag from this window carries as its source, whichever
    // handle (Label15, Label16, Edit8) was pressed.
    QWidget* DragObject() const { return Edit8; }

private:
    // The names of three D/M/S boxes in messages: the upper section's
    // captions when `what` is empty, else "<what> degrees", "<what> minutes"...
    std::array<QString, 3> BoxNames(const QString& what) const;
};

extern TConvertDMS* ConvertDMS;
