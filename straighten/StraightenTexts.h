#pragma once

#include <QString>

// The batch tool's messages, in Japanese or English after the user's locale.
namespace straighten {

enum class TText {
  Usage,
  Unreadable,  // %1: file
  NoFiles,
  BadNumber,      // %1: option, %2: text
  BadColour,      // %1: text
  NeedsValue,     // %1: option
  UnknownOption,  // %1: option
  NeedsTarget,
  TargetAndInPlace,
  DetectAndWrite,
  NoFolder,        // %1: folder
  WouldOverwrite,  // %1: file
  SameTarget,      // %1: file, %2: the earlier file
  UnknownFormat,   // %1: file
  OutOfMemory,     // %1: file
  ImpossibleSize,  // %1: file
  TooLarge,        // %1: file
  CannotWrite,     // %1: file
  CannotWriteWhy,  // %1: file, %2: the system's reason
  Failed,          // %1: file
  Progress,        // %1: done, %2: all, %3: file
};

// Japanese when the locale's language is Japanese, English otherwise.
void ChooseLanguage(bool Japanese);
bool JapaneseChosen();
QString Text(TText Id);

}  // namespace straighten
