#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace straighten {

// What the command line asks for.
struct TStraightenOptions {
  bool Detect = false;
  // Pictures measured less sure than this are written unturned.
  double MinConfidence = 0;
  // The canvas colour under the turned picture, packed 0xAARRGGBB.
  std::uint32_t Background = 0xFFFFFFFF;
  QString OutputFolder;
  bool InPlace = false;
  QStringList Files;
};

// Reads the arguments after the program's name. Throws Exception with the message to show when
// they make no sense together.
TStraightenOptions ParseArguments(const QStringList& Arguments);

}  // namespace straighten
