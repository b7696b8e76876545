#include "interpreter/label_route.h"

#include "interpreter/event_command_codes.h"

namespace {

using namespace event_code;

// One loop opened or closed on the way to a label.
struct LoopMark {
  int64_t line;
  bool opens;
  int32_t indent;
  bool endless;
};

int32_t CodeOf(const Game_EventCommand& c) { return c.Ints.empty() ? 0 : c.Ints[0]; }

Game_LabelStep StepOf(const LoopMark& mark, bool pop) { return {pop, mark.indent, mark.endless}; }

}  // namespace

Game_LabelRoute FindLabelRoute(const std::vector<Game_EventCommand>& list, int64_t here, const std::string& name,
                               const std::function<std::string(const Game_EventCommand&)>& name_of) {
  // Walk the list from its start, noting each loop opened and closed, until both the
  // first matching label and this command lie behind.
  Game_LabelRoute route;
  std::vector<LoopMark> marks;
  std::vector<LoopMark> open;
  for (size_t line = 0; line < list.size(); ++line) {
    if (route.label >= 0 && static_cast<int64_t>(line) >= here) break;
    const Game_EventCommand& command = list[line];
    const int32_t code = CodeOf(command);
    const int64_t at = static_cast<int64_t>(line);
    if (code == kLoop || code == kCountedLoop || code == kFastEmptyLoop) {
      open.push_back({at, true, command.Indent, code == kLoop});
      marks.push_back(open.back());
    } else if (code == kLoopEnd || code == kFastLoopEnd || code == kFastCountedLoopEnd) {
      if (!open.empty()) {
        marks.push_back({at, false, open.back().indent, open.back().endless});
        open.pop_back();
      }
    } else if (code == kLabel && route.label < 0 && name_of(command) == name) {
      route.label = at;
    }
  }
  if (route.label < 0) return route;

  if (route.label > here) {
    for (const LoopMark& m : marks) {
      if (m.line <= here || m.line >= route.label) continue;
      route.steps.push_back(StepOf(m, !m.opens));
    }
  } else {
    // Going back undoes the loops between the label and here, innermost first.
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
      if (it->line <= route.label || it->line >= here) continue;
      route.steps.push_back(StepOf(*it, it->opens));
    }
  }
  return route;
}
