#pragma once
// Starts the program's windows in a fresh working directory, as the program
// would, and records every message instead of showing a modal box. Questions
// about unsaved work are recorded and answered with `answer`; settings live
// in the test's own folder.
#include "app/startup.h"
#include "platform/messages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// The home station most tests start with, as its "bd.cfg" holds it.
inline const QByteArray kHomeConfig = "W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n";

// Failure messages show texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        platform::SetMessagePresenter([this](platform::MessageKind, const QString& text) { messages.append(text); });
        platform::SetQuestionPresenter([this](const QString& text) {
            questions.append(text);
            return answer;
        });
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, dir_.filePath(QStringLiteral("settings")));
        // The station window loads this file at start; without it every start
        // would report "File not found". Tests of a start without it remove it.
        WriteFile("stations.txt", "14\r\n15\r\n");
    }

    void TearDown() override
    {
        app::DestroyForms();
        platform::SetMessagePresenter({});
        platform::SetQuestionPresenter({});
        QDir::setCurrent(previous_);
    }

    // Writes a file into the working directory before the windows start.
    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    void Start() { app::CreateForms(); }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    // A file of the working directory as it is on disk; "<missing>" when there is none.
    QByteArray FileBytes(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList messages;
    QStringList questions;
    platform::Answer answer = platform::Answer::Discard;

private:
    QTemporaryDir dir_;
    QString previous_;
};
