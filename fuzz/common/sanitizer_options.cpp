// Built into every fuzz target. The allocator keeps the memory that inputs free instead
// of handing it back to the system every few seconds: handing it back flushed the page
// tables, and the next inputs took page faults to map it again, a sixth of the event
// command target's time. The quarantine and the fuzzer's memory limits still bound it.
// An ASAN_OPTIONS setting still overrides this.
extern "C" const char* __asan_default_options() { return "allocator_release_to_os_interval_ms=-1"; }
