// The program: a bearing and distance calculator for VHF/UHF contest and rover work.
#include "app/startup.h"
#include "calculator/yuqbd2.h"
#include "platform/messages.h"

#include <QApplication>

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
}  // namespace

int main(int argc, char* argv[])
{
    Application application(argc, argv);
    app::SetUpApplication(application);
    app::CreateForms();
    Form1->show();
    const int result = application.exec();
    app::DestroyForms();
    return result;
}
