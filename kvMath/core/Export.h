#pragma once

// The shared libraries export their public headers' declarations and nothing
// else: they are built with hidden visibility, and each public header opens
// the namespace as `namespace kv KV_API`.
#define KV_API __attribute__((visibility("default")))
