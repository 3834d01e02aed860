/*
 * Reads and sets a SANE device's options by name, checking each option's type and constraint
 * before the device is asked. Every lookup goes through Find and Descriptor, so a name that is
 * missing or inactive throws TWCC_CAPUNSUPPORTED. Each device call goes through Control, which
 * turns a refused status into TSourceFailure. Numbers travel as SANE_Fixed whatever the option's
 * type, and INT options are converted on the way in and out.
 */
#include "SaneOptions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "SourceFailure.h"

namespace {

// INT values are scaled to fixed-point, e.g. 300 becomes SANE_FIX(300) = 19660800; FIXED values
// pass unchanged.
SANE_Fixed ToFixed(const SANE_Option_Descriptor& Option, SANE_Word Value) {
  return Option.type == SANE_TYPE_FIXED ? Value : SANE_FIX(Value);
}

}  // namespace

// Index 0 is SANE's option-count option, so the search starts at 1 and ends at the first null
// descriptor. An inactive option with the right name is skipped, so it counts as absent.
SANE_Int TSaneOptions::Find(const char* Name) const {
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(FDevice, i);
    if (option == nullptr) return -1;
    if (option->name != nullptr && std::strcmp(option->name, Name) == 0 &&
        SANE_OPTION_IS_ACTIVE(option->cap))
      return i;
  }
}

const SANE_Option_Descriptor& TSaneOptions::Descriptor(const char* Name, SANE_Int& Index) const {
  Index = Find(Name);
  if (Index < 0) throw TSourceFailure{TWCC_CAPUNSUPPORTED};
  return *sane_get_option_descriptor(FDevice, Index);
}

void TSaneOptions::Control(SANE_Int Index, SANE_Action Action, void* Value,
                           TW_UINT16 Failure) const {
  // The info pointer is null, so any reload flags the backend reports are not read.
  const SANE_Status status = sane_control_option(FDevice, Index, Action, Value, nullptr);
  if (status != SANE_STATUS_GOOD) throw TSourceFailure{Failure, status};
}

QStringList TSaneOptions::Choices(const char* Name) const {
  SANE_Int index;
  const SANE_Option_Descriptor& option = Descriptor(Name, index);
  QStringList choices;
  // Only a string-list constraint yields choices; any other option gives an empty list.
  if (option.constraint_type == SANE_CONSTRAINT_STRING_LIST)
    for (const SANE_String_Const* s = option.constraint.string_list; *s != nullptr; ++s)
      choices << QString::fromUtf8(*s);
  return choices;
}

QString TSaneOptions::Text(const char* Name) const {
  SANE_Int index;
  const SANE_Option_Descriptor& option = Descriptor(Name, index);
  if (option.type != SANE_TYPE_STRING) throw TSourceFailure{TWCC_BADVALUE};
  // One byte beyond the option's size keeps the buffer NUL-terminated even if the backend fills
  // all of it.
  std::vector<char> value(static_cast<size_t>(option.size) + 1, '\0');
  Control(index, SANE_ACTION_GET_VALUE, value.data(), TWCC_OPERATIONERROR);
  return QString::fromUtf8(value.data());
}

void TSaneOptions::SetText(const char* Name, const QString& Value) {
  SANE_Int index;
  const SANE_Option_Descriptor& option = Descriptor(Name, index);
  QByteArray text = Value.toUtf8();
  // The UTF-8 text plus its NUL must fit the option's size, e.g. size 8 takes at most 7 bytes.
  if (option.type != SANE_TYPE_STRING || text.size() >= option.size)
    throw TSourceFailure{TWCC_BADVALUE, SANE_STATUS_INVAL};
  Control(index, SANE_ACTION_SET_VALUE, text.data(), TWCC_BADVALUE);
}

SANE_Fixed TSaneOptions::Number(const char* Name) const {
  SANE_Int index;
  const SANE_Option_Descriptor& option = Descriptor(Name, index);
  if (option.type != SANE_TYPE_INT && option.type != SANE_TYPE_FIXED)
    throw TSourceFailure{TWCC_BADVALUE};
  SANE_Word value = 0;
  Control(index, SANE_ACTION_GET_VALUE, &value, TWCC_OPERATIONERROR);
  return ToFixed(option, value);
}

void TSaneOptions::SetNumber(const char* Name, SANE_Fixed Value) {
  SANE_Int index;
  const SANE_Option_Descriptor& option = Descriptor(Name, index);
  // A listed value must match exactly; a ranged value is only bounds-checked, and Step is not
  // enforced.
  const TNumberChoices choices = NumberChoices(Name);
  const bool accepted = choices.List.empty()
                            ? Value >= choices.Minimum && Value <= choices.Maximum
                            : std::find(choices.List.begin(), choices.List.end(), Value) !=
                                  choices.List.end();
  if (!accepted) throw TSourceFailure{TWCC_BADVALUE, SANE_STATUS_INVAL};
  // Positive values round half up for INT options, e.g. SANE_FIX(150.6) becomes 151.
  SANE_Word value =
      option.type == SANE_TYPE_FIXED ? Value : static_cast<SANE_Word>(SANE_UNFIX(Value) + 0.5);
  Control(index, SANE_ACTION_SET_VALUE, &value, TWCC_BADVALUE);
}

TNumberChoices TSaneOptions::NumberChoices(const char* Name) const {
  SANE_Int index;
  const SANE_Option_Descriptor& option = Descriptor(Name, index);
  TNumberChoices choices;
  // word_list[0] holds the count. The values are sorted, so the first and last give the minimum
  // and maximum. An empty list falls through to the default range below.
  if (option.constraint_type == SANE_CONSTRAINT_WORD_LIST && option.constraint.word_list[0] > 0) {
    const SANE_Word* first = option.constraint.word_list + 1;
    for (const SANE_Word* value = first; value != first + option.constraint.word_list[0]; ++value)
      choices.List.push_back(ToFixed(option, *value));
    std::sort(choices.List.begin(), choices.List.end());
    choices.Minimum = choices.List.front();
    choices.Maximum = choices.List.back();
  } else if (option.constraint_type == SANE_CONSTRAINT_RANGE) {
    choices.Minimum = ToFixed(option, option.constraint.range->min);
    choices.Maximum = ToFixed(option, option.constraint.range->max);
    choices.Step = ToFixed(option, option.constraint.range->quant);
  } else {
    // An unconstrained option is offered the whole-number range 1 to 32767.
    choices.Minimum = SANE_FIX(1);
    choices.Maximum = SANE_FIX(32767);
  }
  return choices;
}

// Statuses without their own text here fall back to SANE's own status string.
QString RefusalText(SANE_Status Status) {
  switch (Status) {
    case SANE_STATUS_INVAL:
      return QStringLiteral("機器がこの値を受け付けません");
    case SANE_STATUS_UNSUPPORTED:
      return QStringLiteral("機器がこの設定に対応していません");
    case SANE_STATUS_DEVICE_BUSY:
      return QStringLiteral("機器が使用中です");
    case SANE_STATUS_IO_ERROR:
      return QStringLiteral("機器との通信に失敗しました");
    case SANE_STATUS_ACCESS_DENIED:
      return QStringLiteral("機器へのアクセスが拒否されました");
    case SANE_STATUS_NO_MEM:
      return QStringLiteral("メモリーが足りません");
    default:
      return QString::fromUtf8(sane_strstatus(Status));
  }
}
