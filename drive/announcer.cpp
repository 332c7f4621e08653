#include "drive/announcer.h"

#include <QTextToSpeech>

namespace drive {

Announcer::Announcer(QObject* parent) : QObject(parent) {}

Announcer::~Announcer() = default;

void Announcer::Fail(const QString& why)
{
    if (!problem_.isEmpty())
        return;
    problem_ = QStringLiteral("Crossings are not spoken: ") + why;
    emit problem(problem_);
}

void Announcer::Say(const QString& text)
{
    if (!problem_.isEmpty())
        return;
    if (!speech_) {
        const QStringList engines = QTextToSpeech::availableEngines();
        if (engines.isEmpty()) {
            Fail(QStringLiteral("no speech engine is installed (Debian: qt6-speech-flite-plugin or "
                                "qt6-speech-speechd-plugin)."));
            return;
        }
        speech_ = new QTextToSpeech(this);
        connect(speech_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Error) {
                Fail(QStringLiteral("the speech engine \"%1\" failed: %2").arg(speech_->engine(), speech_->errorString()));
            } else if (state == QTextToSpeech::Ready && !saying_.isEmpty()) {
                ++spoken_;
                saying_.clear();
            }
        });
        if (speech_->state() == QTextToSpeech::Error) {
            Fail(QStringLiteral("the speech engine \"%1\" does not start: %2").arg(speech_->engine(), speech_->errorString()));
            return;
        }
    }
    // A newer crossing replaces one not yet said: the driver wants where the car is now.
    speech_->stop();
    saying_ = text;
    speech_->say(text);
}

}  // namespace drive
