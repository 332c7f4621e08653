#pragma once
// Crossings said aloud through Qt TextToSpeech. The engine is started on the
// first announcement only, so a program that never announces loads none.
// When no engine works (none installed, or it cannot reach a sound device)
// the problem is reported once and later announcements are silent.
//
// This is the only part of the program that sees Qt TextToSpeech.
#include <QObject>
#include <QString>

class QTextToSpeech;

namespace drive {

class Announcer : public QObject {
    Q_OBJECT

public:
    explicit Announcer(QObject* parent = nullptr);
    ~Announcer() override;

    void Say(const QString& text);
    // What went wrong with speech, once it went wrong; empty while it works.
    QString Problem() const { return problem_; }
    // How many texts the engine has spoken through to their end.
    int Spoken() const { return spoken_; }

signals:
    void problem(const QString& text);

private:
    void Fail(const QString& why);

    QTextToSpeech* speech_ = nullptr;
    QString problem_;
    QString saying_;
    int spoken_ = 0;
};

}  // namespace drive
