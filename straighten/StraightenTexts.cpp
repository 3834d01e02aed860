/*
 * Holds every message of the tool in two languages and hands out the one for the chosen language.
 * ChooseLanguage sets a shared flag, and Text uses the TText value as an index into kTexts,
 * reading the flag anew on each call. Each row's two wordings use the same %1 and %2 places, so
 * callers fill either alike with arg.
 */
#include "StraightenTexts.h"

#include <atomic>

namespace straighten {
namespace {

// Atomic so that Text may be called from worker threads while main has set the flag before
// starting them.
std::atomic<bool> japanese{false};

// Both wordings of one message, each a null-terminated UTF-16 literal.
struct TTexts {
  const char16_t* Japanese;
  const char16_t* English;
};

// In the order of TText.
constexpr TTexts kTexts[] = {
    {u"使い方: levelora-straighten --detect ファイル...\n"
     u"        levelora-straighten [--min-confidence C] [--background #RRGGBB] [--opacity N]\n"
     u"                            (-o フォルダー | --in-place) ファイル...\n"
     u"--detect "
     u"は各ファイルについて「ファイル<TAB>角度<TAB>確からしさ」を出力します。角度は内容が\n"
     u"時計回りに傾いている度数で、傾きを検出できないときは - です。",
     u"Usage: levelora-straighten --detect FILE...\n"
     u"       levelora-straighten [--min-confidence C] [--background #RRGGBB] [--opacity N]\n"
     u"                           (-o DIR | --in-place) FILE...\n"
     u"--detect prints FILE<TAB>ANGLE<TAB>CONFIDENCE for each file: ANGLE is how many degrees the\n"
     u"content is tilted clockwise, or - when no tilt can be told."},
    {u"%1: 画像として読み込めません。", u"%1: cannot be read as a picture."},
    {u"ファイルが指定されていません。", u"No files given."},
    {u"%1 の値「%2」は正しい数値ではありません。", u"%1: \"%2\" is not a valid number."},
    {u"背景色「%1」は #RRGGBB の形で指定してください。", u"Background \"%1\": give it as #RRGGBB."},
    {u"%1 には値が必要です。", u"%1 needs a value."},
    {u"不明なオプション %1 です。", u"Unknown option %1."},
    {u"書き出し先（-o フォルダー または --in-place）を指定してください。",
     u"Give where to write: -o DIR or --in-place."},
    {u"-o と --in-place は同時に指定できません。", u"-o and --in-place cannot be used together."},
    {u"--detect は書き出しのオプションと同時に指定できません。",
     u"--detect cannot be used with the writing options."},
    {u"フォルダー「%1」を作成できません。", u"Cannot create the folder \"%1\"."},
    {u"%1: 入力ファイルを上書きすることになるため、書き出しません（上書きするには --in-place）。",
     u"%1: not written, it would overwrite an input file (use --in-place for that)."},
    {u"%1: %2 と同じ名前になるため、書き出しません。",
     u"%1: not written, it has the same name as %2."},
    {u"%1: この形式では保存できません（GIF、PNG、JPEG、BMP、TIFF のみ）。",
     u"%1: cannot be saved in this format (GIF, PNG, JPEG, BMP and TIFF only)."},
    {u"%1: メモリが足りません。", u"%1: not enough memory."},
    {u"%1: 画像の大きさが正しくありません。", u"%1: the picture's size is impossible."},
    {u"%1: この形式で保存するには大きすぎます。", u"%1: too large to be saved in its format."},
    {u"%1: 書き込めませんでした。", u"%1: cannot be written."},
    {u"%1: 書き込めませんでした（%2）。", u"%1: cannot be written: %2."},
    {u"%1: 処理できませんでした。", u"%1: could not be done."},
    {u"処理中 %1/%2: %3", u"Working %1/%2: %3"},
};
// Fails to build when an enumerator is added without its row; only the count is checked, so the
// rows must still follow the enumerators' order by hand.
static_assert(std::size(kTexts) == std::size_t(TText::Progress) + 1);

}  // namespace

void ChooseLanguage(bool Japanese) { japanese = Japanese; }

bool JapaneseChosen() { return japanese; }

QString Text(TText Id) {
  // Id must be one of the TText enumerators, because its value is used as the row index without a
  // check.
  const TTexts& texts = kTexts[std::size_t(Id)];
  // A message already returned keeps its language, because the flag is read only here.
  return QString::fromUtf16(japanese ? texts.Japanese : texts.English);
}

}  // namespace straighten
