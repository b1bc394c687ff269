/*
 * Gathers the three KV_VERSION macros into one TVersion for callers.
 */
#include "kvMath/Version.h"

namespace kv {

TVersion Version() { return {KV_VERSION_MAJOR, KV_VERSION_MINOR, KV_VERSION_PATCH}; }

} // namespace kv
