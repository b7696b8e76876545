/*
 * Opens two connections to the X server: one creates, disables and frees the recording context,
 * the other carries the recorded data. Enabling the context returns at once, so Intercept runs
 * only while a caller processes replies, on that caller's thread. Counting therefore empties the
 * data connection first, then polls it until the span is over. When setup fails, the context stays
 * zero and counts come back all zero.
 */
#include "request_recorder.h"

#include <X11/extensions/record.h>

#include <thread>

namespace real_window {
namespace {

void Intercept(XPointer closure, XRecordInterceptData* data) {
  auto* counts = reinterpret_cast<RequestRecorder::Counts*>(closure);
  // A request's first byte is its major opcode: QueryKeymap, 44, adds one to by_opcode[44]. The
  // start and end notices have other categories and are passed over.
  if (data->category == XRecordFromClient && data->data_len > 0) ++counts->by_opcode[data->data[0]];
  XRecordFreeData(data);
}

}  // namespace

RequestRecorder::RequestRecorder(const std::string& display_name, Window window) {
  control_ = XOpenDisplay(display_name.c_str());
  data_ = XOpenDisplay(display_name.c_str());
  int major = 0, minor = 0;
  if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor)) {
    failure_ = "the X server records no requests (no RECORD extension)";
    return;
  }
  XRecordRange* range = XRecordAllocRange();
  if (!range) {
    failure_ = "no memory for a record range";
    return;
  }
  // Every request: the core ones and every extension's.
  range->core_requests.first = 1;
  range->core_requests.last = 127;
  range->ext_requests.ext_major.first = 128;
  range->ext_requests.ext_major.last = 255;
  range->ext_requests.ext_minor.first = 0;
  range->ext_requests.ext_minor.last = 0xFFFF;
  XRecordClientSpec client = window;
  context_ = XRecordCreateContext(control_, 0, &client, 1, &range, 1);
  XFree(range);
  // Requests on two connections have no order between them: the context must exist on the server
  // before data_ enables it.
  XSync(control_, False);
  if (context_ == 0 || !XRecordEnableContextAsync(data_, context_, Intercept, reinterpret_cast<XPointer>(&counts_))) {
    failure_ = "the X server would not record the program's requests";
    context_ = 0;
  }
}

RequestRecorder::~RequestRecorder() {
  if (context_) {
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    XRecordProcessReplies(data_);
    XRecordFreeContext(control_, context_);
    XSync(control_, False);
  }
  if (data_) XCloseDisplay(data_);
  if (control_) XCloseDisplay(control_);
}

RequestRecorder::Counts RequestRecorder::Count(std::chrono::milliseconds span) {
  if (!context_) return {};
  // What came before the span is not counted.
  XRecordProcessReplies(data_);
  counts_ = {};
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    XRecordProcessReplies(data_);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Takes in what arrived during the last sleep.
  XRecordProcessReplies(data_);
  return counts_;
}

}  // namespace real_window
