/*
 * Turns a list name and an index into an SVG resource path such as tools/3.svg; an index outside
 * the count gives a null icon.
 */
#include "CommandImages.h"

#include <QString>

namespace {

QIcon ListImage(QLatin1String list, int index, int count) {
  if (index < 0 || index >= count) return QIcon();
  return QIcon(QStringLiteral(":/levelora/%1/%2.svg").arg(list).arg(index));
}

}  // namespace

QIcon ToolImage(int index) { return ListImage(QLatin1String("tools"), index, kToolImageCount); }

QIcon RotateImage(int index) {
  return ListImage(QLatin1String("rotate"), index, kRotateImageCount);
}
