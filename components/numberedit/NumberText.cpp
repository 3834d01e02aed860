/*
 * Converts between number-box texts and long double values under one locale's decimal and
 * thousands separators. Parsing goes through strict helpers: ReadInt64 for plain integers,
 * ReadFloat for decimal and exponent forms, and ReadHex for hexadecimal; a text they reject raises
 * EConvertError. Formatting starts from Digits15, which reduces a value to at most 15 significant
 * digits and a decimal exponent, and ExpandFloatText and GeneralText lay those digits out as plain
 * or exponent text. RoundText, GroupThousands and WholeNumber then work on such texts digit by
 * digit rather than on binary values.
 */
#include "NumberText.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "Exception.h"

namespace {

EConvertError InvalidInteger(const QString& text) {
  return EConvertError(QStringLiteral("'%1' は有効な整数値ではありません").arg(text));
}

EConvertError InvalidFloat(const QString& text) {
  return EConvertError(QStringLiteral("'%1' は有効な浮動小数点数値ではありません").arg(text));
}

// A value written as sign, significant digits d1 d2 ... and the decimal exponent of d1.
struct TDecimalDigits {
  bool Negative = false;
  QString Digits = QStringLiteral("0");
  // Example: 1234.5 gives Digits "12345" and Exponent 3, while zero keeps the defaults "0" and 0.
  int Exponent = 0;
};

TDecimalDigits Digits15(long double value) {
  if (!std::isfinite(value)) throw EConvertError(QStringLiteral("数値が範囲外です"));
  TDecimalDigits d;
  if (value == 0) return d;
  char buffer[64];
  // %.14Le writes one digit before the point and 14 after it, which makes 15 significant digits:
  // 1234.5 becomes "1.23450000000000e+03".
  std::snprintf(buffer, sizeof buffer, "%.14Le", value);  // "-d.dddddddddddddde+XX"
  const QString text = QString::fromLatin1(buffer);
  const int e = text.indexOf(u'e');
  d.Negative = text.startsWith(u'-');
  // Removing the sign and the point leaves the 15 digits, and the trailing zeros are then trimmed,
  // always keeping at least one digit.
  d.Digits = text.left(e).remove(u'-').remove(u'.');
  d.Exponent = text.mid(e + 1).toInt();
  while (d.Digits.size() > 1 && d.Digits.endsWith(u'0')) d.Digits.chop(1);
  return d;
}

// [+-]digits within the 64-bit range.
std::optional<int64_t> ReadInt64(const QString& text) {
  // Only ASCII digits may follow the optional sign, so a lone sign, a space or a decimal separator
  // gives nullopt.
  const int signLength = !text.isEmpty() && TNumberText::IsSign(text[0]) ? 1 : 0;
  if (text.size() == signLength ||
      !std::all_of(text.begin() + signLength, text.end(), TNumberText::IsDigit))
    return std::nullopt;
  // The leading "+" is dropped because std::from_chars does not accept it, while a "-" stays. A
  // value past the int64_t range makes from_chars report an error, so the result is nullopt.
  const QByteArray ascii = text.mid(text.startsWith(u'+') ? 1 : 0).toLatin1();
  int64_t value = 0;
  const auto result = std::from_chars(ascii.begin(), ascii.end(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// [+-]digits[DS digits][E[+-]digits]: a lone or trailing DS reads as if the missing digits were
// absent; the exponent form is what GeneralText writes.
std::optional<long double> ReadFloat(const QString& text, QChar ds) {
  // The number is rebuilt as ASCII with "." as the point for std::from_chars, so a locale
  // separator such as "," reads the same way.
  int i = 0;
  const int n = text.size();
  // The sign is kept aside and applied at the end, because from_chars does not accept "+".
  const bool negative = i < n && text[i] == u'-';
  if (i < n && TNumberText::IsSign(text[i])) ++i;
  // The leading "0" keeps the rebuilt text well formed when digits are missing: ",5" builds "0.5",
  // and a lone "," builds "0.", which reads as 0.
  std::string number = "0";
  bool mantissa = false;
  for (; i < n && TNumberText::IsDigit(text[i]); ++i, mantissa = true)
    number += char(text[i].unicode());
  if (i < n && text[i] == ds) {
    number += '.';
    mantissa = true;
    for (++i; i < n && TNumberText::IsDigit(text[i]); ++i) number += char(text[i].unicode());
  }
  // Without any digit or separator, as in "-" or "E5", there is no number.
  if (!mantissa) return std::nullopt;
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    number += 'e';
    if (++i < n && TNumberText::IsSign(text[i])) number += char(text[i++].unicode());
    const int first = i;
    for (; i < n && TNumberText::IsDigit(text[i]); ++i) number += char(text[i].unicode());
    // "1E" and "1E+" are rejected, because an exponent needs at least one digit.
    if (i == first) return std::nullopt;
  }
  // Any leftover character, such as a second separator, makes the whole text invalid.
  if (i != n) return std::nullopt;
  long double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return negative ? -value : value;
}

// Hexadecimal digits with at most `maxDigits` significant ones.
uint64_t ReadHex(const QString& text, int maxDigits) {
  // maxDigits bounds the result's width: 8 digits fit in 32 bits and 16 digits fit in 64 bits, so
  // value * 16 never overflows.
  if (text.isEmpty()) throw InvalidInteger(text);
  uint64_t value = 0;
  int significant = 0;
  for (QChar c : text) {
    if (!TNumberText::IsHexDigit(c)) throw InvalidInteger(text);
    // Leading zeros do not count, so "0000FF" passes with maxDigits 2.
    if (value != 0 || c != u'0') ++significant;
    if (significant > maxDigits) throw InvalidInteger(text);
    // OR-ing with 0x20 lowercases A to F, so 'A' and 'a' both map to 10.
    value = value * 16 + uint64_t(TNumberText::IsDigit(c) ? c.unicode() - u'0'
                                                          : (c.unicode() | 0x20) - u'a' + 10);
  }
  return value;
}

// Adds one to the magnitude of an integer text, keeping its sign ("-2" → "-3", "" → "1").
QString IncrementMagnitude(const QString& integerPart) {
  // The scan from the right turns trailing 9s into 0s and raises the first other digit by one. For
  // "99" the loop runs off the front, so a "1" is prepended, giving "100".
  const int signLength = !integerPart.isEmpty() && TNumberText::IsSign(integerPart[0]) ? 1 : 0;
  QString digits = integerPart.mid(signLength);
  int i = digits.size() - 1;
  for (; i >= 0; --i) {
    if (!TNumberText::IsDigit(digits[i])) throw InvalidFloat(integerPart);
    if (digits[i] != u'9') break;
    digits[i] = u'0';
  }
  if (i < 0)
    digits.prepend(u'1');
  else
    digits[i] = QChar(digits[i].unicode() + 1);
  return integerPart.left(signLength) + digits;
}

}  // namespace

const TNumberLocale& TNumberLocale::System() {
  // The locale is built once, on the first call, so later changes to the system locale are not
  // seen. Only the first character of each separator is used, and an empty separator keeps the
  // default.
  static const TNumberLocale locale = [] {
    const QLocale system = QLocale::system();
    TNumberLocale l;
    if (!system.decimalPoint().isEmpty()) l.DecimalSeparator = system.decimalPoint()[0];
    if (!system.groupSeparator().isEmpty()) l.ThousandSeparator = system.groupSeparator()[0];
    return l;
  }();
  return locale;
}

bool TNumberText::IsHexDigit(QChar c) {
  return TNumberText::IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

QString TNumberText::WithoutSeparators(const QString& text) const {
  QString s = text;
  // Characters below 32, such as tabs or line breaks from a paste, are removed together with the
  // thousands separators.
  s.removeIf([this](QChar c) { return c == TS() || c.unicode() < 32; });
  return s;
}

long double TNumberText::TextToValue(const QString& text, TNumberType type, bool validMinus) const {
  // An empty text or a lone sign reads as 0 rather than raising.
  if (text.isEmpty() || text == u"-" || text == u"+") return 0;
  if (type == TNumberType::ntDecimal) return DecimalTextToValue(text);
  // Without a minus, up to 8 hex digits are read as 32 bits and reinterpreted as signed, so
  // "FFFFFFFF" gives -1.
  if (!validMinus) return int32_t(uint32_t(ReadHex(text, 8)));
  // A "-" prefix is applied in unsigned arithmetic before the signed cast: "-10" gives 0 - 16,
  // which reads as -16.
  if (text.startsWith(u'-')) return int64_t(0 - ReadHex(text.mid(1), 16));
  return int64_t(ReadHex(text, 16));
}

long double TNumberText::DecimalTextToValue(const QString& text) const {
  const QString s = WithoutSeparators(text);
  if (s.isEmpty() || s == u"-" || s == u"+") return 0;
  // Without the decimal separator the text is tried first as a 64-bit integer, so integral values
  // keep full precision.
  if (!s.contains(DS())) {
    if (const auto whole = ReadInt64(s)) return *whole;
    // A typed integer is a 64-bit one: beyond that range it is no number, never a floating
    // value. The exponent form is what GeneralText writes.
    const bool exponent = s.contains(u'E') || s.contains(u'e');
    if (const auto value = exponent ? ReadFloat(s, DS()) : std::nullopt) return *value;
    throw InvalidInteger(text);
  }
  // With a separator, only the decimal or exponent form is accepted, so "1.2.3" raises.
  if (const auto value = ReadFloat(s, DS())) return *value;
  throw InvalidFloat(text);
}

long double TNumberText::ShownTextToValue(const QString& text, TNumberType type,
                                          bool validMinus) const {
  // Only a decimal integer outside the 64-bit range takes the floating path here; everything else,
  // including errors, goes on to TextToValue. Example: "100000000000000000000", which
  // ExpandFloatText writes for 1E20, reads as 1E20 here but raises in TextToValue.
  if (type == TNumberType::ntDecimal) {
    const QString s = WithoutSeparators(text);
    if (!s.contains(DS()) && ReadInt64(s) == std::nullopt)
      if (const auto value = ReadFloat(s, DS())) return *value;
  }
  return TextToValue(text, type, validMinus);
}

QString TNumberText::ExpandFloatText(long double value) const {
  const TDecimalDigits d = Digits15(value);
  const int n = d.Digits.size();
  QString s;
  // Examples: digits "12" with exponent 6 give "1200000"; digits "12345" with exponent 3 give
  // "1234.5"; digits "25" with exponent -3 give "0.0025".
  if (d.Exponent >= n - 1)
    s = d.Digits + QString(d.Exponent - (n - 1), u'0');
  else if (d.Exponent >= 0)
    s = d.Digits.left(d.Exponent + 1) + DS() + d.Digits.mid(d.Exponent + 1);
  else
    s = QStringLiteral("0") + DS() + QString(-d.Exponent - 1, u'0') + d.Digits;
  return d.Negative ? u'-' + s : s;
}

QString TNumberText::GeneralText(long double value) const {
  const TDecimalDigits d = Digits15(value);
  // Exponents from 14 down to -4 stay plain, so 1E14 prints all its digits while 1E15 prints
  // "1E15".
  if (d.Exponent < 15 && d.Exponent >= -4) return ExpandFloatText(value);
  QString s = d.Digits.left(1);
  if (d.Digits.size() > 1) s += DS() + d.Digits.mid(1);
  // For example, 1.5E20 gives "1", DS, "5" and "E20", while 0.00001 gives "1E-5" because a single
  // digit takes no separator.
  s += u'E' + QString::number(d.Exponent);
  return d.Negative ? u'-' + s : s;
}

QString TNumberText::RoundText(const QString& text, int32_t figure, TRoundMode mode) const {
  const QString s = WithoutSeparators(text);
  const int p = s.indexOf(DS());
  // A text with no separator, a text that ends in one, or a negative figure comes back only
  // stripped of separators. A fraction that is already short enough is not padded.
  if (p < 0 || p == s.size() - 1 || figure < 0) return s;
  const QString fraction = s.mid(p + 1);
  if (fraction.size() <= figure) return s;
  if (!std::all_of(fraction.begin(), fraction.end(), TNumberText::IsDigit))
    throw InvalidFloat(text);
  QString kept = fraction.left(figure);
  const QString dropped = fraction.mid(figure);
  bool carry = false;
  // rmRound looks only at the first dropped digit, rmUp carries on any nonzero dropped digit, and
  // rmDown never carries, so it truncates. Because the sign sits in the integer part, each mode
  // acts on the magnitude: "-1.25" rounded to 1 decimal by rmRound gives "-1.3".
  if (mode == TRoundMode::rmRound) carry = dropped[0] >= u'5';
  if (mode == TRoundMode::rmUp)
    carry = std::any_of(dropped.begin(), dropped.end(), [](QChar c) { return c != u'0'; });
  // Example: "9.99" with figure 1 and rmUp keeps "9", which carries to "0"; the carry then reaches
  // the integer part, giving "10.0". With figure 0 the kept part is empty, so any carry goes
  // straight to the integer part.
  for (int i = figure - 1; carry && i >= 0; --i) {
    carry = kept[i] == u'9';
    kept[i] = carry ? u'0' : QChar(kept[i].unicode() + 1);
  }
  const QString integerPart = carry ? IncrementMagnitude(s.left(p)) : s.left(p);
  return integerPart + DS() + kept;
}

QString TNumberText::GroupThousands(const QString& text) const {
  const int p = text.indexOf(DS());
  const QString integerPart = p < 0 ? text : text.left(p);
  const int signLength = !integerPart.isEmpty() && IsSign(integerPart[0]) ? 1 : 0;
  QString digits = integerPart.mid(signLength);
  // An integer part that is not a number counts as 0.
  if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), TNumberText::IsDigit))
    digits = QStringLiteral("0");
  while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
  // Separators go in every three digits from the right and never in front, so "1234567" becomes
  // "1,234,567".
  for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, TS());
  // A leading "-" stays, also on "-0"; a "+" does not.
  if (text.startsWith(u'-')) digits.prepend(u'-');
  // Whatever follows the decimal separator is appended untouched.
  return p < 0 ? digits : digits + text.mid(p);
}

int64_t TNumberText::WholeNumber(long double value, TRoundMode mode) const {
  // With figure 0, RoundText returns a text such as "3." for 2.5 under rmRound, so the trailing
  // separator is cut before reading. A value such as 1E20, which ExpandFloatText writes without a
  // separator, comes back as a plain integer text.
  QString whole = RoundText(ExpandFloatText(value), 0, mode);
  if (whole.endsWith(DS())) whole.chop(1);
  if (const auto v = ReadInt64(whole)) return *v;
  // A digit string beyond int64_t saturates according to its sign. Non-finite values raise in
  // Digits15 instead.
  return whole.startsWith(u'-') ? std::numeric_limits<int64_t>::min()
                                : std::numeric_limits<int64_t>::max();
}

QString TNumberText::HexDigits(uint64_t value, int32_t minDigits) {
  // Example: 255 with minDigits 4 gives "00FF". Longer results are never cut, and minDigits 0
  // still yields one digit.
  return QString::number(value, 16).toUpper().rightJustified(std::max(minDigits, 1), u'0');
}
