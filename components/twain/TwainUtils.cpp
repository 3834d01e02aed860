/*
 * Drives a TWAIN scan through a source manager library loaded at run time, and turns the native
 * image it hands back into a QImage. The library is shared by reference count: the first live
 * TTwain loads it and the last one frees it. A transfer opens the manager, then the source, then
 * enables it, each only when not already in that state. It then runs a nested event loop whose
 * filter passes events to the source until it reports an image or closes, and finally disables the
 * source. The DIB in the returned memory handle is checked against its own header, given a BMP
 * file header and decoded. Capability values travel as TWAIN fixed-point numbers, converted by
 * Fix32ToFloat and FloatToFix32.
 */
#include "TwainUtils.h"

#include <dlfcn.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

#include "ErrorGuard.h"
#include "Exception.h"
#include "FloatingPointGuard.h"
#include "GlobalMemory.h"
#include "PixelMemory.h"
#include "TGPBitmap.h"

namespace {

// Size of a BMP file header: the two signature bytes, the file size, two reserved words and the
// offset of the pixels.
constexpr size_t kFileHeaderSize = 14;
const QString kTransferFailedText = QStringLiteral("転送中にエラー発生");

// Read only when the library is loaded, that is when the count of live sessions goes from zero to
// one; a name set later takes effect at the next such load.
QString ManagerLibraryName = QStringLiteral("liblevelora_twaindsm.so");
void* ManagerLibrary = nullptr;
DSMENTRYPROC ManagerEntry = nullptr;
int32_t LiveSessions = 0;
// The instance handed out by SharedTwain; it counts in LiveSessions like any other TTwain.
std::unique_ptr<TTwain> Shared;

void LoadSourceManager() {
  // RTLD_NOW resolves all symbols now, so a library with unresolved ones fails here rather than
  // during a scan.
  ManagerLibrary = dlopen(ManagerLibraryName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  if (ManagerLibrary == nullptr) throw Exception(QStringLiteral("TWAIN_32.DLLが見つかりません"));
  ManagerEntry = reinterpret_cast<DSMENTRYPROC>(dlsym(ManagerLibrary, "DSM_Entry"));
  if (ManagerEntry == nullptr) {
    // Nothing uses a library without the entry point: unload it rather than keep it.
    dlclose(ManagerLibrary);
    ManagerLibrary = nullptr;
    throw Exception(QStringLiteral("アサートの失敗"));
  }
}

void FreeSourceManager() {
  dlclose(ManagerLibrary);
  ManagerLibrary = nullptr;
  ManagerEntry = nullptr;
}

// The top byte is widened to uint32 before shifting, so a byte of 0x80 or more cannot shift into
// an int's sign bit. Example: bytes 28 00 00 00 give 40.
uint32_t Little32(const uint8_t* Bytes) {
  return Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}

uint16_t Little16(const uint8_t* Bytes) { return static_cast<uint16_t>(Bytes[0] | Bytes[1] << 8); }

void PutLittle32(char* Target, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Target[i] = static_cast<char>(Value >> (8 * i));
}

[[noreturn]] void BadDib() { throw Exception(kTransferFailedText); }

// What the header of a DIB says about the bytes that follow it.
struct TDibLayout {
  int64_t Width = 0;
  int64_t Height = 0;
  uint32_t BitCount = 0;
  bool Compressed = false;
  uint64_t BitsOffset = 0;  // from the start of the DIB
};

// A 12-byte core header has 16-bit sizes and 3-byte palette entries; any other header must be at
// least 40 bytes, with signed 32-bit sizes and 4-byte entries. Example: a 40-byte header with 8
// bits and a colour count of 0 gets 256 entries, so the pixels start at 40 + 0 + 4 * 256 = 1064.
TDibLayout ReadDibLayout(const uint8_t* Dib, size_t Size) {
  if (Size < 12) BadDib();
  const uint32_t headerSize = Little32(Dib);
  TDibLayout layout;
  uint64_t colours = 0;
  uint64_t entrySize = 4;
  uint64_t masks = 0;
  if (headerSize == 12) {
    layout.Width = Little16(Dib + 4);
    layout.Height = Little16(Dib + 6);
    layout.BitCount = Little16(Dib + 10);
    entrySize = 3;
  } else {
    // Requiring headerSize <= Size also keeps the reads at offsets up to 35 inside the buffer.
    if (headerSize < 40 || headerSize > Size) BadDib();
    layout.Width = static_cast<int32_t>(Little32(Dib + 4));
    layout.Height = static_cast<int32_t>(Little32(Dib + 8));
    layout.BitCount = Little16(Dib + 14);
    const uint32_t compression = Little32(Dib + 16);
    colours = Little32(Dib + 32);
    // Colour masks follow a plain info header when the pixels are bit fields.
    if (headerSize == 40 && (compression == 3 || compression == 6))
      masks = compression == 3 ? 12 : 16;
    // In BMP, codes 1 and 2 are the run-length encodings of 8-bit and 4-bit pixels.
    layout.Compressed = compression == 1 || compression == 2;
  }
  if (layout.BitCount == 0 || layout.BitCount > 32) BadDib();
  // A count of 0 means a full palette only at 8 bits or fewer; deeper pixels then have no palette.
  if (colours == 0 && layout.BitCount <= 8) colours = uint64_t{1} << layout.BitCount;
  layout.BitsOffset = headerSize + masks + entrySize * colours;
  // A negative height (a top-down image) is allowed; a width of zero or less, a height of zero, or
  // a palette running past the buffer is rejected.
  if (layout.Width <= 0 || layout.Height == 0 || layout.BitsOffset > Size) BadDib();
  return layout;
}

void CheckPixelBits(const TDibLayout& Layout, size_t Size) {
  if (Layout.Compressed) return;  // the loader bounds its own decoding of run lengths
  // Each row is padded to a multiple of 4 bytes. Example: width 101 at 24 bits gives (2424 + 31) /
  // 32 * 4 = 304 bytes.
  const uint64_t stride = (static_cast<uint64_t>(Layout.Width) * Layout.BitCount + 31) / 32 * 4;
  const uint64_t lines = static_cast<uint64_t>(std::llabs(Layout.Height));
  // The subtraction cannot wrap, because ReadDibLayout already rejected BitsOffset > Size.
  if (stride * lines > Size - Layout.BitsOffset) BadDib();
}

// Frees an image or container handle however the work on it ends.
struct THandleOwner {
  TW_HANDLE Handle;
  ~THandleOwner() {
    GlobalUnlock(Handle);
    GlobalFree(Handle);
  }
};

}  // namespace

// Hands every event of the nested loop to the source first; the source's own messages end the
// wait (and the transfer happens here), all others go on to their receivers.
class TTransferFilter : public QObject {
 public:
  TTransferFilter(TTwain& Twain, QImage& Bitmap, QEventLoop& Loop)
      : FTwain(Twain), FBitmap(Bitmap), FLoop(Loop) {}

