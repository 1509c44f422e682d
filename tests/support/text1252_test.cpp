#include "support/text1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Text1252, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    EXPECT_EQ(toWindows1252(fromWindows1252(all)), all);
}

TEST(Text1252, TheCodesThatDifferFromLatin1)
{
    EXPECT_EQ(fromWindows1252("\x80"), QString(QChar(0x20AC)));
    EXPECT_EQ(fromWindows1252("\x9F"), QString(QChar(0x0178)));
    EXPECT_EQ(fromWindows1252("\xB0" "C"), QStringLiteral("°C"));
    EXPECT_EQ(fromWindows1252("\xE4\xF6\xFC\xDF"), QStringLiteral("äöüß"));
    EXPECT_EQ(toWindows1252(QStringLiteral("Temperatur 23,5°C")), QByteArray("Temperatur 23,5\xB0" "C"));
}

TEST(Text1252, CharactersWithoutACodeBecomeQuestionMarks)
{
    EXPECT_EQ(toWindows1252(QStringLiteral("a\u03A9b")), QByteArray("a?b"));
    EXPECT_EQ(toWindows1252(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
}

} // namespace
