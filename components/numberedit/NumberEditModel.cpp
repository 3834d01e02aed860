/*
 * Keeps FValue, a long double, and the text of the edit widget beneath it in step. The widget
 * feeds its events in: Change after each text change reads the text into FValue, KeyPress and
 * PasteText filter input, ArrowKeyDown steps the value, and FocusExit reformats the text. Most
 * property writers end in Reformat, which builds the display text through FormattedText (clamped,
 * rounded, grouped, padded) and sets it. Because SetText runs Change synchronously, FChangeSave,
 * held by TChangeSaveScope, stops that reentry wherever the model writes text itself. FShownText
 * keeps the last text Reformat wrote, so that reading it back gives the value rather than a strict
 * parse.
 */
#include "NumberEditModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Exception.h"

namespace {

constexpr QChar kBackspace = QChar(8);
constexpr QChar kTab = QChar(9);
constexpr QChar kReturn = QChar(13);

bool IsEditingKey(QChar key) { return key == kBackspace || key == kTab || key == kReturn; }

long double RequireFinite(long double value) {
  // Infinity and NaN throw EConvertError before any field is assigned.
  if (!std::isfinite(value)) throw EConvertError(QStringLiteral("数値が範囲外です"));
  return value;
}

}  // namespace

// Text assignments inside the scope change the text without processing it; the flag is cleared
// even when an assignment fails.
class TNumberEditModel::TChangeSaveScope {
 public:
  explicit TChangeSaveScope(TNumberEditModel& model) : FModel(model) { FModel.FChangeSave = true; }
  ~TChangeSaveScope() { FModel.FChangeSave = false; }
  TChangeSaveScope(const TChangeSaveScope&) = delete;
  TChangeSaveScope& operator=(const TChangeSaveScope&) = delete;

 private:
  TNumberEditModel& FModel;
};

TNumberEditModel::TNumberEditModel(const TNumberLocale& locale) : FText(locale) {}

void TNumberEditModel::Initialize() {
  ApplyAlignment(FAlignment);
  // Setting "0" goes through the widget, so Change reads it like any other text.
  SetText(QStringLiteral("0"));
}

long double TNumberEditModel::TextToValue(const QString& text) const {
  return FText.TextToValue(text, FNumberType, FValidMinus);
}

long double TNumberEditModel::ValueOfText(const QString& text, bool Shown) const {
  return Shown ? FText.ShownTextToValue(text, FNumberType, FValidMinus) : TextToValue(text);
}

// ---- property writers ----

void TNumberEditModel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  ApplyAlignment(value);
}

void TNumberEditModel::SetComma(bool value) {
  // Holding the scope stops Change from regrouping the text that Reformat is writing.
  TChangeSaveScope silent(*this);
  FComma = value;
  Reformat();
}

void TNumberEditModel::SetFigure(int32_t value) {
  FFigure = value;
  Reformat();
}

void TNumberEditModel::SetFixed(bool value) {
  FFixed = value;
  Reformat();
}

void TNumberEditModel::SetIncrement(long double value) { FIncrement = RequireFinite(value); }

void TNumberEditModel::SetLimit(bool value) {
  FLimit = value;
  // Nothing moves while the value is a 0 exempted by ZeroEnabled.
  if (!ClampApplies()) return;
  FValue = Clamped(FValue);
  Reformat();
}

void TNumberEditModel::SetLimitOptions(TLimitOptions value) {
  FLimitOptions = value;
  if (!ClampApplies()) return;
  FValue = Clamped(FValue);
  Reformat();
}

void TNumberEditModel::SetMax(long double value) {
  FMax = RequireFinite(value);
  // Keeps Min <= Max by pulling Min down: Min 10, then Max 5, gives Min 5.
  if (FMin > FMax) FMin = FMax;
  if ((FValue < FMin || FValue > FMax) && FLimit && FLimitOptions.Contains(TLimitOption::loMax)) {
    FValue = FMax;
    Reformat();
  }
}