  // Events are handled only until the wait is finished. Exceptions are caught here and kept in
  // FError rather than passing through Qt's event dispatch; Result rethrows them once the loop has
  // returned. Returning true consumes each event the source claims.
  bool eventFilter(QObject*, QEvent* Event) override {
    if (FFinished) return false;
    TW_UINT16 message = MSG_NULL;
    try {
      if (!FTwain.IsSourceEvent(Event, message)) return false;
      if (message == MSG_XFERREADY) {
        // Finish comes before the transfer, so no further source messages are handled whatever
        // TransferNative does.
        Finish();
        FTransferred = FTwain.TransferNative(FBitmap);
      } else if (message == MSG_CLOSEDSREQ || message == MSG_CLOSEDSOK) {
        Finish();
      }
    } catch (...) {
      FError = std::current_exception();
      Finish();
    }
    return true;
  }

  // Throws on the caller's stack whatever was caught during the loop.
  bool Result() const {
    if (FError) std::rethrow_exception(FError);
    return FTransferred;
  }

 private:
  void Finish() {
    FFinished = true;
    FLoop.exit();
  }

  TTwain& FTwain;
  QImage& FBitmap;
  QEventLoop& FLoop;
  bool FFinished = false;
  bool FTransferred = false;
  std::exception_ptr FError;
};

// The count is raised only after a successful load, so a constructor that throws leaves the
// library unloaded and the count at zero.
TTwain::TTwain() {
  if (LiveSessions == 0) LoadSourceManager();
  ++LiveSessions;
  std::memset(&AppId, 0, sizeof(AppId));
  std::memset(&SrcId, 0, sizeof(SrcId));
  AppId.Version.Language = TWLG_USERLOCALE;
  AppId.Version.Country = TWCY_JAPAN;
  CopyToStr32(AppId.Version.Info, QStringLiteral("VERSION INFO"));
  AppId.ProtocolMajor = 1;
  AppId.ProtocolMinor = 8;
  AppId.SupportedGroups = DG_CONTROL | DG_IMAGE;
  CopyToStr32(AppId.Manufacturer, QStringLiteral("MANUFACTURER"));
  CopyToStr32(AppId.ProductFamily, QStringLiteral("PRODUCT FAMILY"));
  CopyToStr32(AppId.ProductName, QStringLiteral("PRODUCT NAME"));
}

// Teardown runs in the reverse order of opening, each step only when its flag shows that state.
// The library is freed after the last session has closed the manager.
TTwain::~TTwain() {
  RunGuarded([this] {
    if (DSEnabled) DisableSource();
    if (DSOpened) CloseSource();
    if (DSMOpened) CloseSourceManager();
  });
  if (--LiveSessions == 0) FreeSourceManager();
}

TW_UINT16 TTwain::DsmCall(TW_IDENTITY* Origin, TW_IDENTITY* Dest, TW_UINT32 DG, TW_UINT16 DAT,
                          TW_UINT16 MSG, TW_MEMREF Data) {
  // Every call into the library runs with a TFloatingPointGuard alive for its duration.
  TFloatingPointGuard guard;
  return ManagerEntry(Origin, Dest, DG, DAT, MSG, Data);
}

TW_UINT16 TTwain::AppCall(TW_IDENTITY* Dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                          TW_MEMREF Data) {
  return DsmCall(&AppId, Dest, DG, DAT, MSG, Data);
}

void TTwain::CheckedCall(TW_IDENTITY* Dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                         TW_MEMREF Data) {
  if (AppCall(Dest, DG, DAT, MSG, Data) != TWRC_SUCCESS) RaiseTwainError(Dest);
}

// The condition is asked of the destination that failed; if even that call fails, the message is
// just the prefix.
void TTwain::RaiseTwainError(TW_IDENTITY* Dest) {
  TW_STATUS status{};
  const bool known = AppCall(Dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS;
  throw Exception(QStringLiteral("TWAIN: ") +
                  (known ? ConditionText(status.ConditionCode) : QString()));
}

void TTwain::OpenSourceManager(QWidget* Parent) {
  // Kept in a member, because the manager receives its address both when opening and when closing.
  HandleWnd = Parent;
  CheckedCall(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &HandleWnd);
  DSMOpened = true;
}

void TTwain::CloseSourceManager() {
  CheckedCall(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &HandleWnd);
  DSMOpened = false;
}

void TTwain::OpenSource() {
  CheckedCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &SrcId);
  DSOpened = true;
}

void TTwain::CloseSource() {
  CheckedCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &SrcId);
  DSOpened = false;
}

