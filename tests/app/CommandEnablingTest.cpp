/*
 * Table-driven check of the functions that decide, for each event, which commands are enabled,
 * disabled or left alone. Each row pairs an event with the commands it must turn on and those it
 * must turn off. The single test walks every command index below kCommandCount and also requires
 * that any command in neither set is not touched, so a row fails both when a command is missed and
 * when an extra one is changed. The shared groups and TEditorFacts constants keep the rows short.
 */
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <set>
#include <string>

#include "CommandEnabling.h"

namespace {

using C = TCommand;

struct EnablingCase {
  const char* name;
  std::function<TEnabling()> event;
  std::set<TCommand> on;
  // A command placed in both sets is checked only as on, since on is tested first.
  std::set<TCommand> off;  // every command in neither set is left as it was
};

// Googletest calls this to print a parameter in failure messages, so failures show the case name
// instead of raw bytes.
void PrintTo(const EnablingCase& c, std::ostream* out) { *out << c.name; }

std::string Caption(TCommand Command) {
  // Failures name the command by the Name from CommandInfo, converted from UTF-16.
  return QString::fromUtf16(CommandInfo(Command).Name).toStdString();
}

// Every activation row turns these on and deactivation turns them all off; at start all but
// actRevise are off.
const std::set<TCommand> kEditorGroup = {
    C::actSave,    C::actClose,  C::actSaveAs,    C::actZoomSame, C::actZoomAll,   C::actZoomIn,
    C::actZoomOut, C::actZoomAs, C::actFitWindow, C::actRevise,   C::actDetectTilt};
const std::set<TCommand> kWindowGroup = {C::actWinCascade, C::actWinTileHorz, C::actWinTileVert,
                                         C::actWinArrange};
// On with no mark, off with a rectangle or a correction line.
const std::set<TCommand> kWholePicture = {C::actMirror, C::actFlip, C::actRotate};

// Duplicates across the joined sets collapse into one entry.
std::set<TCommand> Joined(std::initializer_list<std::set<TCommand>> Sets) {
  std::set<TCommand> all;
  for (const auto& s : Sets) all.insert(s.begin(), s.end());
  return all;
}

class CommandEnabling : public testing::TestWithParam<EnablingCase> {};

TEST_P(CommandEnabling, EachEventSetsExactlyItsCommands) {
  const EnablingCase& c = GetParam();
  const TEnabling enabling = c.event();
  // Relies on command values running from 0 to kCommandCount − 1 without gaps.
  for (int i = 0; i < kCommandCount; ++i) {
    const auto command = static_cast<TCommand>(i);
    if (c.on.contains(command)) {
      // An on command must be both touched and enabled; an enabled flag on an untouched command
      // does not count.
      EXPECT_TRUE(enabling.Touches(command) && enabling.Enabled(command)) << Caption(command);
    } else if (c.off.contains(command)) {
      EXPECT_TRUE(enabling.Touches(command) && !enabling.Enabled(command)) << Caption(command);
    } else {
      EXPECT_FALSE(enabling.Touches(command)) << Caption(command);
    }
  }
}

// Going by the rows, the first flag decides undo, the second a mark and the third correction mode.
constexpr TEditorFacts kFresh{false, false, false};
constexpr TEditorFacts kRectangle{true, true, false};  // a mark counts as something to undo
constexpr TEditorFacts kEdited{true, false, false};
constexpr TEditorFacts kRevising{false, false, true};
// A mark in correction mode is a line, which turns off copy and trim as well as the whole-picture
// commands.
constexpr TEditorFacts kLineMarked{true, true, true};

INSTANTIATE_TEST_SUITE_P(
    Events, CommandEnabling,
    testing::Values(
        EnablingCase{"start: tilt correction, nothing else that needs a picture",
                     [] { return EnablingAtStart(); },
                     {C::actRevise},
                     Joined({kWindowGroup,
                             kWholePicture,
                             {C::actSave, C::actClose, C::actSaveAs, C::actZoomSame, C::actZoomAll,
                              C::actZoomIn, C::actZoomOut, C::actZoomAs, C::actFitWindow,
                              C::actUndo, C::actCopy, C::actTrim, C::actDetectTilt}})},
        EnablingCase{"activating a fresh editor",
                     [] { return EnablingOnActivate(kFresh); },
                     Joined({kEditorGroup, kWholePicture, {C::actCopy}}),
                     {C::actUndo, C::actTrim}},
        EnablingCase{"activating an edited editor",
                     [] { return EnablingOnActivate(kEdited); },
                     Joined({kEditorGroup, kWholePicture, {C::actCopy, C::actUndo}}),
                     {C::actTrim}},
        EnablingCase{"activating with a rectangle", [] { return EnablingOnActivate(kRectangle); },
                     Joined({kEditorGroup, {C::actCopy, C::actTrim, C::actUndo}}), kWholePicture},
        EnablingCase{"activating in tilt correction",
                     [] { return EnablingOnActivate(kRevising); },
                     Joined({kEditorGroup, kWholePicture, {C::actCopy}}),
                     {C::actUndo, C::actTrim}},
        EnablingCase{"activating with a correction line",
                     [] { return EnablingOnActivate(kLineMarked); },
                     Joined({kEditorGroup, {C::actUndo}}),
                     Joined({kWholePicture, {C::actCopy, C::actTrim}})},
        EnablingCase{"deactivating",
                     [] { return EnablingOnDeactivate(); },
                     {},
                     Joined({kEditorGroup, kWholePicture, {C::actUndo, C::actCopy, C::actTrim}})},
        EnablingCase{"selecting a rectangle",
                     [] { return EnablingOnSelect(kRectangle); },
                     {C::actCopy, C::actTrim},
                     kWholePicture},
        EnablingCase{"marking a correction line",
                     [] { return EnablingOnSelect(kLineMarked); },
                     {},
                     Joined({kWholePicture, {C::actCopy, C::actTrim}})},
        EnablingCase{"clearing the mark",
                     [] { return EnablingOnSelect(kFresh); },
                     Joined({kWholePicture, {C::actCopy}}),
                     {C::actTrim}},
        EnablingCase{
            "undo becomes possible", [] { return EnablingOnUndoChanged(true); }, {C::actUndo}, {}},
        EnablingCase{
            "nothing left to undo", [] { return EnablingOnUndoChanged(false); }, {}, {C::actUndo}},
        EnablingCase{"no window", [] { return EnablingOnWindowCount(0); }, {}, kWindowGroup},
        EnablingCase{"one window", [] { return EnablingOnWindowCount(1); }, kWindowGroup, {}},
        EnablingCase{"three windows", [] { return EnablingOnWindowCount(3); }, kWindowGroup, {}}),
    [](const testing::TestParamInfo<EnablingCase>& info) {
      // Case names hold spaces and colons, so parameter names are built from the row index to stay
      // valid identifiers.
      return "row" + std::to_string(info.index);
    });

}  // namespace