void TNumberEditModel::SetMin(long double value) {
  FMin = RequireFinite(value);
  if (FMin > FMax) FMax = FMin;
  if ((FValue < FMin || FValue > FMax) && FLimit && FLimitOptions.Contains(TLimitOption::loMin)) {
    FValue = FMin;
    Reformat();
  }
}

void TNumberEditModel::SetNumberType(TNumberType value) {
  if (value == FNumberType) return;
  // The switch to hexadecimal shows the 32-bit two's complement whatever ValidMinus says.
  const QString text = value == TNumberType::ntDecimal
                           ? FText.GeneralText(FValue)
                           : TNumberText::HexDigits(uint32_t(IntValue()), FFigure);
  // The text was built from the value in the old base; SetText then reads it back through Change
  // in the new base.
  FNumberType = value;
  SetText(text);
}

void TNumberEditModel::SetValidMinus(bool value) {
  FValidMinus = value;
  // Only hex text depends on the sign mode.
  if (FNumberType == TNumberType::ntHex) Reformat();
}

void TNumberEditModel::SetValue(long double value) {
  RequireFinite(value);
  // Example with Limit, Min 1 and Max 9: 0 stays 0 when ZeroEnabled, -3 becomes 1 and 12 becomes
  // 9.
  if (!FLimit || (value == 0 && FZeroEnabled))
    FValue = value;
  else if (FLimitOptions.Contains(TLimitOption::loMin) && value < FMin)
    FValue = FMin;
  else if (FLimitOptions.Contains(TLimitOption::loMax) && value > FMax)
    FValue = FMax;
  else
    FValue = value;
  // Reformat may still change FValue to exactly what the text shows.
  Reformat();
}

void TNumberEditModel::SetZeroEnabled(bool value) {
  FZeroEnabled = value;
  // A stored 0 moves only when zero becomes forbidden under Limit: to Min when the range lies
  // above zero, to Max when it lies below; a range spanning zero keeps 0.
  if (value || !FLimit || FValue != 0) return;
  if (FMin > 0)
    FValue = FMin;
  else if (FMax < 0)
    FValue = FMax;
}

void TNumberEditModel::SetZeroVisible(bool value) {
  if (value == FZeroVisible) return;
  FZeroVisible = value;
  // Only a zero value's text depends on ZeroVisible: it shows as a number or as empty text.
  if (TextToValue(Text()) == 0) Reformat();
}

// ---- whole-number and text reads ----

int64_t TNumberEditModel::AsInt64() const { return FText.WholeNumber(FValue, FRoundMode); }

