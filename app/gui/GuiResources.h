#pragma once

namespace kv {

// Registers the window's pictures (a static library's resources are registered by hand).
void InitGuiResources();

} // namespace kv
