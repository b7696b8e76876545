// The headless harness: settings from the environment and the ZELT_INPUT script.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/internal/event_hub.h"
#include "platform/internal/input_devices.h"
#include "platform/internal/kit_state.h"

namespace platform::internal {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A line whose first non-blank character is this says nothing.
constexpr char kScriptCommentMarker = '#';

struct ScriptLine {
  int64_t frame;
  std::string verb;
  std::string rest;
};

// The lines are sorted by frame, and next is the index of the first one that has not run yet.
struct Script {
  bool loaded = false;
  std::vector<ScriptLine> lines;
  size_t next = 0;
};
Script& TheScript() {
  static Script s;
  return s;
}

// A static inside the function exists from the first call, so a verb can be registered even during
// static initialisation.
std::map<std::string, ScriptVerbHandler>& VerbHandlers() {
  static std::map<std::string, ScriptVerbHandler> handlers;
  return handlers;
}

bool BlankOrComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == kScriptCommentMarker;
}

// A line that would do nothing or the wrong thing is told with its number when the
// script is read, long before its frame comes, and is left out.
bool ReadScriptLine(const std::string& line, ScriptLine* out, const char** problem) {
  // The line "120 close" gives frame 120, the verb "close" and an empty rest. The rest keeps its
  // inner blanks and loses only the leading spaces.
  std::istringstream ls(line);
  if (!(ls >> out->frame)) {
    *problem = "no frame number";
    return false;
  }
  if (!(ls >> out->verb)) {
    *problem = "no event";
    return false;
  }
  std::getline(ls, out->rest);
  const size_t start = out->rest.find_first_not_of(' ');
  out->rest = start == std::string::npos ? "" : out->rest.substr(start);
  // RunDueScriptLines handles "close" itself, so it is checked here and takes no arguments.
  const bool known = out->verb == "close" ? out->rest.empty() : CheckInputScriptLine(out->verb, out->rest);
  if (!known) *problem = "cannot read";
  return known;
}

void LoadScript(Script* s) {
  // Set before reading, so an empty path or an unreadable file is not tried again on each call.
  s->loaded = true;
  const std::string& path = Harness().input_script_path;
  if (path.empty()) return;
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "ZELT_INPUT: cannot read %s\n", path.c_str());
    return;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // std::getline leaves the '\r' of a CRLF line end, which would otherwise end up in the verb or
    // the rest.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (BlankOrComment(line)) continue;
    ScriptLine l;
    const char* problem = "";
    if (!ReadScriptLine(line, &l, &problem)) {
      std::fprintf(stderr, "ZELT_INPUT:%d: %s: %s\n", number, problem, line.c_str());
      continue;
    }
    s->lines.push_back(std::move(l));
  }
  // The file may list frames in any order. The sort is stable, so lines for the same frame run in
  // the order they were written.
  std::stable_sort(s->lines.begin(), s->lines.end(),
                   [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
}

// A whole number of frames above 0, or 0 for anything else.
int FramesBetweenScreenshots(const std::string& text) {
  int frames = 0;
  const char* end = text.data() + text.size();
  // The whole text must be the number: "10" gives 10, while "10x", "-5" and an empty text give 0.
  const auto [stop, error] = std::from_chars(text.data(), end, frames);
  return error == std::errc() && stop == end && frames > 0 ? frames : 0;
}

// The every-Nth-frame screenshots need both settings; one alone would save nothing and
// say nothing.
void ReadFrameScreenshots(HarnessSettings* h) {
  const std::string every = Env("ZELT_SCREENSHOT_EVERY");
  h->screenshot_dir = Env("ZELT_SCREENSHOT_DIR");
  h->screenshot_every = FramesBetweenScreenshots(every);
  if (every.empty() && h->screenshot_dir.empty()) return;
  // A bad number is told before a missing directory, so only one message appears when both are
  // wrong.
  if (!every.empty() && h->screenshot_every == 0) {
    std::fprintf(stderr,
                 "ZELT_SCREENSHOT_EVERY: '%s' is not a number of frames above 0; no frames are saved\n",
                 every.c_str());
  } else if (h->screenshot_dir.empty()) {
    std::fprintf(stderr, "ZELT_SCREENSHOT_EVERY needs ZELT_SCREENSHOT_DIR; no frames are saved\n");
  } else if (every.empty()) {
    std::fprintf(stderr, "ZELT_SCREENSHOT_DIR needs ZELT_SCREENSHOT_EVERY; no frames are saved\n");
  } else {
    return;
  }
  // Both are cleared, so a half-made setting looks the same as none.
  h->screenshot_every = 0;
  h->screenshot_dir.clear();
}

}  // namespace

HarnessSettings& Harness() {
  // The environment is read once, at the first call. Later changes to it have no effect, but
  // callers share this one object and can change it.
  static HarnessSettings settings = [] {
    HarnessSettings h;
    h.headless_requested = Env("ZELT_VIDEO") == "headless";
    h.audio_null = Env("ZELT_AUDIO") == "null";
    // atoi gives 0 for an unset variable or for text that does not start with a number.
    h.exit_after_frames = std::atoi(Env("ZELT_EXIT_AFTER_FRAMES").c_str());
    h.screenshot_path = Env("ZELT_SCREENSHOT");
    ReadFrameScreenshots(&h);
    h.input_script_path = Env("ZELT_INPUT");
    h.audio_peaks_path = Env("ZELT_AUDIO_PEAKS");
    h.debug_text_path = Env("ZELT_DEBUG_TEXT");
    return h;
  }();
  return settings;
}

// Registering a verb again replaces its earlier handler.
void RegisterScriptVerb(const std::string& verb, ScriptVerbHandler handler) {
  VerbHandlers()[verb] = std::move(handler);
}

// Lines of frames that were passed over still run: with lines at 3, 5 and 9 and a frame_count of
// 6, the first two run and next becomes 2. Returns true when a "close" was due, after the other
// due lines have run as well.
bool RunDueScriptLines(int64_t frame_count) {
  Script& s = TheScript();
  if (!s.loaded) LoadScript(&s);
  bool close = false;
  while (s.next < s.lines.size() && s.lines[s.next].frame <= frame_count) {
    const ScriptLine& l = s.lines[s.next++];
    if (l.verb == "close") {
      close = true;
      continue;
    }
    auto it = VerbHandlers().find(l.verb);
    if (it != VerbHandlers().end()) {
      it->second(l.rest);
    } else {
      std::fprintf(stderr, "ZELT_INPUT: event '%s' is not handled\n", l.verb.c_str());
    }
  }
  return close;
}

// A fresh Script is not loaded, so the next RunDueScriptLines reads the file again and starts from
// its first line.
void ResetScript() { TheScript() = Script{}; }

}  // namespace platform::internal
