#pragma once
// For test and benchmark programs: every setting goes to a scratch folder of
// the process's own, never to the user's ~/.config. Made before the
// QApplication, since Qt reads XDG_CONFIG_HOME for QSettings and
// QStandardPaths alike; the folder goes when the object does.
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

class ScratchConfig {
public:
    ScratchConfig()
    {
        if (dir_.isValid())
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
    }
    ScratchConfig(const ScratchConfig&) = delete;
    ScratchConfig& operator=(const ScratchConfig&) = delete;
    bool ok() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};
