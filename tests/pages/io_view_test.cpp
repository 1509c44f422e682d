// The eight rows of LV_IO1 as start-up fills them, and the images of IL1.

#include "files/filehandling.h"
#include "tests/pages/idlebus.h"
#include "pages/iopage.h"
#include "tests/pages/iolistscope.h"

#include <QApplication>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// One row as the page shows it. Comparing whole vectors of these checks number, name, kind, image
// and the row count in one expectation.
struct Row {
    QString nr, name, kind;
    int image;
    friend bool operator==(const Row &, const Row &) = default;
    // GoogleTest finds this operator when it prints a failed comparison; the quotes around the
    // kind make an empty one visible.
    friend std::ostream &operator<<(std::ostream &out, const Row &r)
    {
        return out << qPrintable(r.nr) << " " << qPrintable(r.name) << " '" << qPrintable(r.kind) << "' "
                   << r.image;
    }
};

// Reads the rows back in their order on the page. It also expects an empty check box on each row,
// so any test that calls it checks that too; a failure there names the index, counted from 0, and
// reading goes on.
std::vector<Row> rows(const IOPage &page)
{
    std::vector<Row> result;
    for (int i = 0; i < page.LV_IO1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = page.LV_IO1->topLevelItem(i);
        result.push_back({item->text(0), item->text(1), item->text(2), IOPage::imageIndex(item)});
        EXPECT_EQ(item->checkState(0), Qt::Unchecked) << i;
    }
    return result;
}

// The rows no record names, from the given number through 8: defaultRows(4) gives Bit4 to Bit8,
// five outputs. A start above 8 gives no rows.
std::vector<Row> defaultRows(int from)
{
    std::vector<Row> result;
    for (int n = from; n <= 8; ++n)
        result.push_back({QString::number(n), QStringLiteral("Bit%1").arg(n), QStringLiteral("Ausgang"),
                          kIoOutputImage});
    return result;
}

// Records without a kind, numbered from 1. names(0) is an empty list, which the tests keep apart
// from a missing one.
std::unique_ptr<QList<TIO>> names(int count)
{
    auto list = std::make_unique<QList<TIO>>();
    for (int i = 1; i <= count; ++i)
        list->append(TIO{i, QStringLiteral("Taster %1").arg(i)});
    return list;
}

} // namespace

TEST(Fill_IO_View, RecordsNameTheFirstRowsAsInputsWithoutKindText)
{
    // The scope must stand before Fill_IO_View() runs, since that reads the global list. Declared
    // before the page, it also outlives it.
    IoListScope scope(names(3));
    IOPage page{idleBus()};
    page.Fill_IO_View();
    std::vector<Row> expected = {
        {"1", "Taster 1", "", kIoInputImage},
        {"2", "Taster 2", "", kIoInputImage},
        {"3", "Taster 3", "", kIoInputImage},
    };
    for (const Row &r : defaultRows(4))
        expected.push_back(r);
    EXPECT_EQ(rows(page), expected);
}

TEST(Fill_IO_View, ARecordWithAKindGivesItsRowThatKind)
{
    auto list = std::make_unique<QList<TIO>>();
    list->append(TIO(1, "Motor", "Ausgang"));
    list->append(TIO(2, "Taster", "Eingang"));
    list->append(TIO(3, "alt", ""));
    IoListScope scope(std::move(list));
    IOPage page{idleBus()};
    page.Fill_IO_View();
    // The kind text decides the image: "Ausgang" gives the output image, while "Eingang" and an
    // empty kind both give the input image. Without a record, a row falls back to an output.
    std::vector<Row> expected = {
        {"1", "Motor", "Ausgang", kIoOutputImage},
        {"2", "Taster", "Eingang", kIoInputImage},
        {"3", "alt", "", kIoInputImage},
    };
    for (const Row &r : defaultRows(4))
        expected.push_back(r);
    EXPECT_EQ(rows(page), expected);
}

TEST(Fill_IO_View, AnEmptyOrMissingListGivesEightOutputs)
{
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "no list" : "empty list");
        // The null pointer stands for a list that does not exist, names(0) for one without
        // records. Both must lead to the same eight default rows.
        IoListScope scope(missing ? nullptr : names(0));
        IOPage page{idleBus()};
        page.Fill_IO_View();
        EXPECT_EQ(rows(page), defaultRows(1));
    }
}

