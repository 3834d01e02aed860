/*
 * Holds an INI-style settings file in memory as an ordered list of bracketed section headers, each
 * with its raw "name=value" lines. Reload reads the file through DecodeIniBytes and SplitIniLines,
 * and SaveFile writes the CRLF text from ComposeText back through WriteFileSafely, clearing
 * Modified only when the write succeeds. The editing methods change only memory and set Modified.
 * With UpdateAtOnce, Erase, EraseSection and DeleteItem save at once; with AutoUpdate, the store
 * saves before switching folder or file name and when it is destroyed. Item names match according
 * to CaseSensitive().
 */
#include "ExtIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "Exception.h"
#include "IniRecords.h"
#include "SafeFileWrite.h"
#include "SpecialFolders.h"

namespace {

// Written after every header and every line, and once more after each section to leave a blank
// line.
const QString kLineBreak = QStringLiteral("\r\n");
const QString kIniExtension = QStringLiteral(".ini");

// The executable's name without folder and extension, unless the application named itself.
QString ApplicationName() {
  const QString Name = QCoreApplication::applicationName();
  if (!Name.isEmpty()) return Name;
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// An empty folder stays empty, so it never turns into the root "/".
QString WithDelimiter(const QString& Folder) {
  return Folder.isEmpty() || Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

// Everything up to and including the last path delimiter; empty when there is none.
QString FolderPart(const QString& Path) { return Path.left(Path.lastIndexOf(u'/') + 1); }
// When there is no "/" at all, the whole path is the name.
QString NamePart(const QString& Path) { return Path.mid(Path.lastIndexOf(u'/') + 1); }

bool IsSameFile(const QString& A, const QString& B) {
  const QFileInfo InfoA(A), InfoB(B);
  // Canonical paths resolve links but exist only for existing files, so otherwise the cleaned
  // absolute paths are compared.
  if (InfoA.exists() && InfoB.exists())
    return InfoA.canonicalFilePath() == InfoB.canonicalFilePath();
  return QDir::cleanPath(InfoA.absoluteFilePath()) == QDir::cleanPath(InfoB.absoluteFilePath());
}

bool IsHeader(const QString& Line) {
  // "[]" also counts as a header, for a section with an empty name.
  return Line.size() >= 2 && Line.startsWith(u'[') && Line.endsWith(u']');
}

}  // namespace

TExtIniFile::TExtIniFile(QObject* AOwner)
    : QObject(AOwner),
      FAppName(ApplicationName()),
      FAnsi(TAnsiCodec::SystemCodePage()),
      FDecimalSeparator(QLocale::system().decimalPoint().at(0)) {
  // The folder is set before the file name, and both are set before Reload, which reads from their
  // combination.
  FFolderPath = FolderFor(FDefaultFolder);
  FIniFileName = FAppName + kIniExtension;
  Reload();
}

TExtIniFile::~TExtIniFile() {
  // With UpdateAtOnce every change has already been saved; otherwise the store is written here,
  // even when it is empty.
  if (FAutoUpdate && !FUpdateAtOnce) SaveFile(false);
}

QString TExtIniFile::FolderFor(TDefaultFolder Folder) const {
  QString Path;
  switch (Folder) {
    case TDefaultFolder::dfAppData:
      // dfAppData and dfMyDocuments get a subfolder named after the application.
      Path = WithDelimiter(SpecialFolders::RoamingDataFolder()) + FAppName;
      break;
    case TDefaultFolder::dfApplication:
      Path = SpecialFolders::ProgramFolder();
      break;
    case TDefaultFolder::dfUser:
      // dfUser has no default folder, so no folder is created for it.
      return QString();
    case TDefaultFolder::dfWindows:
      Path = SpecialFolders::SystemFolder();
      break;
    case TDefaultFolder::dfMyDocuments:
      Path = WithDelimiter(SpecialFolders::DocumentsFolder()) + FAppName;
      break;
  }
  Path = WithDelimiter(Path);
  // The folder is created on the spot, so choosing a location makes it exist even before anything
  // is saved.
  if (!Path.isEmpty()) QDir().mkpath(Path);
  return Path;
}

void TExtIniFile::SetDefaultFolder(TDefaultFolder Value) {
  // An empty store is not written, so switching away never leaves an empty file behind. The file
  // at the new location then replaces the content.
  if (FAutoUpdate) SaveFile(true);
  FFolderPath = FolderFor(Value);
  Reload();
  FDefaultFolder = Value;
}

void TExtIniFile::SetFileName(const QString& Value) {
  if (FAutoUpdate) SaveFile(true);
  FFileName = Value;
  // An empty name falls back to the application name plus ".ini".
  FIniFileName = Value.isEmpty() ? FAppName + kIniExtension : Value;
  Reload();
}

void TExtIniFile::SetUpdateAtOnce(bool Value) {
  FUpdateAtOnce = Value;
  // Turning the option on saves pending changes at once.
  if (Value) Update();
}

QStringList* TExtIniFile::Items(const QString& Section) {
  const qsizetype Index = FindSection(Section);
  // The list is the store's own, so edits made through it show in the next save but do not set
  // Modified.
  return Index < 0 ? nullptr : &FSections.Lines(Index);
}

QString TExtIniFile::Sections(int32_t Index) const {
  if (Index < 0 || Index >= FSections.Count()) return QString();
  const QString& Key = FSections.Key(Index);
  // "[Main]" gives "Main", and an out-of-range index gives an empty string.
  return Key.size() < 2 ? QString() : Key.mid(1, Key.size() - 2);
}

void TExtIniFile::Reload() {
  // The store is cleared before the file is checked, so a missing or unopenable file leaves an
  // empty, unmodified store and fires no OnLoad.
  FSections.Clear();
  FModified = false;
  const QString Path = AbsoluteFileName();
  if (!QFileInfo::exists(Path)) return;
  try {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) return;
    const QByteArray Bytes = File.readAll();
    File.close();
    ParseText(DecodeIniBytes(Bytes, FEncoding, FAnsi));
    if (FOnLoad) FOnLoad(this);
  } catch (const std::exception&) {
    // A file that cannot be read leaves the store as far as it got, without OnLoad.
  }
}

void TExtIniFile::ParseText(const QString& Text) {
  qsizetype Current = -1;
  for (const QString& Line : SplitIniLines(Text)) {
    // Lines before the first header and lines shorter than two characters are dropped, so "a" is
    // lost while "a=" stays.
    if (IsHeader(Line))
      Current = FSections.Append(Line);
    else if (Line.size() >= 2 && Current >= 0)
      FSections.Lines(Current).append(Line);
  }
}

QString TExtIniFile::ComposeText() const {
  QString Text;
  for (qsizetype Index = 0; Index < FSections.Count(); ++Index) {
    Text += FSections.Key(Index) + kLineBreak;
    for (const QString& Line : FSections.Lines(Index)) Text += Line + kLineBreak;
    Text += kLineBreak;
  }
  return Text;
}

void TExtIniFile::SaveFile(bool OnlyIfNotEmpty) {
  // When there is nothing to write, no file is created, yet the store counts as saved.
  if (OnlyIfNotEmpty && FSections.Count() == 0) {
    FModified = false;
    FSaveError.clear();
    return;
  }
  try {
    // Written beside the old file and renamed over it, so an interrupted or failed write never
    // leaves a truncated settings file behind.
    WriteFileSafely(AbsoluteFileName(), EncodeIniText(ComposeText(), FEncoding, FAnsi));
    FModified = false;
    FSaveError.clear();
  } catch (const Exception& Error) {
    // Unwritable: the store keeps its content and Modified; the owner may report the reason.
    FSaveError = Error.Message();
  }
}

void TExtIniFile::Update() {
  // OnUpdate fires whether or not the save succeeded; SaveError tells which.
  SaveFile(false);
  if (FOnUpdate) FOnUpdate(this);
}

void TExtIniFile::UpdateIfAtOnce() {
  if (FUpdateAtOnce) Update();
}

void TExtIniFile::Clear() {
  // Only memory is emptied; Erase is the variant that also saves under UpdateAtOnce.
  FSections.Clear();
  FModified = true;
}

void TExtIniFile::Erase() {
  Clear();
  UpdateIfAtOnce();
}

void TExtIniFile::EraseSection(const QString& Section) {
  const qsizetype Index = FindSection(Section);
  if (Index < 0) return;
  FSections.Remove(Index);
  FModified = true;
  UpdateIfAtOnce();
}

QString TExtIniFile::Bracketed(const QString& Section) {
  // "Main" and "[Main" both become "[Main]", an already bracketed name stays as it is, and an
  // empty name stays empty.
  if (Section.isEmpty()) return Section;
  QString Key = Section;
  if (!Key.startsWith(u'[')) Key.prepend(u'[');
  if (!Key.endsWith(u']')) Key.append(u']');
  return Key;
}

qsizetype TExtIniFile::FindSection(const QString& Section) const {
  return FSections.Find(Bracketed(Section));
}

qsizetype TExtIniFile::LookupItem(const QString& Section, const QString& Item,
                                  QString& Value) const {
  // Value is emptied first, so it is empty whenever -1 comes back.
  Value.clear();
  const qsizetype Index = FindSection(Section);
  // A name is the text before a line's first "=", so a name with "=" in it never matches.
  if (Index < 0 || Item.contains(u'=')) return -1;
  const QStringList& Lines = FSections.Lines(Index);
  for (qsizetype Line = 0; Line < Lines.size(); ++Line) {
    if (!NameMatches(Lines.at(Line), Item)) continue;
    // The value is everything after the name and its "=", so "Width=100" yields "100", and any
    // further "=" stays in the value.
    Value = Lines.at(Line).mid(Item.size() + 1);
    return Line;
  }
  return -1;
}

bool TExtIniFile::NameMatches(const QString& Line, const QString& Name) const {
  // Compares only the name's length of the line, however long the line is.
  const Qt::CaseSensitivity Case = CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // The "=" must sit right after the name, so "Width2=5" never matches "Width".
  return Line.size() > Name.size() && Line.at(Name.size()) == u'=' &&
         QStringView(Line).left(Name.size()).compare(Name, Case) == 0;
}

void TExtIniFile::StoreItem(const QString& Section, const QString& Item, const QString& Value) {
  qsizetype Index = FindSection(Section);
  // A missing section is created at the end before the lookup, so the lookup then finds it.
  if (Index < 0) Index = FSections.Append(Bracketed(Section));
  QString Old;
  const qsizetype Line = LookupItem(Section, Item, Old);
  QStringList& Lines = FSections.Lines(Index);
  const QString Text = Item + u'=' + Value;
  // An existing item with a new non-empty value keeps its place. An empty value or a new item is
  // appended at the end after any old line is removed, so storing an empty value moves the item to
  // the end.
  if (!Value.isEmpty() && Line >= 0) {
    Lines[Line] = Text;
  } else {
    if (Line >= 0) Lines.removeAt(Line);
    Lines.append(Text);
  }
  FModified = true;
}

void TExtIniFile::RemoveItemLine(const QString& Section, const QString& Item) {
  QString Value;
  const qsizetype Line = LookupItem(Section, Item, Value);
  // This does not touch Modified; RemoveItem sets it once for all the lines it removes.
  if (Line >= 0) FSections.Lines(FindSection(Section)).removeAt(Line);
}

bool TExtIniFile::RemoveItem(const QString& Section, const QString& Item) {
  using namespace IniRecords;
  QString Tag;
  // The item's value is its record tag, which decides which companion lines, named by the item
  // followed by a field, are removed with it.
  const qsizetype Line = LookupItem(Section, Item, Tag);
  if (Line < 0) return false;
  FSections.Lines(FindSection(Section)).removeAt(Line);
  const auto RemoveFields = [&](const auto& Fields) {
    for (const QLatin1StringView Field : Fields) RemoveItemLine(Section, Item + Field);
  };
  if (Tag.compare(kFont, Qt::CaseInsensitive) == 0) {
    RemoveFields(kFontFields);
  } else if (Tag.compare(kForm, Qt::CaseInsensitive) == 0) {
    RemoveFields(kFormFields);
  } else if (Tag.compare(kBounds, Qt::CaseInsensitive) == 0) {
    RemoveFields(kBoundsFields);
  } else if (Tag.compare(kPoint, Qt::CaseInsensitive) == 0) {
    RemoveFields(kPointFields);
  } else if (Tag.compare(kRect, Qt::CaseInsensitive) == 0) {
    RemoveFields(kRectFields);
  } else if (Tag.compare(kList, Qt::CaseInsensitive) == 0) {
    // The count is read before its own line is removed, and only the entries that exist in [0,
    // count) are visited, as ListEntries yields them.
    const int32_t Count = ReadInt(Section, Item + kListCount, 0);
    RemoveItemLine(Section, Item + kListCount);
    for (const int32_t Entry : ListEntries(Section, Item, 0, Count))
      RemoveItemLine(Section, ListEntryName(Item, Entry));
  }
  FModified = true;
  return true;
}

QString TExtIniFile::ListEntryName(const QString& Item, int32_t Index) {
  // For example, "Files" and 3 give "Files.3".
  return Item + u'.' + QString::number(Index);
}

QList<int32_t> TExtIniFile::ListEntries(const QString& Section, const QString& Item, int32_t First,
                                        int32_t End) const {
  // One pass over the section's lines, so that a huge count from a damaged file costs nothing.
  QList<int32_t> Entries;
  const qsizetype Index = FindSection(Section);
  if (Index < 0) return Entries;
  const QString Prefix = Item + u'.';
  // A name can never contain "=", so a prefix with one matches nothing.
  if (Prefix.contains(u'=')) return Entries;
  const Qt::CaseSensitivity Case = CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  for (const QString& Line : FSections.Lines(Index)) {
    if (!Line.startsWith(Prefix, Case)) continue;
    qsizetype Equals = Prefix.size();
    // Equals skips the digits after the prefix and must land on "=", so "Files.3x=..." and
    // "Files.=..." are passed over.
    while (Equals < Line.size() && Line.at(Equals).unicode() >= '0' &&
           Line.at(Equals).unicode() <= '9')
      ++Equals;
    if (Equals == Line.size() || Line.at(Equals) != u'=') continue;
    // Example: "Files.07=x" gives the digits "07", which read as 7 but are not spelled "7", so the
    // line is skipped.
    const QStringView Digits = QStringView(Line).sliced(Prefix.size(), Equals - Prefix.size());
    bool Ok = false;
    const int32_t Entry = Digits.toInt(&Ok);
    // Only the plain decimal form names an entry, as the writer spells it.
    if (Ok && Entry >= First && Entry < End && Digits == QString::number(Entry))
      Entries.append(Entry);
  }
  // Sorted and made unique, because case-insensitive matching can find one entry twice, as in
  // "Files.1" and "FILES.1".
  std::sort(Entries.begin(), Entries.end());
  Entries.erase(std::unique(Entries.begin(), Entries.end()), Entries.end());
  return Entries;
}

void TExtIniFile::DeleteItem(const QString& Section, const QString& Item) {
  if (RemoveItem(Section, Item)) UpdateIfAtOnce();
}

bool TExtIniFile::ItemExists(const QString& Section, const QString& Item) const {
  QString Value;
  return LookupItem(Section, Item, Value) >= 0;
}

bool TExtIniFile::SectionExists(const QString& Section) const { return FindSection(Section) >= 0; }

bool TExtIniFile::RenameSection(const QString& Section, const QString& NewSection) {
  const qsizetype Index = FindSection(Section);
  // Renaming fails when the section is missing or the new name already exists, which includes
  // renaming a section to its own name.
  if (Index < 0 || FindSection(NewSection) >= 0) return false;
  FSections.Rename(Index, Bracketed(NewSection));
  FModified = true;
  return true;
}

bool TExtIniFile::Rename(TDefaultFolder NewFolder, const QString& NewName) {
  const bool User = NewFolder == TDefaultFolder::dfUser;
  // Under dfUser, NewName must carry its own folder.
  const QString Folder = User ? FolderPart(NewName) : FolderFor(NewFolder);
  // A bare name under dfUser would land in whatever the working folder happens to be.
  if (Folder.isEmpty()) return false;
  if (!QDir().mkpath(Folder)) return false;
  // For the other folders, an empty NewName falls back to the application name plus ".ini".
  const QString Target =
      User ? NewName : Folder + (NewName.isEmpty() ? FAppName + kIniExtension : NewName);
  if (IsSameFile(Target, AbsoluteFileName())) return false;
  // The file on disk is copied, not the in-memory store. If Copy raises, nothing below runs and
  // the store keeps its old location; if there is no old file, only the location changes.
  Copy(Target);
  QFile::remove(AbsoluteFileName());
  FDefaultFolder = NewFolder;
  FFileName = NewName;
  FFolderPath = FolderPart(Target);
  FIniFileName = NamePart(Target);
  return true;
}

void TExtIniFile::Copy(const QString& Dest) const {
  const QString Source = AbsoluteFileName();
  // A missing source file copies nothing and raises nothing.
  if (!QFileInfo::exists(Source)) return;
  QFile In(Source);
  if (!In.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("ファイル「%1」を開けませんでした（%2）").arg(Source, In.errorString()));
  // The copy goes through WriteFileSafely, as a save does.
  WriteFileSafely(Dest, In.readAll());
}

void TExtIniFile::ReadSection(const QString& Section, QStringList& List) const {
  List.clear();
  const qsizetype Index = FindSection(Section);
  // The list receives a copy of the lines, so changing it does not touch the store.
  if (Index >= 0) List = FSections.Lines(Index);
}

void TExtIniFile::ReadSectionName(QStringList& List) const {
  List.clear();
  for (qsizetype Index = 0; Index < FSections.Count(); ++Index) {
    const QString& Key = FSections.Key(Index);
    // A key without brackets is listed as it stands.
    List.append(IsHeader(Key) ? Key.mid(1, Key.size() - 2) : Key);
  }
}
