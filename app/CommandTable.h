#pragma once

#include <QString>
#include <array>
#include <cstddef>

class QAction;
class QObject;

// The program's commands in their declared order.
// clang-format off
enum class TCommand {
  actOpen, actScan, actSave, actOption, actClose,
  actUndo, actCopy, actPaste, actTrim, actMirror, actFlip, actRotate,
  actLoupe, actZoomSame, actZoomAll, actZoomIn, actZoomOut, actZoomAs, actFitWindow,
  actRevise,
  actWinCascade, actWinTileHorz, actWinTileVert, actWinArrange,
  actShowHelp, actAbout,
  actSelectTwain, actExit, actSaveAs,
  actDetectTilt,
};
// clang-format on
// The last command declared closes the count.
inline constexpr int kCommandCount = static_cast<int>(TCommand::actDetectTilt) + 1;

// Whether a table keyed by command has exactly one row per command, in declared order: the check
// every such table is built under, so that a row cannot be missed or put in the wrong place.
template <class TRow, std::size_t N>
constexpr bool OneRowPerCommand(const std::array<TRow, N>& Rows) {
  if (N != kCommandCount) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(Rows[i].Command) != i) return false;
  return true;
}

// Which rule decides whether a command is enabled (see CommandEnabling.h).
enum class TCommandGroup {
  cgAlways,     // enabled for the whole run
  cgEditor,     // while an editor is active
  cgUndo,       // while the active editor has something to undo
  cgSelection,  // while an editor is active, by what is marked in it
  cgWindow,     // while any window is open in the frame
};

// One row of the command table: everything a command shows wherever it appears.
struct TCommandInfo {
  TCommand Command;
  const char16_t* Name;
  const char16_t* Category;
  const char16_t* Caption;
  const char16_t* Hint;      // nullptr: none
  const char16_t* Shortcut;  // nullptr: none
  int ImageIndex;            // into the tool images, -1: none
  bool AutoCheck;            // invoking flips the check mark before the handler runs
  TCommandGroup Group;
};

const std::array<TCommandInfo, kCommandCount>& CommandTable();
const TCommandInfo& CommandInfo(TCommand Command);

// Builds one QAction per command, in declared order, owned by Parent.
std::array<QAction*, kCommandCount> CreateActions(QObject* Parent);