// Returns the raw code, so a cancelled selection dialog does not throw.
TW_UINT16 TTwain::UserSelectSource() {
  return AppCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &SrcId);
}

void TTwain::EnableSource(bool ShowUI, bool ModalUI, QWidget* Parent) {
  TW_USERINTERFACE userInterface{ShowUI ? TW_BOOL{1} : TW_BOOL{0},
                                 ModalUI ? TW_BOOL{1} : TW_BOOL{0}, Parent};
  CheckedCall(&SrcId, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface);
  DSEnabled = true;
}

void TTwain::DisableSource() {
  TW_USERINTERFACE userInterface{};
  CheckedCall(&SrcId, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface);
  DSEnabled = false;
}

// The current source is disabled and closed, so the identity filled in by the dialog is the one
// TransferImage opens next.
bool TTwain::SelectDevice(QWidget* Parent) {
  if (DSEnabled) DisableSource();
  if (DSOpened) CloseSource();
  if (!DSMOpened) OpenSourceManager(Parent);
  return UserSelectSource() == TWRC_SUCCESS;
}

bool TTwain::TransferImage(QImage& Bitmap, bool UI, QWidget* Parent) {
  if (!DSMOpened) OpenSourceManager(Parent);
  if (!DSOpened) OpenSource();
  if (!DSEnabled) EnableSource(UI, UI, Parent);
  bool result = false;
  std::exception_ptr error;
  {
    TFloatingPointGuard guard;
    try {
      result = WaitForTransfer(Bitmap);
    } catch (...) {
      error = std::current_exception();
    }
  }
  DisableSource();
  if (error) std::rethrow_exception(error);
  return result;
}

