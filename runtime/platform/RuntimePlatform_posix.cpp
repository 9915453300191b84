/*
 * Implements the platform calls for non-Windows builds: a fixed 96 DPI, flushing C stdio before
 * resyncing iostreams, the X11 parent and geometry of an embedded window when XCB support is
 * compiled in, and the folder of a loaded module found through dladdr.
 */
#include "runtime/platform/RuntimePlatform.h"

#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <iostream>

#if CORVANI_RUNTIME_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace runtime::platform {

// Linux scales through the toolkit; a monitor has no DPI of its own here.
std::uint32_t monitorDpi(void*) { return 96; }

void resyncOutputStreams()
{
    // Flushing first sends out text that is already buffered, so it stays ahead of later output.
    std::fflush(stdout);
    std::fflush(stderr);
    std::ios::sync_with_stdio(true);
}

std::optional<HostPlacement> hostPlacement(std::uintptr_t window)
{
#if CORVANI_RUNTIME_XCB
    // Only X11 has foreign windows to be put into; other platforms (offscreen, Wayland) do not.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window)
        return std::nullopt;
    const auto id = xcb_window_t(window);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    xcb_get_geometry_reply_t* geometry =
        tree ? xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr) : nullptr;
    std::optional<HostPlacement> placement;
    // A parent equal to the root marks a top-level window, which gets no placement; either reply
    // failing also gives none.
    if (tree && geometry && tree->parent != XCB_NONE && tree->parent != tree->root)
        placement = HostPlacement{tree->parent, geometry->x, geometry->y, geometry->width, geometry->height};
    // xcb allocates its replies with malloc, and free does nothing with a null one.
    std::free(geometry);
    std::free(tree);
    return placement;
#else
    (void)window;
    return std::nullopt;
#endif
}

std::filesystem::path moduleFolder(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace runtime::platform