TEST(Fill_IO_View, EightOrMoreRecordsNameEveryRowAndNoMore)
{
    // 8 is the exact fit and 11 has three records too many, which must neither add rows nor
    // disturb the first eight.
    for (int count : {8, 11}) {
        SCOPED_TRACE(count);
        IoListScope scope(names(count));
        IOPage page{idleBus()};
        page.Fill_IO_View();
        const std::vector<Row> shown = rows(page);
        // Has to stop the test on failure, because the loop below indexes up to shown[7].
        ASSERT_EQ(shown.size(), 8u);
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(shown[n - 1], (Row{QString::number(n), QStringLiteral("Taster %1").arg(n), "", kIoInputImage}));
    }
}

TEST(Fill_IO_View, ASecondFillDoesNotAddRows)
{
    IoListScope scope(names(0));
    IOPage page{idleBus()};
    page.Fill_IO_View();
    page.Fill_IO_View();
    EXPECT_EQ(rows(page), defaultRows(1));
}

TEST(Fill_IO_View, RowsShowTheImageOfTheirIndex)
{
    IoListScope scope(names(1));
    IOPage page{idleBus()};
    page.Fill_IO_View();
    // Fetches what the icon paints at 16 x 16 and brings it to RGB32, because two QImages of
    // different formats do not compare as equal even where they look alike.
    const auto shownImage = [&](int row) {
        return page.LV_IO1->topLevelItem(row)->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // One record makes row 0 an input and leaves row 1 an output, so both images are covered.
    EXPECT_EQ(shownImage(0), drawIoPointImage(kIoInputImage));
    EXPECT_EQ(shownImage(1), drawIoPointImage(kIoOutputImage));
    EXPECT_EQ(page.IL1().size(), 2);
}

// The first column holds the check box, the image and the number in the
// list's font: the desktop's font, however large, leaves it as it is.
TEST(LV_IO1, TheFirstColumnIsMeasuredInTheListsFont)
{
    QWidget window;
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(10);
    window.setFont(windowFont);
    // Builds a new page on each call, so the width is measured under whatever desktop font is set
    // at that moment. The parent window's own font stays the same both times.
    const auto firstColumn = [&window] {
        IOPage page(idleBus(), &window);
        return page.LV_IO1->columnWidth(0);
    };
    const int usual = firstColumn();
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPixelSize(40);
    QApplication::setFont(large);
    const int withLargeDesktopFont = firstColumn();
    // The application font is global, so it is put back before the check; otherwise it would reach
    // the tests that run later in this process.
    QApplication::setFont(desktop);
    EXPECT_EQ(withLargeDesktopFont, usual);
}

TEST(IL1, BlackIOnYellowAndBlackOOnGreen)
{
    const QImage input = drawIoPointImage(kIoInputImage);
    const QImage output = drawIoPointImage(kIoOutputImage);
    // The size is settled first, as the pixel checks below reach up to coordinate 15.
    ASSERT_EQ(input.size(), QSize(16, 16));
    ASSERT_EQ(output.size(), QSize(16, 16));
    const QRgb black = qRgb(0, 0, 0);
    const QRgb yellow = qRgb(255, 255, 0);
    // The corner pixel serves as the reference green. Its exact shade is left open; it only has to
    // have more than twice as much green as red and as blue.
    const QRgb green = output.pixel(0, 0);
    EXPECT_GT(qGreen(green), 2 * qRed(green));
    EXPECT_GT(qGreen(green), 2 * qBlue(green));
    // The I: a stem down the middle, yellow to either side.
    EXPECT_EQ(input.pixel(0, 0), yellow);
    EXPECT_EQ(input.pixel(15, 15), yellow);
    // The stem is two pixels wide: columns 7 and 8 are the middle of a 16 pixel image.
    EXPECT_EQ(input.pixel(7, 8), black);
    EXPECT_EQ(input.pixel(8, 8), black);
    EXPECT_EQ(input.pixel(3, 8), yellow);
    EXPECT_EQ(input.pixel(12, 8), yellow);
    // The O: a ring, green inside and outside.
    EXPECT_EQ(output.pixel(15, 15), green);
    EXPECT_EQ(output.pixel(8, 8), green);
    // Four points of the ring: left and right at columns 3 and 12, top and bottom at rows 2 and
    // 13, each pair the same distance from its edges.
    EXPECT_EQ(output.pixel(3, 8), black);
    EXPECT_EQ(output.pixel(12, 8), black);
    EXPECT_EQ(output.pixel(8, 2), black);
    EXPECT_EQ(output.pixel(8, 13), black);
}
