#pragma once
// Qt's own texts (the file dialogs, the standard buttons, the line edits'
// context menus) in the user's language, and in German where Qt has no
// translation for it: the program's own texts are German, so a dialog in
// English would be the odd one out. Brevatel's own texts are not touched.

#include <QLocale>
#include <QString>

// Installs the translation of Qt's base module for locale (on Debian,
// package qt6-translations-l10n), falling back to German; the application
// object owns it. The file loaded, or empty when neither is installed.
QString installQtTranslations(const QLocale &locale = QLocale::system());
