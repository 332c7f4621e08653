// The program: a bearing and distance calculator for VHF/UHF contest and rover work.
#include "app/startup.h"
#include "calculator/yuqbd2.h"
#include "platform/messages.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {
// Last safety net: handlers are wrapped one by one, but an error that still
// reaches the event loop is shown rather than ending the program.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            platform::ShowError(platform::ErrorText(e));
        }
        return false;
    }
};
const char kUsage[] =
    "Usage: bdyuq [--help | --version]\n"
    "Bearing and distance calculator for VHF/UHF contests and rovers: azimuth,\n"
    "reciprocal azimuth and distance between Maidenhead locators or\n"
    "latitude/longitude points, with a rover matrix, a station database\n"
    "(contest-log import and export), a map, rotator control (Hamlib), a GPS\n"
    "position (gpsd) and Follow logger.\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Files: bd.cfg (the home station) and stations.txt (the station file) in the\n"
    "folder the program is started in; settings in ~/.config/bdyuq/bdyuq.conf.\n"
    "Qt's own options (such as -platform) are accepted as well. See bdyuq(1).\n";

// --help and --version answer on the terminal before anything of the
// desktop is touched, so they work without a display. -1: start as usual.
int AnswerOption(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("bdyuq %s\n", BDYUQ_VERSION);
            return 0;
        }
    }
    return -1;
}
}  // namespace

int main(int argc, char* argv[])
{
    if (const int answered = AnswerOption(argc, argv); answered >= 0)
        return answered;
    Application application(argc, argv);
    app::SetUpApplication(application);
    app::CreateMainForms();
    Form1->show();
    app::CreateOtherFormsOnceShown();
    const int result = application.exec();
    app::DestroyForms();
    return result;
}
