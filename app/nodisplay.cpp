#include "app/nodisplay.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>

#include <cstdio>
#include <cstdlib>

QString noDisplayMessage(const QString &program, const QString &display)
{
    const QString what = display.isEmpty()
        ? QStringLiteral("keine Anzeige (DISPLAY ist nicht gesetzt)")
        : QStringLiteral("die Anzeige %1 ist nicht erreichbar").arg(display);
    return QStringLiteral("%1: %2; in einer grafischen Sitzung starten (über SSH mit ssh -X) "
                          "oder ohne Anzeige mit xvfb-run %1 --simulate")
        .arg(program, what);
}

QString missingDisplayMessage(const QString &program, const QProcessEnvironment &environment)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // QT_QPA_PLATFORM may list plugins to try in turn ("wayland;xcb");
    // without it Qt takes X11 (xcb), or Wayland in a Wayland session.
    QStringList platforms =
        environment.value(QStringLiteral("QT_QPA_PLATFORM")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (platforms.isEmpty())
        platforms << QStringLiteral("xcb") << QStringLiteral("wayland");
    for (const QString &platform : platforms) {
        const QString name = platform.section(QLatin1Char(':'), 0, 0);
        if (name == QLatin1String("xcb")) {
            if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
                return {};
        } else if (name.startsWith(QLatin1String("wayland"))) {
            // Wayland clients find the compositor's socket without the
            // variable, by its default name.
            const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
            if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
                || (!runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("wayland-0")))))
                return {};
        } else {
            return {};
        }
    }
    return noDisplayMessage(program, QString());
#else
    Q_UNUSED(program);
    Q_UNUSED(environment);
    return {};
#endif
}

namespace {
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

QtMessageHandler g_previous = nullptr;
QString g_program;
QList<HeldMessage> *g_held = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        // The one fatal failure while the application object is made: no
        // window system plugin could be started.
        if (text.contains(QLatin1String("platform plugin"))) {
            const QString line = noDisplayMessage(g_program, qEnvironmentVariable("DISPLAY")) + QLatin1Char('\n');
            std::fputs(line.toLocal8Bit().constData(), stderr);
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(1);
        }
        for (const HeldMessage &m : *g_held) {
            const QMessageLogContext held(m.file.constData(), m.line, m.function.constData(), m.category.constData());
            g_previous(m.type, held, m.text);
        }
        g_previous(type, context, text);
        return;
    }
    g_held->append({type, context.file, context.function, context.category, context.line, text});
}
} // namespace

DisplayConnectionGuard::DisplayConnectionGuard(const QString &program)
{
    g_program = program;
    g_held = new QList<HeldMessage>;
    g_previous = qInstallMessageHandler(holdMessage);
}

DisplayConnectionGuard::~DisplayConnectionGuard()
{
    qInstallMessageHandler(g_previous);
    const QList<HeldMessage> held = *g_held;
    delete g_held;
    g_held = nullptr;
    for (const HeldMessage &m : held) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(), m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}
