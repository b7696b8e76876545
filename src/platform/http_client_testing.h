#pragma once
// Hooks into the HTTP client, for tests only.

#include <string>

namespace platform::testing {

// Limits for requests created from now on; 0 restores a default.
void SetHttpLimits(int connect_timeout_ms, int stall_timeout_ms);
// A PEM file of one more certificate authority to trust, beside the system's store
// (empty: none).
void SetHttpExtraCaFile(const std::string& path);

}  // namespace platform::testing
