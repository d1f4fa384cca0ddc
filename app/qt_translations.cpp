/*
 * Keeps the installed Qt translator in one function-local static, and since installing first
 * removes the earlier one, a failed load leaves none from here in place.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace app {

namespace {

std::unique_ptr<QTranslator>& Loaded()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

bool InstallQtTranslations(const QString& folder)
{
    RemoveQtTranslations();
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>();
    // qtbase holds the widgets' and the print dialog's texts.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"), from))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // The application does not take ownership of an installed translator, so it has to be kept
    // alive here for its texts to stay in use.
    Loaded() = std::move(translator);
    return true;
}

void RemoveQtTranslations()
{
    if (Loaded()) {
        QCoreApplication::removeTranslator(Loaded().get());
        Loaded().reset();
    }
}

}  // namespace app
