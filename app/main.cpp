// The editor's entry point.
#include <QStringList>

#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/printer_dialogs.h"
#include "app/qt_translations.h"
#include "app/splash_form.h"
#include "app/startup.h"
#include "platform/font_faces.h"

int main(int argc, char** argv)
{
    TKvApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("siteplan-editor"));
    platform::RegisterFontSubstitutions();
    // Without Qt's translations its dialogs stay in English.
    app::InstallQtTranslations();
    // SPE_LOG_MESSAGES: messages go to the log instead of boxes (scripted runs).
    if (qEnvironmentVariableIsEmpty("SPE_LOG_MESSAGES"))
        app::InstallMessageBoxes();
    app::InstallPrinterDialogs();

    const QString path = CommandLinePath(application.arguments());
    TKvpmtStart start;
    if (!start.Start(path))
        return 0;
    start.StartUpdateCheck();
    // No application display name: the window system would append it to
    // every title, the main window's included. Captionless boxes show the
    // product title themselves.
    if (qEnvironmentVariableIsEmpty("SPE_NO_SPLASH")) {
        auto* splash = new Tfengmianfm;
        splash->exec();
    }
    Tmainfm main;
    start.ShowMainWindow(main, path);
    return application.exec();
}
