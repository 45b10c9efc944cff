#pragma once

#include <gio/gio.h>

/// How long a desktop may take to answer one call, in milliseconds.
inline constexpr int kSessionBusTimeout = 10000;

/// A connection of its own to the user's session bus, or null when there is none. GIO's
/// shared connection would end the whole process if the bus went away during a call.
inline GDBusConnection* SessionBus() {
    g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return nullptr;
    return g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}
