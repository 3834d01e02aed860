/*
 * Drives TFakeEdit, an in-memory number box, through typing, pasting, arrow keys, focus changes
 * and property writers. It checks the text, the value, the caret and the number of change events.
 * Each test runs twice, once with a dot and once with a comma as the decimal separator. Texts are
 * written with dots and commas, and L maps them to the running locale. Every OnChange call is
 * counted in changes, so a silent reformat can be told apart from a reported edit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "Exception.h"
#include "FakeEdit.h"

namespace {

using enum TArrowKeyDirection;
using enum TRoundMode;

// A number box in memory, run under both separator conventions; texts in the tests are written
// with "." and "," and translated.
class NumberEditModelTest : public ::testing::TestWithParam<TNumberLocale> {
 protected:
  // The handler is installed at construction, so every change after that is counted.
  NumberEditModelTest() : edit(GetParam()) {
    edit.SetOnChange([this](TNumberEditModel&) { ++changes; });
  }
  // InLocale rewrites the dot-and-comma text into the separators of the running parameter.
  QString L(const char* text) const { return InLocale(QString::fromUtf8(text), GetParam()); }
  // Limit is switched on only after both bounds have been written.
  void Limits(long double min, long double max) {
    edit.SetMax(max);
    edit.SetMin(min);
    edit.SetLimit(true);
  }
  // The text as the user leaves it: typed into an emptied field.
  void Retype(const char* text) {
    edit.FocusEnter();  // selects everything
    edit.Type(L(text));
  }

  TFakeEdit edit;
  int changes = 0;
};

TEST_P(NumberEditModelTest, StartsAsZeroAlignedRight) {
  EXPECT_EQ(edit.Text(), "0");
  EXPECT_EQ(edit.Value(), 0);
  // The box starts right-justified, so setting that same alignment again applies nothing.
  EXPECT_EQ(edit.FApplied, TAlignment::taRightJustify);
  edit.SetAlignment(TAlignment::taRightJustify);
  edit.SetAlignment(TAlignment::taCenter);
  EXPECT_EQ(edit.FApplied, TAlignment::taCenter);
  EXPECT_EQ(edit.FAlignmentApplications, 2);  // only a change re-applies it
}

TEST_P(NumberEditModelTest, TypedValueBelowTheLimitClampsAtOnceButTheTextWaitsForExit) {
  Limits(20, 400);
  Retype("5");
  EXPECT_EQ(edit.Text(), "5");
  // The value is clamped to Min as soon as the text changes, while the text keeps what was typed.
  EXPECT_EQ(edit.Value(), 20);
  EXPECT_EQ(changes, 1);
  edit.FocusExit();
  EXPECT_EQ(edit.Text(), "20");
  EXPECT_EQ(changes, 1);  // the exit reformat is silent
}

TEST_P(NumberEditModelTest, ErasingSetsZeroWithoutChangeAndExitShowsZero) {
  Retype("12");
  const int before = changes;
  edit.Type("\b");
  // The first backspace leaves 1 and fires a change. The second empties the field, which sets zero
  // without firing another.
  EXPECT_EQ(changes, before + 1);
  edit.Type("\b");
  EXPECT_EQ(edit.Text(), "");
  EXPECT_EQ(edit.Value(), 0);
  EXPECT_EQ(changes, before + 1);
  edit.FocusExit();
  EXPECT_EQ(edit.Text(), "0");

  // With ZeroVisible off, leaving the field shows zero as an empty field.
  edit.SetZeroVisible(false);
  Retype("3");
  edit.Type("\b");
  edit.FocusExit();
  EXPECT_EQ(edit.Text(), "");
}

TEST_P(NumberEditModelTest, FigureRoundsTheValueWhileTypingAndTheTextOnExit) {
  struct TCase {
    TRoundMode Mode;
    const char* Typed;
    long double Value;
    const char* Shown;
  };
  // Figure 2 keeps two decimals. 1.255 rounds to 1.26 or down to 1.25, and 1.251 rounds up to
  // 1.26. The value is rounded at once, while the text keeps three decimals until focus leaves.
  const TCase cases[] = {{rmRound, "1.255", 1.26L, "1.26"},
                         {rmDown, "1.255", 1.25L, "1.25"},
                         {rmUp, "1.251", 1.26L, "1.26"}};
  for (const auto& c : cases) {
    TFakeEdit e(GetParam());
    e.SetFigure(2);
    e.SetRoundMode(c.Mode);
    e.FocusEnter();
    e.Type(L(c.Typed));
    EXPECT_EQ(e.Text(), L(c.Typed));
    EXPECT_NEAR(double(e.Value()), double(c.Value), 1e-12) << c.Typed;
    e.FocusExit();
    EXPECT_EQ(e.Text(), L(c.Shown)) << c.Typed;
  }
}

TEST_P(NumberEditModelTest, DisplayTextRoundsPadsAndCuts) {
  struct TCase {
    int Figure;
    bool Fixed;
    TRoundMode Mode;
    long double Value;
    const char* Shown;
  };
  // At one decimal, -2.96 shows -3.0, and 9.96 carries into a new digit as 10.0. Fixed pads 1.5 to
  // 1.50, Figure 0 drops the decimals, Figure -1 leaves 2.125 as it is, and rmDown cuts 1.23456 to
  // 1.234.
  const TCase cases[] = {
      {1, false, rmRound, -2.96L, "-3.0"}, {1, false, rmRound, 9.96L, "10.0"},
      {2, true, rmDown, 1.5L, "1.50"},     {2, true, rmDown, 3, "3.00"},
      {0, true, rmDown, 2.4L, "2"},        {0, false, rmRound, 2.5L, "3"},
      {-1, true, rmDown, 2.125L, "2.125"}, {3, true, rmDown, 1.23456L, "1.234"},
  };
  for (const auto& c : cases) {
    TFakeEdit e(GetParam());
    e.SetFigure(c.Figure);
    e.SetFixed(c.Fixed);
    e.SetRoundMode(c.Mode);
    e.SetValue(c.Value);
    EXPECT_EQ(e.Text(), L(c.Shown)) << double(c.Value);
    // The value must equal what the shown text reads back as, so display rounding is applied to
    // the value as well.
    EXPECT_EQ(e.Value(),
              TNumberText(GetParam()).TextToValue(e.Text(), TNumberType::ntDecimal, false));
  }
}

TEST_P(NumberEditModelTest, SteppingKeepsFifteenDigitsAndAValueEqualToTheText) {
  edit.SetAllowKeys(true);
  // 0.1 is not exact in binary. With fifteen digits kept, 0.2 plus 0.1 shows 0.3, and three steps
  // down land on exactly zero.
  edit.SetIncrement(0.1L);
  edit.SetValue(0.2L);
  edit.Arrow(adUp);
  EXPECT_EQ(edit.Text(), L("0.3"));
  for (int i = 0; i < 3; ++i) edit.Arrow(adDown);
  EXPECT_EQ(edit.Text(), "0");
  EXPECT_EQ(edit.Value(), 0);
}

TEST_P(NumberEditModelTest, CommaRegroupsWhileTypingWithTheCaretAtTheEnd) {
  edit.SetComma(true);
  edit.FocusEnter();
  // Digits 1 to 7 are typed one at a time. The text is regrouped after every key, and the caret
  // stays at the end.
  const QString expected[] = {"1", "12", "123", "1,234", "12,345", "123,456", "1,234,567"};
  for (int i = 0; i < 7; ++i) {
    edit.Type(QString(QChar(u'1' + i)));
    EXPECT_EQ(edit.Text(), InLocale(expected[i], GetParam()));
    EXPECT_EQ(edit.SelStart(), edit.Text().size());
  }
  EXPECT_EQ(edit.Value(), 1234567);
  // A negative number with no integer digits to group stays as typed.
  Retype("-0.5");
  EXPECT_EQ(edit.Text(), L("-0.5"));
  EXPECT_EQ(edit.Value(), -0.5L);
}

TEST_P(NumberEditModelTest, CommaMovesTheCaretWithAnAppearingSeparator) {
  edit.SetComma(true);
  Retype("123");
  // Select takes a start and a length; here the caret sits after the 1 with nothing selected.
  edit.Select(1, 0);
  edit.Type("9");  // 1923 becomes 1,923: the caret stays behind the 9
  EXPECT_EQ(edit.Text(), L("1,923"));
  // Index 3 in 1,923 is just after the 9.
  EXPECT_EQ(edit.SelStart(), 3);
  edit.Select(0, 1);
  edit.Type("\b");  // 923: the separator goes, the caret stays in front
  EXPECT_EQ(edit.Text(), "923");
  EXPECT_EQ(edit.SelStart(), 0);
  edit.Type("+");  // regrouping keeps no plus sign
  EXPECT_EQ(edit.Text(), "923");
}

TEST_P(NumberEditModelTest, CommaWriterReformatsSilently) {
  edit.SetValue(1234567.5L);
  const int before = changes;
  // Turning grouping on rewrites the text without an OnChange.
  edit.SetComma(true);
  EXPECT_EQ(edit.Text(), L("1,234,567.5"));
  EXPECT_EQ(changes, before);
}

TEST_P(NumberEditModelTest, MaxIntLengthRefusesAFourthIntegerDigit) {
  edit.SetMaxIntLength(3);
  Retype("400");
  // The caret at the front, in the middle and at the end: each insertion would make a fourth
  // integer digit.
  for (int caret : {0, 1, 3}) {
    edit.Select(caret, 0);
    edit.Type("5");
    EXPECT_EQ(edit.Text(), "400") << caret;
  }
  edit.Select(0, 3);
  // Replacing all three digits leaves a single integer digit, so the key is accepted.
  edit.Type("5");
  EXPECT_EQ(edit.Text(), "5");

  Retype("400.");
  edit.Type("5");
  EXPECT_EQ(edit.Text(), L("400.5"));
  edit.Select(3, 1);  // only the separator selected: its digit would join the integer part
  edit.Type("7");
  EXPECT_EQ(edit.Text(), L("400.5"));
  edit.Select(2, 0);
  // With the caret after 40, backspace removes the 0 in front of it, then the minus goes to the
  // front.
  edit.Type("\b-");  // editing keys and signs still work
  EXPECT_EQ(edit.Text(), L("-40.5"));
}

TEST_P(NumberEditModelTest, SignKeysEditTheFrontOfTheText) {
  Retype("12");
  // Minus toggles a leading minus and plus toggles a leading plus; either key replaces the other
  // sign.
  const std::pair<const char*, const char*> steps[] = {{"-", "-12"}, {"-", "12"}, {"-", "-12"},
                                                       {"+", "+12"}, {"+", "12"}, {"+", "+12"},
                                                       {"-", "-12"}};
  for (const auto& [key, text] : steps) {
    edit.Type(key);
    EXPECT_EQ(edit.Text(), text);
  }
  EXPECT_EQ(edit.Value(), -12);
  EXPECT_EQ(edit.SelStart(), 3);  // the caret stays behind the same digit
  edit.Select(0, 3);
  edit.Type("-");  // a selection at the front goes first
  EXPECT_EQ(edit.Text(), "-");
  EXPECT_EQ(edit.SelStart(), 1);
}

TEST_P(NumberEditModelTest, FilterLetsOnlyNumberCharactersIn) {
  // Letters, spaces and other symbols are dropped as they are typed.
  Retype("1a2 b*3");
  EXPECT_EQ(edit.Text(), "123");
  edit.Type(L(".4.5,6"));  // the second decimal separator and a thousands separator are refused
  EXPECT_EQ(edit.Text(), L("123.456"));
}

TEST_P(NumberEditModelTest, PasteFiltersTheClipboardText) {
  struct TCase {
    const char* Text;
    int SelStart;
    int SelLength;
    std::optional<const char*> Clipboard;
    const char* Result;
  };
  // Each row gives the starting text, the selection start and length, the clipboard text (nullopt
  // leaves FClipboard unset), and the result. For example, pasting 1.2.3 into an empty field keeps
  // only the first separator, giving 1.23.
  const TCase cases[] = {
      {"", 0, 0, "1.2.3", "1.23"},   {"12", 0, 0, "-5", "-512"},
      {"12", 2, 0, "-5", "125"},  // a sign only in front
      {"-12", 0, 0, "3", "-12"},  // nothing in front of a sign
      {"+12", 0, 1, "3", "312"},  // a selected sign is replaced
      {"1.5", 1, 0, "2.5", "125.5"}, {"12", 2, 0, "a1 b,2", "1212"},
      {"1234", 1, 2, "9", "194"},    {"12", 0, 0, std::nullopt, "12"},
  };
  for (const auto& c : cases) {
    TFakeEdit e(GetParam());
    e.SetText(L(c.Text));
    e.Select(c.SelStart, c.SelLength);
    if (c.Clipboard) e.FClipboard = L(*c.Clipboard);
    e.Paste();
    EXPECT_EQ(e.Text(), L(c.Result)) << c.Text << " + " << c.Clipboard.value_or("(none)");
  }
}

TEST_P(NumberEditModelTest, PasteDoesNotSetModifiedOnExit) {
  edit.FocusEnter();
  edit.FClipboard = "42";
  edit.Paste();
  edit.FocusExit();
  EXPECT_EQ(edit.Value(), 42);
  // A paste followed by leaving the field keeps Modified false, but a typed key sets it.
  EXPECT_FALSE(edit.Modified());
  edit.FocusEnter();
  edit.Type("1");
  edit.FocusExit();
  EXPECT_TRUE(edit.Modified());
}

TEST_P(NumberEditModelTest, ReadOnlyStepsButTakesNoSignOrPaste) {
  edit.SetAllowKeys(true);
  edit.SetValue(12);
  // ReadOnly blocks the sign key and paste, but arrow stepping still works.
  edit.FReadOnly = true;
  edit.Type("-");
  edit.FClipboard = "5";
  edit.Paste();
  EXPECT_EQ(edit.Text(), "12");
  edit.Arrow(adUp);
  EXPECT_EQ(edit.Text(), "13");
}

TEST_P(NumberEditModelTest, ZeroVisibleOffShowsZeroAsAnEmptyField) {
  edit.SetZeroVisible(false);
  EXPECT_EQ(edit.Text(), "");
  edit.SetValue(5);
  EXPECT_EQ(edit.Text(), "5");
  edit.SetValue(0);
  EXPECT_EQ(edit.Text(), "");
  edit.SetZeroVisible(true);
  EXPECT_EQ(edit.Text(), "0");
}

TEST_P(NumberEditModelTest, ZeroEnabledLetsAProgramAssignZeroOutsideTheLimits) {
  Limits(20, 400);
  edit.SetValue(50);
  edit.SetValue(0);
  EXPECT_EQ(edit.Text(), "0");
  EXPECT_EQ(edit.Value(), 20);  // the text-changed clamp has no zero exemption

  TFakeEdit strict(GetParam());
  strict.SetMax(400);
  strict.SetMin(20);
  strict.SetLimit(true);
  // With ZeroEnabled off, a zero assigned by the program is clamped to Min, text included.
  strict.SetZeroEnabled(false);
  strict.SetValue(0);
  EXPECT_EQ(strict.Text(), "20");
}

TEST_P(NumberEditModelTest, TurningZeroEnabledOffMovesAZeroToTheLimitNearestZero) {
  // For a positive range, zero moves to Min; for a negative range it moves to Max, the limit
  // nearest zero in each case.
  for (const auto& [min, max, moved] : {std::tuple{20, 400, 20}, {-400, -20, -20}}) {
    TFakeEdit e(GetParam());
    e.SetMin(min);
    e.SetMax(max);
    e.SetLimit(true);  // a zero value is exempt while ZeroEnabled is on
    EXPECT_EQ(e.Value(), 0);
    e.SetZeroEnabled(false);
    EXPECT_EQ(e.Value(), moved);
    EXPECT_EQ(e.Text(), "0");  // the text stays until the next reformat
  }
}

TEST_P(NumberEditModelTest, MinWriterPullsAnOutsideValueToMin) {
  edit.SetLimit(true);
  edit.SetMax(400);
  edit.SetMin(20);
  // The starting zero lies below the new Min, so it is pulled up to 20 and the text is rewritten.
  EXPECT_EQ(edit.Value(), 20);
  EXPECT_EQ(edit.Text(), "20");
}

TEST_P(NumberEditModelTest, LimitWritersKeepMinBelowMaxAndTheValueInside) {
  edit.SetMin(50);
  // A Min above Max raises Max with it, and a Max below Min lowers Min with it.
  EXPECT_EQ(edit.Max(), 50);
  edit.SetMax(10);
  EXPECT_EQ(edit.Min(), 10);

  TFakeEdit e(GetParam());
  e.SetValue(500);
  e.SetMax(400);
  e.SetLimit(true);
  EXPECT_EQ(e.Text(), "400");
  e.SetLimitOptions({TLimitOption::loMin});
  e.SetMax(300);  // the Max writer only pulls the value with loMax
  EXPECT_EQ(e.Value(), 400);
  e.SetLimitOptions({TLimitOption::loMin, TLimitOption::loMax});
  // Switching loMax back on clamps the stored 400 to the Max of 300, which was written while loMax
  // was off.
  EXPECT_EQ(e.Text(), "300");
  e.SetValue(-5);
  // With loMin active, -5 is clamped up to 0.
  EXPECT_EQ(e.Value(), 0);
}

TEST_P(NumberEditModelTest, ArrowKeysStepWithinTheLimitsOrWrap) {
  struct TCase {
    bool Wrap;
    TLimitOptions Options;
    long double Start;
    TArrowKeyDirection Direction;
    long double Result;
  };
  const TLimitOptions both{TLimitOption::loMin, TLimitOption::loMax};
  const TLimitOptions maxOnly{TLimitOption::loMax};
  // Max is 10, and with wrapping both limits take part. 10 up wraps to 0, 0 down wraps to 10, and
  // 9.5 up passes 10 and wraps to 0. With only loMax, 10 up stays at 10 and 0 down reaches -1.
  const TCase cases[] = {
      {true, both, 10, adUp, 0},     {false, both, 10, adUp, 10},     {true, both, 0, adDown, 10},
      {true, maxOnly, 10, adUp, 10}, {false, maxOnly, 0, adDown, -1}, {true, both, 9.5L, adUp, 0},
      {false, both, 5, adUp, 6},
  };
  for (const auto& c : cases) {
    TFakeEdit e(GetParam());
    e.SetAllowKeys(true);
    e.SetMax(10);
    e.SetLimit(true);
    e.SetLimitOptions(c.Options);
    e.SetWrap(c.Wrap);
    e.SetValue(c.Start);
    e.Arrow(c.Direction);
    EXPECT_EQ(e.Value(), c.Result) << double(c.Start) << (c.Wrap ? " wrap" : "");
  }
}

TEST_P(NumberEditModelTest, ArrowKeyHandlerMayReplaceTheValue) {
  std::vector<TArrowKeyDirection> seen;
  edit.SetOnArrowKeyChange([&](TNumberEditModel&, TArrowKeyDirection d, long double& v) {
    seen.push_back(d);
    // v is passed by reference, so the handler replaces the stepped value. Up from 0 gives 1,
    // scaled to 10; down from there gives 9, scaled to 90.
    v *= 10;
  });
  edit.Arrow(adUp);
  EXPECT_TRUE(seen.empty());  // AllowKeys is off
  edit.SetAllowKeys(true);
  edit.Arrow(adUp);
  edit.Arrow(adDown);
  EXPECT_EQ(seen, (std::vector{adUp, adDown}));
  EXPECT_EQ(edit.Value(), 90);
}

TEST_P(NumberEditModelTest, AFailingConversionKeepsTheValueAndFiresNoChange) {
  edit.SetValue(7);
  const int before = changes;
  // 1x does not convert. The exception leaves both the value and the change count as they were.
  EXPECT_THROW(edit.SetText("1x"), EConvertError);
  EXPECT_EQ(edit.Value(), 7);
  EXPECT_EQ(changes, before);
  EXPECT_THROW(edit.FocusExit(), EConvertError);
  edit.SetText("8");  // the guard of the exit reformat was released
  EXPECT_EQ(edit.Value(), 8);
  // Both the value writer and the limit writers refuse NaN and infinity.
  EXPECT_THROW(edit.SetValue(NAN), EConvertError);
  EXPECT_THROW(edit.SetMax(INFINITY), EConvertError);
  EXPECT_EQ(edit.Value(), 8);
}

TEST_P(NumberEditModelTest, FocusEnterSelectsOrPlacesTheCaret) {
  int enters = 0;
  edit.SetOnEnter([&](TNumberEditModel&) { ++enters; });
  edit.SetValue(123);
  edit.FocusEnter();
  EXPECT_EQ(edit.SelStart(), 0);
  EXPECT_EQ(edit.SelLength(), 3);
  // With AutoSelect off, entering the field puts the caret at the end instead.
  edit.FAutoSelect = false;
  edit.FocusEnter();
  EXPECT_EQ(edit.SelStart(), 3);
  EXPECT_EQ(edit.SelLength(), 0);
  EXPECT_EQ(enters, 2);
}

TEST_P(NumberEditModelTest, ExitReformatsKeepsATypedPlusAndFiresOnExit) {
  int exits = 0;
  edit.SetOnExit([&](TNumberEditModel&) { ++exits; });
  edit.SetFigure(1);
  Retype("+5.25");
  edit.FocusExit();
  // Figure 1 shows 5.25 as 5.2, and the typed plus stays in front.
  EXPECT_EQ(edit.Text(), L("+5.2"));
  EXPECT_EQ(exits, 1);
  edit.SetValue(-3);  // a negative value shows its own sign only
  EXPECT_EQ(edit.Text(), "-3");
}

TEST_P(NumberEditModelTest, KeyPressHandlerSeesAndMaySwallowCharacters) {
  QString seen;
  edit.SetOnKeyPress([&](TNumberEditModel&, QChar& key) {
    seen += key;
    // Setting the key to a null QChar swallows it.
    if (key == u'7') key = QChar();
  });
  Retype("17-8");
  EXPECT_EQ(edit.Text(), "-18");
  EXPECT_EQ(seen, "178");  // the sign key edits the text instead
  edit.FCtrlDown = true;   // with Ctrl down any character reaches the edit (its shortcuts)
  edit.Type("\x01");
  EXPECT_EQ(seen, "178\x01");
}

TEST_P(NumberEditModelTest, HexadecimalTextAndValues) {
  edit.SetNumberType(TNumberType::ntHex);
  Retype("FFFFFFFF");
  // Eight hex digits read as a 32-bit two's complement number, so FFFFFFFF is -1.
  EXPECT_EQ(edit.Value(), -1);
  edit.SetValue(std::ldexp(1.0L, 40));
  // Without ValidMinus, 2 to the 40th shows as the 32-bit maximum 7FFFFFFF, and 255.5 loses its
  // fraction.
  EXPECT_EQ(edit.Text(), "7FFFFFFF");
  edit.SetValue(255.5L);
  EXPECT_EQ(edit.Text(), "FF");
  edit.SetValidMinus(true);
  edit.SetValue(-255);
  EXPECT_EQ(edit.Text(), "-FF");
  edit.SetFigure(4);
  EXPECT_EQ(edit.Text(), "-00FF");
  // AsText gives the digits without the Figure padding.
  EXPECT_EQ(edit.AsText(), "-FF");
  edit.SetValue(std::ldexp(1.0L, 40));
  // With ValidMinus on, 2 to the 40th is written in full, eleven digits long.
  EXPECT_EQ(edit.Text(), "10000000000");
}

TEST_P(NumberEditModelTest, HexadecimalFilterAndSigns) {
  edit.SetNumberType(TNumberType::ntHex);
  // Only hex digits pass; with ValidMinus off, the signs are dropped too.
  Retype("1fG-+.x");
  EXPECT_EQ(edit.Text(), "1f");
  edit.SetValidMinus(true);
  Retype("ff-");
  EXPECT_EQ(edit.Text(), "-ff");
  // In hex a plus clears a minus but never appears itself.
  edit.Type("+");
  EXPECT_EQ(edit.Text(), "ff");
  edit.Type("+");
  EXPECT_EQ(edit.Text(), "ff");
  EXPECT_EQ(edit.Value(), 255);
}

TEST_P(NumberEditModelTest, NinthHexDigitRaisesAndKeepsTheValue) {
  edit.SetNumberType(TNumberType::ntHex);
  Retype("12345678");
  // A ninth digit throws from the typing path, and the eight-digit value is kept.
  EXPECT_THROW(edit.Type("9"), EConvertError);
  EXPECT_EQ(edit.Value(), 0x12345678);
}

TEST_P(NumberEditModelTest, SwitchingNumberTypeRewritesTheText) {
  edit.SetValue(255);
  edit.SetNumberType(TNumberType::ntHex);
  EXPECT_EQ(edit.Text(), "FF");
  EXPECT_EQ(edit.Value(), 255);
  edit.SetValue(-1);
  edit.SetNumberType(TNumberType::ntDecimal);
  EXPECT_EQ(edit.Text(), "-1");
  edit.SetValidMinus(true);
  edit.SetValue(-255);
  // The switch shows the 32-bit two's complement whatever ValidMinus says; with ValidMinus that
  // text then reads as the 64-bit value it spells.
  edit.SetNumberType(TNumberType::ntHex);
  EXPECT_EQ(edit.Text(), "FFFFFF01");
  EXPECT_EQ(edit.Value(), 0xFFFFFF01);
}

TEST_P(NumberEditModelTest, WholeNumberReads) {
  edit.SetRoundMode(rmRound);
  edit.SetValue(2.5L);
  // rmRound rounds 2.5 up to 3.
  EXPECT_EQ(edit.AsInt64(), 3);
  edit.SetValue(3e9L);
  EXPECT_EQ(edit.AsInt64(), 3000000000);
  // The 32-bit reads saturate: 3e9 gives the int maximum, and -5e9 below gives the minimum.
  EXPECT_EQ(edit.IntValue(), 2147483647);
  EXPECT_EQ(edit.AsInteger(), 2147483647);
  edit.SetAsInt64(-5000000000);
  EXPECT_EQ(edit.IntValue(), -2147483647 - 1);
  edit.SetValue(1e20L);
  // AsText uses exponent form for 1e20, while the field shows every digit.
  EXPECT_EQ(edit.AsText(), "1E20");
  EXPECT_EQ(edit.Text(), "100000000000000000000");
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberEditModelTest, ::testing::Values(kDotLocale, kCommaLocale),
                         [](const auto& info) {
                           // Each suite is named after its decimal separator.
                           return info.param.DecimalSeparator == u'.' ? "DotDecimal"
                                                                      : "CommaDecimal";
                         });

}  // namespace
