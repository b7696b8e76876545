// The test-play watch line of a queued picture command: which script line queued it.
#include "base/debug_text.h"
#include "base/event_location.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "pictures/game_picture.h"

namespace {

// Each piece is formed in a buffer of this size.
constexpr size_t kPieceBuffer = 512;

template <class... Args>
std::string Piece(std::string_view format, const Args&... args) {
  std::string piece = FormatText(format, args...);
  if (piece.size() >= kPieceBuffer) piece.resize(kPieceBuffer - 1);
  return piece;
}

std::string OperationWord(int32_t operation) {
  switch (operation) {
    case Game_Picture::kWatchShow: return Localize("New");
    case Game_Picture::kWatchMove: return Localize("Move");
    case Game_Picture::kWatchErase: return Localize("Delete");
    default: return {};
  }
}

}  // namespace

std::string Game_Picture::MakePictureWatchLine(int32_t operation) const {
  if (DebugWindowOpen != 1 || PictureWatchSet.count(number) == 0) return {};
  const std::string word = OperationWord(operation) + "/" + Localize("D");
  std::string line = Piece(Localize("# PictureWatch=> %d <%s>"), number, word);
  line += "\r\n    ";
  line += FormatPublishedLocationSuffix();
  return line;
}
