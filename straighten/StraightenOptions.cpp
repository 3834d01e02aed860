/*
 * Turns the command-line arguments into TStraightenOptions. ParseArguments walks them once: plain
 * words go to Files, and each option's value is read through Number, Integer or Colour, which
 * throw Exception with a message from Text when the value is out of form or range. Checks that
 * concern the options together run only after the last argument, so the order of options on the
 * line never matters.
 */
#include "StraightenOptions.h"

#include <QRegularExpression>

#include "Exception.h"
#include "StraightenTexts.h"

namespace straighten {
namespace {

double Number(const QString& option, const QString& text, double low, double high) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  // Written negated so that NaN, which fails every comparison, is refused as well.
  if (!ok || !(value >= low && value <= high))
    throw Exception(Text(TText::BadNumber).arg(option, text));
  return value;
}

int Integer(const QString& option, const QString& text, int low, int high) {
  bool ok = false;
  const int value = text.toInt(&ok);
  // toInt fails on a fraction such as "12.5" or on a value past int, and both report BadNumber
  // like an out-of-range value.
  if (!ok || value < low || value > high) throw Exception(Text(TText::BadNumber).arg(option, text));
  return value;
}

std::uint32_t Colour(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  if (!form.match(text).hasMatch()) throw Exception(Text(TText::BadColour).arg(text));
  // The six digits after the '#', read as hex: "#1a2B3c" gives 0x1A2B3C.
  return text.mid(1).toUInt(nullptr, 16);
}

}  // namespace

TStraightenOptions ParseArguments(const QStringList& Arguments) {
  TStraightenOptions options;
  std::uint32_t rgb = 0xFFFFFF;
  int opacity = 255;
  bool writing = false;
  bool filesOnly = false;
  for (qsizetype i = 0; i < Arguments.size(); ++i) {
    const QString& argument = Arguments[i];
    // A lone "-" and every argument after "--" count as files, even ones that look like options.
    if (filesOnly || !argument.startsWith(u'-') || argument == u"-") {
      options.Files << argument;
      continue;
    }
    // Consumes the next argument whatever it looks like, so "-o -x" writes to a folder named "-x";
    // an option given last throws NeedsValue.
    auto value = [&]() -> QString {
      if (i + 1 >= Arguments.size()) throw Exception(Text(TText::NeedsValue).arg(argument));
      return Arguments[++i];
    };
    if (argument == u"--") {
      filesOnly = true;
    } else if (argument == u"--detect") {
      options.Detect = true;
    } else if (argument == u"--min-confidence") {
      options.MinConfidence = Number(argument, value(), 0, 1);
      writing = true;
    } else if (argument == u"--background") {
      rgb = Colour(value());
      writing = true;
    } else if (argument == u"--opacity") {
      opacity = Integer(argument, value(), 0, 255);
      writing = true;
    } else if (argument == u"-o") {
      options.OutputFolder = value();
      writing = true;
    } else if (argument == u"--in-place") {
      options.InPlace = true;
      writing = true;
    } else {
      throw Exception(Text(TText::UnknownOption).arg(argument));
    }
  }
  // Alpha goes on top: --opacity 128 with #1A2B3C gives 0x801A2B3C, and with neither option the
  // result is 0xFFFFFFFF.
  options.Background = std::uint32_t(opacity) << 24 | rgb;
  if (options.Files.isEmpty()) throw Exception(Text(TText::NoFiles));
  // Any option that sets writing refuses --detect, even one given before it on the line.
  if (options.Detect && writing) throw Exception(Text(TText::DetectAndWrite));
  if (!options.Detect) {
    if (options.InPlace && !options.OutputFolder.isEmpty())
      throw Exception(Text(TText::TargetAndInPlace));
    if (!options.InPlace && options.OutputFolder.isEmpty())
      throw Exception(Text(TText::NeedsTarget));
  }
  return options;
}

}  // namespace straighten
