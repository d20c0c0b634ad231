/*
 * Keeps the program's one host pointer, which is not owned here; null means none.
 */
#include "platform/mfc/CommonDialogHost.h"

namespace {

CommonDialogHost* g_host = nullptr;

} // namespace

CommonDialogHost* SetCommonDialogHost(CommonDialogHost* host)
{
    CommonDialogHost* previous = g_host;
    g_host = host;
    return previous;
}

CommonDialogHost* GetCommonDialogHost()
{
    return g_host;
}
