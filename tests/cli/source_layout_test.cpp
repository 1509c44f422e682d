// The README's source layout stands bottom layer first, and each folder
// includes only the folders above it in that table; the layers under the
// chip kinds know no widgets.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Takes a path relative to the source folder. The check is an EXPECT because gtest's ASSERT macros
// need a void function; a failed open is reported and the text comes back empty.
QString sourceText(const QString &path)
{
    QFile f(QStringLiteral(BREVATEL_SOURCE_DIR "/") + path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The README is the only source of the order: a folder's position in its table is its rank, so
// moving a row changes what the test allows.
TEST(SourceLayout, EachFolderIncludesOnlyTheLayersBelowIt)
{
    const QString readme = sourceText(QStringLiteral("README.md"));
    const QString layout = readme.mid(readme.indexOf(QLatin1String("\n## Source layout")));
    QStringList order;
    // A row starting "| `bus/`" yields "bus"; the leading newline ties the match to the start of a
    // line.
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("\n\\| `([a-z]+)/`")).globalMatch(layout))
        order << m.captured(1);
    // With no rows parsed, the loops below would check nothing and pass.
    ASSERT_GE(order.size(), 10) << "the source layout table";

    // Captures just the first path component: "port/seriallines.h" gives "port".
    const QRegularExpression include(QStringLiteral("#include \"([a-z]+)/"));
    const QRegularExpression widgets(QStringLiteral("#include <(QtWidgets/|QWidget|QDialog|QMessageBox|QApplication)"));
    const QStringList widgetless{QStringLiteral("port"), QStringLiteral("bus"), QStringLiteral("capture"),
                                 QStringLiteral("chips")};
    for (qsizetype rank = 0; rank < order.size(); ++rank) {
        const QString &folder = order[rank];
        // Files in subfolders count under their top folder's rank.
        QDirIterator files(QStringLiteral(BREVATEL_SOURCE_DIR "/") + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (const QRegularExpressionMatch &m : include.globalMatch(text)) {
                const QString target = m.captured(1);
                // Equal ranks pass, so a folder may include itself. From rank 1, including rank 0
                // passes and rank 2 fails.
                EXPECT_LE(order.indexOf(target), rank) << path.toStdString() << " includes " << target.toStdString();
            }
            if (widgetless.contains(folder)) {
                EXPECT_FALSE(widgets.match(text).hasMatch()) << path.toStdString() << " includes a widget";
            }
        }
    }
}

} // namespace
