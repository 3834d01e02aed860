/*
 * Holds one constant row per command, with its category, caption, hint, shortcut, tool image,
 * check behaviour and enabling group, and builds QActions from those rows. A compile-time check
 * makes each row's position equal its command's numeric value, so CommandInfo and CreateActions
 * can index by that value directly. CreateActions makes one action per row, owned by the given
 * parent, and stores it at its command's index.
 */
#include "CommandTable.h"

#include <QAction>
#include <QKeySequence>

#include "CommandImages.h"

namespace {

// The category names shared by the rows; each becomes an action's "category" property.
constexpr char16_t kFile[] = u"ファイル";
constexpr char16_t kEdit[] = u"編集";
constexpr char16_t kView[] = u"表示";
constexpr char16_t kRevise[] = u"補正";
constexpr char16_t kWindow[] = u"ウィンドウ";
constexpr char16_t kHelp[] = u"ヘルプ";

using C = TCommand;
// Short aliases that keep the rows readable; the group picks the rule CommandEnabling applies to
// the command.
constexpr TCommandGroup kAlwaysOn = TCommandGroup::cgAlways;
constexpr TCommandGroup kWithEditor = TCommandGroup::cgEditor;
constexpr TCommandGroup kWithUndo = TCommandGroup::cgUndo;
constexpr TCommandGroup kBySelection = TCommandGroup::cgSelection;
constexpr TCommandGroup kWithWindows = TCommandGroup::cgWindow;
// Rows follow the enum order exactly, so the window commands come before help even though their
// image indices (22 to 24) are higher than help's (20, 21). An ImageIndex of -1 leaves the action
// without an icon.
constexpr std::array<TCommandInfo, kCommandCount> kCommands{{
    {C::actOpen, u"actOpen", kFile, u"開く(&O)...", u"開く", u"Ctrl+O", 0, false, kAlwaysOn},
    {C::actScan, u"actScan", kFile, u"読み込みの実行(&E)", u"機器から読み込む", nullptr, 1, false,
     kAlwaysOn},
    {C::actSave, u"actSave", kFile, u"上書き保存(&S)", u"上書き保存", u"Ctrl+S", 2, false,
     kWithEditor},
    {C::actOption, u"actOption", kFile, u"オプション(&P)...", u"オプション", nullptr, 3, false,
     kAlwaysOn},
    {C::actClose, u"actClose", kFile, u"閉じる(&C)", u"閉じる", nullptr, 4, false, kWithEditor},
    {C::actUndo, u"actUndo", kEdit, u"取り消し(&U)", u"取り消し", u"Ctrl+U", 5, false, kWithUndo},
    {C::actCopy, u"actCopy", kEdit, u"コピー(&C)", u"コピー", u"Ctrl+C", 6, false, kBySelection},
    {C::actPaste, u"actPaste", kEdit, u"新規画像に貼り付け(&P)", u"貼り付け", u"Ctrl+V", 7, false,
     kAlwaysOn},
    {C::actTrim, u"actTrim", kEdit, u"トリミング(&T)", u"トリミング", u"Ctrl+X", 8, false,
     kBySelection},
    {C::actMirror, u"actMirror", kEdit, u"左右反転(&M)", u"左右反転", nullptr, 9, false,
     kBySelection},
    {C::actFlip, u"actFlip", kEdit, u"上下反転(&F)", u"上下反転", nullptr, 10, false, kBySelection},
    {C::actRotate, u"actRotate", kEdit, u"指定角度の回転(&R)...", u"指定角度の回転", nullptr, 11,
     false, kBySelection},
    {C::actLoupe, u"actLoupe", kView, u"ルーペウィンドウ(&L)", u"ルーペウィンドウ", nullptr, 12,
     true, kAlwaysOn},
    {C::actZoomSame, u"actZoomSame", kView, u"等倍で表示(&S)", u"等倍", u"Ctrl+Z", 13, false,
     kWithEditor},
    {C::actZoomAll, u"actZoomAll", kView, u"全体表示(&A)", u"全体", nullptr, 14, false,
     kWithEditor},
    {C::actZoomIn, u"actZoomIn", kView, u"拡大(&I)", u"拡大", u"F4", 15, false, kWithEditor},
    {C::actZoomOut, u"actZoomOut", kView, u"縮小(&O)", u"縮小", u"Shift+F4", 16, false,
     kWithEditor},
    {C::actZoomAs, u"actZoomAs", kView, u"指定倍率で表示(&B)...", u"倍率指定", nullptr, 17, false,
     kWithEditor},
    {C::actFitWindow, u"actFitWindow", kView, u"ウィンドウサイズを画像に合わせる(&F)",
     u"画像に合わせる", nullptr, 18, false, kWithEditor},
    {C::actRevise, u"actRevise", kRevise, u"傾きの補正(&S)", u"傾きの補正", u"Ctrl+R", 19, true,
     kWithEditor},
    {C::actWinCascade, u"actWinCascade", kWindow, u"重ねて表示(&C)", u"重ねて表示", nullptr, 22,
     false, kWithWindows},
    {C::actWinTileHorz, u"actWinTileHorz", kWindow, u"上下に並べて表示(&T)", u"上下に並べて表示",
     nullptr, 23, false, kWithWindows},
    {C::actWinTileVert, u"actWinTileVert", kWindow, u"左右に並べて表示(&H)", u"左右に並べて表示",
     nullptr, 24, false, kWithWindows},
    {C::actWinArrange, u"actWinArrange", kWindow, u"整列(&A)", u"整列", nullptr, -1, false,
     kWithWindows},
    {C::actShowHelp, u"actShowHelp", kHelp, u"ヘルプの表示(&S)", u"ヘルプ", u"Ctrl+H", 20, false,
     kAlwaysOn},
    {C::actAbout, u"actAbout", kHelp, u"バージョン情報(&A)...", u"バージョン情報", nullptr, 21,
     false, kAlwaysOn},
    {C::actSelectTwain, u"actSelectTwain", kFile, u"機器の選択(&M)", nullptr, nullptr, -1, false,
     kAlwaysOn},
    {C::actExit, u"actExit", kFile, u"終了(&X)", nullptr, nullptr, -1, false, kAlwaysOn},
    {C::actSaveAs, u"actSaveAs", kFile, u"名前をつけて保存(&A)...", nullptr, nullptr, -1, false,
     kWithEditor},
    {C::actDetectTilt, u"actDetectTilt", kRevise, u"傾きの自動検出(&D)", u"傾きの自動検出", nullptr,
     -1, false, kWithEditor},
}};

// The build fails if a command is added to, removed from or reordered in the enum without the same
// change here.
static_assert(OneRowPerCommand(kCommands));

}  // namespace