bool TTwain::WaitForTransfer(QImage& Bitmap) {
  QEventLoop loop;
  TTransferFilter filter(*this, Bitmap, loop);
  // Installed on the application object so that every event the nested loop delivers passes
  // through the filter first. It is removed before the filter goes out of scope.
  QCoreApplication::instance()->installEventFilter(&filter);
  // The loop also ends, without an image, when the application is asked to quit.
  loop.exec();
  QCoreApplication::instance()->removeEventFilter(&filter);
  return filter.Result();
}

bool TTwain::IsSourceEvent(QEvent* Event, TW_UINT16& Message) {
  TW_EVENT event{Event, MSG_NULL};
  // TWRC_DSEVENT means the source took the event; the message is copied out either way.
  const bool own = AppCall(&SrcId, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT;
  Message = event.TWMessage;
  return own;
}

bool TTwain::TransferNative(QImage& Bitmap) {
  TW_HANDLE handle = nullptr;
  const TW_UINT16 code = AppCall(&SrcId, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
  // Whatever the result, a handle the source filled in is the application's to free.
  THandleOwner owner{handle};
  if (code == TWRC_FAILURE) throw Exception(kTransferFailedText);
  if (code == TWRC_CANCEL) throw Exception(QStringLiteral("キャンセルされました"));
  // Without a finished transfer there is no image, and the caller must not take one.
  if (code != TWRC_XFERDONE) return false;
  // GlobalSize bounds all of DibToBitmap's reads of the locked block.
  const auto* dib = static_cast<const uint8_t*>(GlobalLock(handle));
  if (dib == nullptr) RaiseTwainError(&SrcId);
  DibToBitmap(Bitmap, dib, GlobalSize(handle));
  TW_PENDINGXFERS pending{};
  // Tells the source that this transfer is complete.
  CheckedCall(&SrcId, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  return true;
}

double TTwain::GetFloatValue(TW_UINT16 Cap) {
  TW_CAPABILITY capability{Cap, TWON_ONEVALUE, nullptr};
  CheckedCall(&SrcId, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability);
  // A source that returns no container gives 0.
  if (capability.hContainer == nullptr) return 0;
  THandleOwner owner{capability.hContainer};
  const auto* item = static_cast<const uint8_t*>(GlobalLock(capability.hContainer));
  // The size is checked before Item is read at its offset; memcpy avoids assuming the block's
  // alignment.
  if (item == nullptr || GlobalSize(capability.hContainer) < sizeof(TW_ONEVALUE))
    throw Exception(QStringLiteral("TWAIN: ") + ConditionText(TWCC_BADVALUE));
  TW_FIX32 value;
  std::memcpy(&value, item + offsetof(TW_ONEVALUE, Item), sizeof(value));
  return Fix32ToFloat(value);
}

void TTwain::SetFloatValue(TW_UINT16 Cap, double NewValue) {
  // The container is the application's to free; THandleOwner frees it after the MSG_SET call
  // returns or throws.
  HGLOBAL container = GlobalAlloc(sizeof(TW_ONEVALUE));
  if (container == nullptr)
    throw Exception(QStringLiteral("TWAIN: ") + ConditionText(TWCC_LOWMEMORY));
  THandleOwner owner{container};
  auto* item = static_cast<TW_ONEVALUE*>(GlobalLock(container));
  const TW_FIX32 value = FloatToFix32(NewValue);
  item->ItemType = TWTY_FIX32;
  std::memcpy(&item->Item, &value, sizeof(value));
  TW_CAPABILITY capability{Cap, TWON_ONEVALUE, container};
  CheckedCall(&SrcId, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
}

TTwain& SharedTwain() {
  // The post routine is registered only when an instance is created here.
  if (!Shared) {
    Shared = std::make_unique<TTwain>();
    // Closed while the application and its windows still exist.
    qAddPostRoutine(ReleaseSharedTwain);
  }
  return *Shared;
}

void ReleaseSharedTwain() { Shared.reset(); }

void SetManagerLibraryName(const QString& FileName) { ManagerLibraryName = FileName; }

// Indexed by condition code; codes past the table, and its empty slots, give an empty text.
QString ConditionText(TW_UINT16 Code) {
  static const char* const Texts[] = {
      "It worked!",
      "Failure due to unknown causes",
      "Not enough memory to perform operation",
      "No Data Source",
      "DS is connected to max possible applications",
      "DS or DSM reported error, application shouldn't",
      "Unknown capability",
      nullptr,
      nullptr,
      "Unrecognized MSG DG DAT combination",
      "Data parameter out of range",
      "DG DAT MSG out of expected sequence",
      "Unknown destination Application/Source in DSM_Entry",
      "Capability not supported by source",
      "Operation not supported by capability",
      "Capability has dependancy on other capability",
      "File System operation is denied (file is protected)",
      "Operation failed because file already exists.",
      "File not found",
      "Operation failed because directory is not empty",
      "The feeder is jammed",
      "The feeder detected multiple pages",
      "Error writing the file (meant for things like disk full conditions)",
      "The device went offline prior to or during this operation",
  };
  if (Code >= std::size(Texts) || Texts[Code] == nullptr) return {};
  return QString::fromLatin1(Texts[Code]);
}

// The target is zeroed first, and at most 31 characters are copied, so the text always ends with a
// zero byte. Only the low byte of each UTF-16 unit is kept, so only Latin-1 text comes through
// unchanged.
void CopyToStr32(TW_STR32& Target, const QString& Source) {
  std::memset(Target, 0, sizeof(TW_STR32));
  const qsizetype length = std::min<qsizetype>(Source.size(), sizeof(TW_STR32) - 1);
  for (qsizetype i = 0; i < length; ++i) Target[i] = static_cast<char>(Source[i].unicode() & 0xFF);
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAway(double Value) { return std::trunc(Value >= 0 ? Value + 0.5 : Value - 0.5); }

// Whole is signed and Frac is an unsigned fraction of 65536. Example: Whole -2 and Frac 32768 give
// -1.5.
double Fix32ToFloat(TW_FIX32 Value) { return Value.Whole + Value.Frac / 65536.0; }

TW_FIX32 FloatToFix32(double Value) {
  // Values beyond the format's range keep its nearest end rather than wrapping.
  const double scaled =
      std::clamp(RoundHalfAway(Value * 65536), double{std::numeric_limits<int32_t>::min()},
                 double{std::numeric_limits<int32_t>::max()});
  // Example: -1.5 scales to -98304, whose bits 0xFFFE8000 split into Whole -2 and Frac 32768,
  // matching Fix32ToFloat.
  const auto bits = static_cast<uint32_t>(static_cast<int32_t>(scaled));
  return {static_cast<TW_INT16>(bits >> 16), static_cast<TW_UINT16>(bits & 0xFFFF)};
}

void DibToBitmap(QImage& Bitmap, const uint8_t* Dib, size_t Size) {
  // The full file's size must fit the header's 32-bit size field.
  if (Size > std::numeric_limits<uint32_t>::max() - kFileHeaderSize) BadDib();
  const TDibLayout layout = ReadDibLayout(Dib, Size);
  CheckPixelBits(layout, Size);
  // The scan is a picture like any other: the copy made for the decoder and the decoded pixels
  // count against the program's pixel budget, and one too large for it gets the out-of-memory
  // message.
  const auto side = [](int64_t Value) {
    // Keeps a side within int for the reservation; the header checks already limit width to int32.
    return static_cast<int>(std::min<int64_t>(Value, INT32_MAX));
  };
  const imaging::PixelMemory::TReservation copy(Size + kFileHeaderSize, side(layout.Width),
                                                side(std::llabs(layout.Height)));
  // The bytes left zero are the header's reserved words.
  QByteArray file(static_cast<qsizetype>(Size + kFileHeaderSize), '\0');
  file[0] = 'B';
  file[1] = 'M';
  PutLittle32(file.data() + 2, static_cast<uint32_t>(Size + kFileHeaderSize));
  // The pixel offset in the file counts the file header in front of the DIB.
  PutLittle32(file.data() + 10, static_cast<uint32_t>(kFileHeaderSize + layout.BitsOffset));
  std::memcpy(file.data() + kFileHeaderSize, Dib, Size);
  QBuffer stream(&file);
  stream.open(QIODevice::ReadOnly);
  const std::unique_ptr<imaging::TGPBitmap> image = imaging::TGPBitmap::FromStream(stream);
  // An image the decoder cannot read gets the same transfer-failed message as a malformed header.
  if (!image) BadDib();
  Bitmap = image->Image();
}
