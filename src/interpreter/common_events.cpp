#include "interpreter/common_events.h"

#include "catalogue/localize.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "platform/dialogs.h"
#include "platform/file_source.h"
#include "shell/data_folder.h"

uint8_t SaveLoadedByEvent = 0;

int LoadCommonEventFile(std::vector<Game_CommonEvent>& /*table*/, const std::string& path,
                        const std::string& /*unused*/) {
  if (!platform::CurrentFileSource().Exists(DataFolder + path)) {
    platform::ShowMessageBox(Localize("読み込みエラー"),
                             Localize("コモンイベントデータの読み込みに失敗しました"),
                             platform::MessageBoxButtons::kOk);
    return 0;
  }
  return 1;
}

void PrepareCommonEventJumps() {}

bool Game_CommonEvent::StartConditionHolds() const {
  return CompareNumbers(VariableStore.GetInt(ConditionVariable), ConditionValue, StartByte >> 4);
}