// Saturates: an AsInt64 of 5000000000 gives 2147483647.
int32_t TNumberEditModel::IntValue() const {
  return int32_t(std::clamp<int64_t>(AsInt64(), std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

// Passes 1 instead of Figure to HexDigits; with ValidMinus the sign comes from the current text,
// not from the value.
QString TNumberEditModel::AsText() const {
  if (FNumberType == TNumberType::ntDecimal) return FText.GeneralText(FValue);
  if (!FValidMinus) return TNumberText::HexDigits(uint32_t(AsInteger()), 1);
  const int64_t v = AsInt64();
  // Negating in unsigned arithmetic gives the magnitude of INT64_MIN without signed overflow.
  const QString digits = TNumberText::HexDigits(v < 0 ? 0 - uint64_t(v) : uint64_t(v), 1);
  return Text().startsWith(u'-') ? u'-' + digits : digits;
}

// Hexadecimal text of a whole value: sign and magnitude with ValidMinus, else 32-bit two's
// complement.
QString TNumberEditModel::HexText(int64_t value) const {
  // Casting keeps the low 32 bits, so -1 shows the digits of 0xFFFFFFFF.
  if (!FValidMinus) return TNumberText::HexDigits(uint32_t(value), FFigure);
  const QString digits =
      TNumberText::HexDigits(value < 0 ? 0 - uint64_t(value) : uint64_t(value), FFigure);
  return value < 0 ? u'-' + digits : digits;
}

// Checks neither Limit nor the zero exemption; callers test FLimit or ClampApplies first.
long double TNumberEditModel::Clamped(long double value) const {
  if (FLimitOptions.Contains(TLimitOption::loMin) && value < FMin) value = FMin;
  if (FLimitOptions.Contains(TLimitOption::loMax) && value > FMax) value = FMax;
  return value;
}

QString TNumberEditModel::FormattedText() {
  if (ClampApplies()) FValue = Clamped(FValue);
  const QString s = FNumberType == TNumberType::ntHex ? HexDisplayText() : DecimalDisplayText();
  // Reading the built text back ties FValue to the display: if the text shows 1.23 for 1.239,
  // FValue becomes 1.23.
  FValue = FText.ShownTextToValue(s, FNumberType, FValidMinus);
  // A zero hidden by ZeroVisible gives empty text, while FValue stays 0.
  return FValue == 0 && !FZeroVisible ? QString() : s;
}

QString TNumberEditModel::HexDisplayText() {
  // Hex shows whole numbers only, so FValue takes the rounded number. Without ValidMinus it is
  // first held to the int32 range, so the 32-bit text does not wrap around.
  int64_t v = FText.WholeNumber(FValue, FRoundMode);
  if (!FValidMinus)
    v = std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max());
  FValue = v;
  return HexText(v);
}

QString TNumberEditModel::DecimalDisplayText() const {
  QString s = FText.RoundText(FText.ExpandFloatText(FValue), FFigure, FRoundMode);
  if (FComma) s = FText.GroupThousands(s);
  // Decimals are padded or cut only when Figure is 0 or more.
  if (FFigure >= 0 && FFixed) s = FixedDecimals(s);
  // A "+" the user typed stays in front; a negative value shows its own sign only.
  if (Text().startsWith(u'+') && !s.startsWith(u'-')) s.prepend(u'+');
  // A decimal separator left at the end is dropped.
  if (s.endsWith(FText.DS())) s.chop(1);
  return s;
}

// Example with Figure 2 and "." as separator: "12" gives "12.00", "12.5" gives "12.50" and
// "12.345" gives "12.34"; with Figure 0, "12.5" gives "12".
QString TNumberEditModel::FixedDecimals(const QString& s) const {
  const int p = s.indexOf(FText.DS());
  if (p < 0) return FFigure >= 1 ? s + FText.DS() + QString(FFigure, u'0') : s;
  if (FFigure == 0) return s.left(p);
  const int decimals = s.size() - p - 1;
  if (decimals < FFigure) return s + QString(FFigure - decimals, u'0');
  return s.left(p + 1 + FFigure);
}

// ---- text changed ----

void TNumberEditModel::Change() {
  // Skipped while the model writes the text itself.
  if (FChangeSave) return;
  QString text = Text();
  // Empty text or a lone sign is a number still being typed: the value is 0, with no clamping and
  // no OnChange.
  if (text.isEmpty() || text == u"-" || text == u"+") {
    FValue = 0;
    return;
  }
  // Text equal to what Reformat last wrote is read as that value, even beyond 64-bit integers.
  const bool shown = text == FShownText;
  long double value = ValueOfText(text, shown);
  if (FNumberType == TNumberType::ntDecimal) {
    if (FComma) {
      // Regroup as the user types; the caret follows a separator that appeared or vanished.
      const QString grouped = FText.GroupThousands(FText.WithoutSeparators(text));
      int caret = SelStart();
      {
        TChangeSaveScope silent(*this);
        SetText(grouped);
        // Example: typing a fourth digit into "123" gives "1234", regrouped as "1,234"; that is
        // one character longer, so the caret moves from 4 to 5.
        if (grouped.size() > text.size()) ++caret;
        if (grouped.size() < text.size()) --caret;
        SetSelection(std::clamp(caret, 0, int(grouped.size())), 0);
      }
      text = grouped;
    }
    // The value is taken from the text rounded to Figure, the same rounding the display uses.
    value = ValueOfText(FText.RoundText(text, FFigure, FRoundMode), shown);
  }
  FValue = value;
  // Limits apply while the user types, not only on exit.
  if (FLimit) FValue = Clamped(FValue);
  if (FOnChange) FOnChange(*this);
}

// ---- keystrokes ----

bool TNumberEditModel::IsKeyAllowed(QChar key) const {
  // Ctrl combinations pass unfiltered, so Ctrl shortcuts reach the widget.
  if (CtrlDown()) return true;
  if (FNumberType == TNumberType::ntHex) {
    if (IsEditingKey(key) || TNumberText::IsHexDigit(key)) return true;
    if (key == u'-') return FValidMinus;
    // In hex, "+" is taken only to drop an existing minus sign.
    return key == u'+' && Text().startsWith(u'-');
  }
  const bool numberKey = IsEditingKey(key) || TNumberText::IsSign(key) ||
                         TNumberText::IsDigit(key) || key == FText.DS();
  if (!numberKey) return false;
  // A MaxIntLength below 1 means no limit.
  return FMaxIntLength < 1 || IsIntegerDigitAllowed(key);
}

// MaxIntLength: a digit that would lengthen the integer part beyond the limit is refused.
bool TNumberEditModel::IsIntegerDigitAllowed(QChar key) const {
  const QString text = Text();
  const int ds = text.indexOf(FText.DS());
  const int p = (ds < 0 ? text.size() : ds) + 1;  // 1-based position of DS
  const QString integerPart = text.left(p - 1);
  // Signs and thousands separators are not counted. Example with MaxIntLength 2 and text "12.5": a
  // digit at caret 1 is refused, but one at caret 3, after the separator, is allowed.
  const auto count = std::count_if(integerPart.begin(), integerPart.end(), [this](QChar c) {
    return !TNumberText::IsSign(c) && c != FText.TS();
  });
  if (count < FMaxIntLength) return true;
  if (IsEditingKey(key) || TNumberText::IsSign(key) || key == FText.DS()) return true;
  if (SelStart() >= p) return true;  // typing in the decimals
  if (SelLength() == 0) return false;
  const QString selected = SelText();
  const bool oneSeparatorOrSign =
      selected.size() == 1 &&
      (selected[0] == FText.TS() || selected[0] == FText.DS() || TNumberText::IsSign(selected[0]));
  return !oneSeparatorOrSign;  // the selection will be replaced
}

QChar TNumberEditModel::KeyPress(QChar key) {
  // A null QChar tells the widget to drop the key.
  if (!IsKeyAllowed(key)) return {};
  if (TNumberText::IsSign(key)) {
    EditSign(key);
    return {};
  }
  // A second decimal separator is swallowed.
  if (key == FText.DS() && Text().contains(FText.DS())) return {};
  // FKeyin feeds FocusExit's Modified flag; the key handler can still clear the key.
  FKeyin = true;
  if (FOnKeyPress) FOnKeyPress(*this, key);
  return key;
}

// "+" and "-" are never inserted as typed: they edit the sign at the front of the text.
void TNumberEditModel::EditSign(QChar key) {
  if (ReadOnly()) return;
  QString text = Text();
  int caret = SelStart();
  // A selection starting at the front is deleted first, as typing over it would delete it.
  if (caret == 0 && SelLength() > 0) text.remove(0, SelLength());
  const QChar first = text.isEmpty() ? QChar() : text[0];
  const QChar other = key == u'-' ? u'+' : u'-';
  // Example: "-12" with "-" becomes "12" and with "+" becomes "+12"; "12" with "-" becomes "-12".
  // In hex, "+" only removes a minus.
  if (key == u'+' && FNumberType == TNumberType::ntHex && first == u'-') {
    text.remove(0, 1);
  } else if (first == other) {
    text[0] = key;
  } else if (first == key) {
    text.remove(0, 1);
    --caret;
  } else {
    text.prepend(key);
    ++caret;
  }
  SetText(text);
  // Held at 0, since removing a sign with the caret at the front gives -1.
  SetSelection(std::max(caret, 0), 0);
}

// ---- arrow keys and stepping ----

void TNumberEditModel::ArrowKeyDown(TArrowKeyDirection direction) {
  // Arrow keys do nothing unless AllowKeys is on.
  if (FAllowKeys) StepValue(direction);
}

long double TNumberEditModel::SteppedValue(TArrowKeyDirection direction, bool wrap) const {
  long double v = FValue;
  if (direction == TArrowKeyDirection::adUp) v += Increment();
  if (direction == TArrowKeyDirection::adDown) v -= Increment();
  if (!FLimit) return v;
  const bool hasMin = FLimitOptions.Contains(TLimitOption::loMin);
  const bool hasMax = FLimitOptions.Contains(TLimitOption::loMax);
  // A step past a limit lands on it. Example with Min 0, Max 10 and Increment 1: stepping down
  // from 0 gives 10 with wrap and 0 without.
  if (hasMin && v < FMin) return wrap && hasMax ? FMax : FMin;
  if (hasMax && v > FMax) return wrap && hasMin ? FMin : FMax;
  return v;
}

void TNumberEditModel::StepValue(TArrowKeyDirection direction) {
  // The handler may change the new value; SetValue then limits and formats it again.
  long double v = SteppedValue(direction, FWrap);
  DoArrowKeyChange(direction, v);
  SetValue(v);
}

void TNumberEditModel::DoArrowKeyChange(TArrowKeyDirection direction, long double& newValue) {
  if (FOnArrowKeyChange) FOnArrowKeyChange(*this, direction, newValue);
}

// ---- paste ----

void TNumberEditModel::Paste() {
  if (const auto clip = ClipboardText()) PasteText(*clip);
}

// Only number characters get in, no sign except in front, and no second decimal separator.
void TNumberEditModel::PasteText(const QString& clip) {
  if (ReadOnly()) return;
  int i = SelStart();  // 0-based insertion point
  QString text = Text().remove(i, SelLength());
  // Pasting is refused when a sign lies at or after the insertion point, so nothing goes in front
  // of a sign.
  if (text.indexOf(u'-', i) >= 0 || text.indexOf(u'+', i) >= 0) return;
  const bool hex = FNumberType == TNumberType::ntHex;
  for (int k = 0; k < clip.size(); ++k) {
    const QChar c = clip[k];
    bool insert = false;
    if (hex)
      insert = TNumberText::IsHexDigit(c);
    else if (TNumberText::IsSign(c))
      insert = k == 0 && i == 0 && !text.contains(u'-') && !text.contains(u'+');
    else if (c == FText.DS())
      insert = !text.contains(FText.DS());
    else
      insert = TNumberText::IsDigit(c);
    // Characters that fail are skipped, not fatal: "1 234" pastes as "1234".
    if (insert) text.insert(i++, c);
  }
  SetText(text);
  // The caret ends after the last inserted character.
  SetSelection(i, 0);
}

// ---- focus ----

void TNumberEditModel::FocusEnter() {
  const int length = Text().size();
  if (AutoSelect())
    SetSelection(0, length);
  else
    SetSelection(length, 0);
  if (FOnEnter) FOnEnter(*this);
  // Typing is tracked afresh from each focus entry.
  FKeyin = false;
}

void TNumberEditModel::FocusExit() {
  TChangeSaveScope silent(*this);
  // The value is read from the text first, so FormattedText formats what the user left.
  FValue = ValueOfText(Text(), Text() == FShownText);
  SetText(FormattedText());
  // Modified is true only if a key got through since focus came in.
  SetModified(FKeyin);
  if (FOnExit) FOnExit(*this);
}
