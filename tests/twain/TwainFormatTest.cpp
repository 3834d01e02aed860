/*
 * Unit tests of the TWAIN helpers: condition codes turned into texts, strings copied into TW_STR32
 * fields, TW_FIX32 fixed-point conversion, and the floating-point guard. No device or manager is
 * needed.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>

#include "FloatingPointGuard.h"
#include "TwainUtils.h"
#include "Utf8Str32.h"

TEST(ConditionText, KnownCodesHaveTheirTextsAndGapsAreEmpty) {
  EXPECT_EQ(ConditionText(TWCC_SUCCESS), QStringLiteral("It worked!"));
  EXPECT_EQ(ConditionText(TWCC_NODS), QStringLiteral("No Data Source"));
  EXPECT_EQ(ConditionText(TWCC_BADVALUE), QStringLiteral("Data parameter out of range"));
  EXPECT_EQ(ConditionText(TWCC_CHECKDEVICEONLINE),
            QStringLiteral("The device went offline prior to or during this operation"));
  // Codes with no text are expected to give an empty string.
  for (TW_UINT16 code : {7, 8, 24, 0xFFFF}) EXPECT_TRUE(ConditionText(code).isEmpty()) << code;
}

TEST(CopyToStr32, WritesLowBytesFromTheFirstByteAndCutsAt33) {
  TW_STR32 field;
  // Filling the field with 'x' first shows any byte left unwritten or any missing terminator.
  std::memset(field, 'x', sizeof(field));
  CopyToStr32(field, QStringLiteral("AB"));
  EXPECT_STREQ(field, "AB");
  EXPECT_EQ(field[33], '\0');
  CopyToStr32(field, QString(40, QLatin1Char('z')));
  EXPECT_EQ(std::strlen(field), 33u);
  CopyToStr32(field, QString(QChar(0x3042)));  // あ: low byte 42 hexadecimal
  EXPECT_EQ(field[0], '\x42');
}

// Device names come from SANE as UTF-8; a field never ends inside a character.
TEST(CopyUtf8ToStr32, CutsLongNamesOnACharacterBoundary) {
  const std::string kana = "\xE6\x97\xA5";  // 日, three bytes
  struct TCase {
    std::string Text;
    std::string Stored;
  };
  // 30 'a' plus the three-byte character is 33 bytes and fits. 31 'a' plus the character would be
  // 34 bytes, so the whole character is dropped. With the character first, 3 + 30 'b' fills the 33
  // bytes.
  for (const TCase& c : {TCase{"test:0", "test:0"}, TCase{std::string(40, 'a'), std::string(33, 'a')},
                         TCase{std::string(30, 'a') + kana, std::string(30, 'a') + kana},
                         TCase{std::string(31, 'a') + kana, std::string(31, 'a')},
                         TCase{std::string(32, 'a') + kana + "b", std::string(32, 'a')},
                         TCase{kana + std::string(40, 'b'), kana + std::string(30, 'b')}}) {
    TW_STR32 field;
    std::memset(field, 'x', sizeof(field));
    CopyUtf8ToStr32(field, c.Text.c_str());
    EXPECT_EQ(std::string(field), c.Stored) << c.Text;
    EXPECT_EQ(field[33], '\0');
  }
  TW_STR32 field;
  // A null name stores an empty string.
  CopyUtf8ToStr32(field, nullptr);
  EXPECT_STREQ(field, "");
}

TEST(Fix32, ConvertsBothWaysWithHalfAwayRounding) {
  struct TCase {
    double Value;
    int16_t Whole;
    uint16_t Frac;
  };
  // -1.25 is Whole -2 plus Frac 0xC000, which is 0.75. -0.5/65536 is half a step and rounds away
  // from zero to -1/65536, so Whole -1 plus Frac 0xFFFF, which is 65535/65536.
  for (const TCase& c : {TCase{-1.25, -2, 0xC000}, TCase{0.5, 0, 0x8000}, TCase{300, 300, 0},
                         TCase{-0.5 / 65536, -1, 0xFFFF}}) {
    const TW_FIX32 fix = FloatToFix32(c.Value);
    EXPECT_EQ(fix.Whole, c.Whole) << c.Value;
    EXPECT_EQ(fix.Frac, c.Frac) << c.Value;
    // The half step cannot come back unchanged: it reads back as the rounded -1/65536.
    EXPECT_DOUBLE_EQ(Fix32ToFloat(fix), c.Value == -0.5 / 65536 ? -1.0 / 65536 : c.Value);
  }
  EXPECT_EQ(RoundHalfAway(2.5), 3);
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
  EXPECT_EQ(RoundHalfAway(-2.4), -2);
  // Beyond the format's range the nearest end is kept instead of wrapping around.
  EXPECT_EQ(FloatToFix32(1e9).Whole, 32767);
  EXPECT_EQ(FloatToFix32(-1e9).Whole, -32768);
}

TEST(FloatingPointGuard, MasksTrapsInsideAndRestoresTheProgramsEnvironment) {
  std::fenv_t original;
  std::fegetenv(&original);
  // The trap and the upward rounding set here stand for the program's environment that the guard
  // must change and then restore.
  feenableexcept(FE_DIVBYZERO);
  std::fesetround(FE_UPWARD);
  {
    TFloatingPointGuard guard;
    volatile double zero = 0;
    volatile double result = 1 / zero;  // would raise SIGFPE with the trap enabled
    EXPECT_TRUE(std::isinf(result));
    // Inside the guard, rounding is to nearest whatever the program set.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  }
  EXPECT_EQ(fegetexcept() & FE_DIVBYZERO, FE_DIVBYZERO);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // Restores the test program's environment so that the enabled trap does not reach later tests.
  std::fesetenv(&original);
}
