#pragma once
// For test and benchmark programs, made before their QApplication: every
// setting goes to a scratch folder of the process's own, never to the user's
// ~/.config (Qt reads XDG_CONFIG_HOME for QSettings and QStandardPaths
// alike), and the windows go to the offscreen platform unless the caller
// named another. The folder goes when the object does.
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

class ScratchEnvironment {
public:
    ScratchEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (dir_.isValid())
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
    }
    ScratchEnvironment(const ScratchEnvironment&) = delete;
    ScratchEnvironment& operator=(const ScratchEnvironment&) = delete;
    bool ok() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};
