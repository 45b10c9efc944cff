// Stands in for the KDE Plasma shell on a private session bus: owns org.kde.plasmashell,
// answers org.kde.PlasmaShell.evaluateScript and writes each script it receives to the
// file its argument names (through a temporary name, so a file that exists is complete).
// Prints the bus's address once it owns the name; ends when its standard input closes.
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char kInterface[] =
    "<node><interface name='org.kde.PlasmaShell'>"
    "<method name='evaluateScript'><arg type='s' direction='in'/><arg type='s' direction='out'/></method>"
    "</interface></node>";

std::string recordFile;

void Call(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
          GDBusMethodInvocation* invocation, gpointer) {
    const char* script = nullptr;
    g_variant_get(parameters, "(&s)", &script);
    const std::string partial = recordFile + ".part";
    g_file_set_contents(partial.c_str(), script, -1, nullptr);
    std::rename(partial.c_str(), recordFile.c_str());
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", ""));
}

gboolean InputClosed(gint, GIOCondition, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    recordFile = argv[1];
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return 1;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    const GDBusInterfaceVTable vtable{Call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/PlasmaShell", node->interfaces[0], &vtable, nullptr, nullptr, nullptr);
    g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.kde.plasmashell", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
    if (!owned) return 1;
    std::printf("%s\n", std::getenv("DBUS_SESSION_BUS_ADDRESS"));
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_fd_add(0, static_cast<GIOCondition>(G_IO_HUP | G_IO_IN | G_IO_ERR), InputClosed, loop);
    g_main_loop_run(loop);
    return 0;
}