const std::array<TCommandInfo, kCommandCount>& CommandTable() { return kCommands; }

// Indexes by the command's value, which the static_assert makes equal to its row.
const TCommandInfo& CommandInfo(TCommand Command) { return kCommands[static_cast<int>(Command)]; }

std::array<QAction*, kCommandCount> CreateActions(QObject* Parent) {
  std::array<QAction*, kCommandCount> actions{};
  for (const TCommandInfo& info : kCommands) {
    // The caption keeps its & marker, so Qt underlines the letter after it as the menu
    // accelerator.
    auto* action = new QAction(QString::fromUtf16(info.Caption), Parent);
    action->setObjectName(QString::fromUtf16(info.Name));
    action->setProperty("category", QString::fromUtf16(info.Category));
    // A command without a hint shows no tool tip of its own making.
    action->setToolTip(info.Hint ? QString::fromUtf16(info.Hint) : QString());
    // The status bar shows the same text as the tool tip, which is empty for a row without a hint.
    action->setStatusTip(action->toolTip());
    // The string is parsed in portable form, so "Shift+F4" becomes that key sequence; a null entry
    // leaves the action without a shortcut.
    if (info.Shortcut) action->setShortcut(QKeySequence(QString::fromUtf16(info.Shortcut)));
    if (info.ImageIndex >= 0) action->setIcon(ToolImage(info.ImageIndex));
    // Only actLoupe and actRevise are checkable, so Qt toggles their check state when they are
    // triggered.
    action->setCheckable(info.AutoCheck);
    actions[static_cast<int>(info.Command)] = action;
  }
  return actions;
}
