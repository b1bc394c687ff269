#include "app/gui/GuiResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the resource's initialiser where it stands: it must
// stand outside every namespace.
static void InitGuiQrc() { Q_INIT_RESOURCE(gui); }

namespace kv {

void InitGuiResources() { InitGuiQrc(); }

} // namespace kv
