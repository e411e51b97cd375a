// The launcher dialog on GTK 3: widgets bound to the launcher's model. Every
// rule (command lines, lists, control states, discovery) lives in the model;
// this file only reads widgets into it and copies its answers back.

#include "launcher/dialog.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "launcher/control_state.h"
#include "launcher/discovery_host.h"
#include "launcher/discovery_search.h"
#include "launcher/file_lists.h"
#include "launcher/host_list.h"
#include "launcher/launch_options.h"
#include "platform/dir_list.h"
#include "platform/net_interfaces.h"
#include "platform/process.h"
#include "platform/udp_socket.h"

namespace {

const char* const LAUNCHER_TITLE = "Vorbix launcher v1.0";
const char* const LAUNCHER_ABOUT = "Vorbix - a 3D arena game. README.md beside the game tells how to play.";
const char* const LAUNCHER_DEFAULT_SERVER_NAME = "Vorbix server";
const char* const LAUNCHER_DEFAULT_ADDRESS = "127.0.0.1";
const char* const LAUNCHER_NETWORK_CAPTION = "DirectPlay Sample";
const guint LAUNCHER_POLL_MS = 200;

// The list columns: what is shown, and the exact name passed on (a file
// name need not be valid UTF-8).
enum { COLUMN_TEXT, COLUMN_VALUE, COLUMN_COUNT };

// One started game. The entry owns the process object, and erasing it in onPoll destroys that
// object; the flag marks the game whose end must also withdraw the advertised session.
struct CChild {
    std::unique_ptr<CChildProcess> m_pProcess;
    bool m_bHostedGame;
};

struct CDialog;

// A button's action, run from the main loop rather than inside the click:
// an accessibility client's "press" (a D-Bus call) then returns at once
// instead of waiting inside a message box that the action opens.
struct CButtonAction {
    void (*m_pRun)(CDialog&);
    CDialog* m_pDialog;
};

// The state of one dialog, which lives on runLauncherDialog's stack. Signal handlers, queued
// actions and the poll timer hold its plain address, so it must stay in place until gtk_main has
// returned. The widget pointers are borrowed: they are set while the window is built, and the
// window owns the widgets.
struct CDialog {
    bool m_bClosed = false;
    // Held through unique_ptr because each button's signal keeps the raw address of its action:
    // the vector may move its pointers when it grows, but the objects stay where they are.
    std::vector<std::unique_ptr<CButtonAction>> m_actions;
    GtkWidget* m_pWindow = nullptr;
    GtkWidget* m_apSize[3] = {nullptr, nullptr, nullptr};
    GtkWidget* m_pFullscreen = nullptr;
    GtkWidget* m_pUseLevel = nullptr;
    GtkWidget* m_pLevels = nullptr;
    GtkWidget* m_pTcpOnly = nullptr;
    GtkWidget* m_pReplays = nullptr;
    GtkWidget* m_pKnowWhere = nullptr;
    GtkWidget* m_pAddress = nullptr;
    GtkWidget* m_pHosts = nullptr;
    GtkWidget* m_pSearch = nullptr;
    GtkWidget* m_pJoin = nullptr;
    GtkWidget* m_pStatus = nullptr;
    GtkWidget* m_pServerName = nullptr;
    GtkWidget* m_pHost = nullptr;

    CLauncherState m_state;
    CHostList m_hosts;
    CDiscoveryHost m_discovery;
    std::vector<CChild> m_children;
    // Source id of the poll timer, 0 while none runs; launch tests it so that several games share
    // one timer.
    guint m_uTimer = 0;
};

// The Windows-style "&" mnemonic of the system's texts, as GTK writes it.
std::string mnemonic(const std::string& text)
{
    std::string out;
    // "&Host..." becomes "_Host...", which GTK shows with the H as the access key.
    for (const char c : text)
        out += c == '&' ? '_' : c;
    return out;
}

void showBox(GtkWidget* owner, const char* caption, const std::string& text, GtkMessageType type)
{
    std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
    GtkWidget* box = gtk_message_dialog_new(owner ? GTK_WINDOW(owner) : nullptr, GTK_DIALOG_MODAL, type,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption);
    // A message box reads as its kind ("Information") unless told: the
    // caption is what it is about.
    atk_object_set_name(gtk_widget_get_accessible(box), caption);
    // Runs a nested main loop until the box is answered. Timers and idle actions can still run
    // meanwhile, so a caller must have its state in order before it shows a box.
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

// A failure of the discovery layer: the message and the system's code.
void showNetworkError(CDialog& d, const std::string& text, int code)
{
    char line[256];
    // A zero code means that there is none to show. Otherwise it follows in hexadecimal: code 98
    // after "Failed to host a new session" ends the line with "0x62". A line that does not fit the
    // buffer is cut.
    if (code != 0)
        std::snprintf(line, sizeof(line), "%s:  0x%X", text.c_str(), static_cast<unsigned>(code));
    else
        std::snprintf(line, sizeof(line), "%s", text.c_str());
    showBox(d.m_pWindow, LAUNCHER_NETWORK_CAPTION, line, GTK_MESSAGE_ERROR);
}

GtkWidget* newList(const char* accessibleName)
{
    GtkListStore* store = gtk_list_store_new(COLUMN_COUNT, G_TYPE_STRING, G_TYPE_STRING);
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    // The view holds its own reference to the store, so after this one is dropped the store lives
    // exactly as long as the view needs it.
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    // A line longer than the list is cut with an ellipsis: the list, and so
    // the dialog, never widens for what a file name or a peer's answer holds.
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "", text, "text", COLUMN_TEXT, nullptr);
    atk_object_set_name(gtk_widget_get_accessible(view), accessibleName);
    return view;
}

GtkWidget* scrolled(GtkWidget* child, int height)
{
    GtkWidget* s = gtk_scrolled_window_new(nullptr, nullptr);
    // Its width is the dialog's, never its lines'; the vertical bar is a
    // real one, shown whenever the lines do not fit, not an overlay that
    // only a moving pointer reveals.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s), GTK_POLICY_EXTERNAL, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(s), FALSE);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(s), GTK_SHADOW_IN);
    gtk_widget_set_size_request(s, -1, height);
    gtk_widget_set_vexpand(s, TRUE);
    gtk_container_add(GTK_CONTAINER(s), child);
    return s;
}

GtkListStore* storeOf(GtkWidget* list)
{
    return GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(list)));
}

// Replaces the whole content, which also drops the selection; a caller that wants to keep it must
// read it first and select again, as fillLevelList does.
void setLines(GtkWidget* list, const std::vector<std::string>& values)
{
    GtkListStore* store = storeOf(list);
    gtk_list_store_clear(store);
    for (const std::string& v : values) {
        // GTK shows only valid UTF-8, so the shown copy has its bad bytes replaced, while the
        // value column keeps the original bytes, by which a file can be found again. The store
        // copies both strings, so the temporary can be freed at once.
        gchar* shown = g_utf8_make_valid(v.c_str(), static_cast<gssize>(v.size()));
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        gtk_list_store_set(store, &iter, COLUMN_TEXT, shown, COLUMN_VALUE, v.c_str(), -1);
        g_free(shown);
    }
}

// The value of the selected line; false when nothing is selected.
bool selectedValue(GtkWidget* list, std::string& value)
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), &model, &iter))
        return false;
    gchar* text = nullptr;
    // The model hands out a newly allocated copy, so it is freed below; an unset value reads as
    // null and becomes an empty string.
    gtk_tree_model_get(model, &iter, COLUMN_VALUE, &text, -1);
    value = text ? text : "";
    g_free(text);
    return true;
}

// Without the white space a paste or a slip of the thumb adds at its ends.
std::string trimmed(const std::string& text)
{
    const char* const space = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Shows one line in place of the hosts. The callers here pass false, so a message is greyed and
// the user cannot select it as if it were a host.
void showHostLine(CDialog& d, const std::string& line, bool enabled)
{
    setLines(d.m_pHosts, {line});
    gtk_widget_set_sensitive(d.m_pHosts, enabled);
}

// Selects the line whose value is `value`; false when there is none.
bool selectValue(GtkWidget* list, const std::string& value)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, COLUMN_VALUE, &text, -1);
        const bool same = text && value == text;
        g_free(text);
        if (same) {
            gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), &iter);
            return true;
        }
    }
    return false;
}

// Refilled after a game ends (it may have written a level): the level the
// player chose stays chosen while its file is still there.
void fillLevelList(CDialog& d)
{
    std::string chosen;
    const bool wasChosen = selectedValue(d.m_pLevels, chosen);
    std::vector<std::string> names;
    const bool found = listLevelNames(names);
    setLines(d.m_pLevels, names);
    if (wasChosen)
        selectValue(d.m_pLevels, chosen);
    // The box has no owner because the first call comes before the window is shown. It opens last,
    // so the list already has its new content while the box's own loop runs.
    if (!found)
        showBox(nullptr, "Warning", "Cannot find levels directory", GTK_MESSAGE_WARNING);
}

void fillReplayList(CDialog& d)
{
    setLines(d.m_pReplays, listReplayNames());
}

void readToggles(CDialog& d)
{
    d.m_state.m_bKnowWhere = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.m_pKnowWhere));
    d.m_state.m_bUseLevel = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.m_pUseLevel));
}

// Copies the model's control state onto the widgets. The host list's line
// is only replaced when the hosting state changes: a tick in a check box
// keeps the hosts a search found.
void refreshControls(CDialog& d, bool hostingChanged)
{
    // The toggles are read first because controlState works from d.m_state, not from the widgets.
    // The hosting and running flags are not read here: callers set them beforehand.
    readToggles(d);
    const CControlState c = controlState(d.m_state);
    gtk_label_set_text(GTK_LABEL(d.m_pStatus), c.m_sStatus.c_str());
    if (hostingChanged) {
        showHostLine(d, c.m_sHostListLine, false);
        if (!c.m_sHostButton.empty())
            gtk_button_set_label(GTK_BUTTON(d.m_pHost), mnemonic(c.m_sHostButton).c_str());
    }
    gtk_widget_set_sensitive(d.m_pSearch, c.m_bSearchEnabled);
    gtk_widget_set_sensitive(d.m_pAddress, c.m_bAddressEnabled);
    gtk_widget_set_sensitive(d.m_pLevels, c.m_bLevelListEnabled);
    // A greyed list would still keep its selected row; clearing it means that unticking "Use
    // level" also forgets the chosen level.
    if (!c.m_bLevelListEnabled)
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(d.m_pLevels)));
    gtk_widget_set_sensitive(d.m_pHost, c.m_bHostJoinEnabled);
    gtk_widget_set_sensitive(d.m_pJoin, c.m_bHostJoinEnabled);
}

CLaunchOptions readOptions(CDialog& d)
{
    CLaunchOptions o;
    // The active button's index is cast to ELaunchSize, just as buildGameSetup indexes the buttons
    // by LAUNCH_SIZE_1024, so the order of the buttons and the values of the enum must agree.
    for (int i = 0; i < 3; ++i)
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.m_apSize[i])))
            o.m_eSize = static_cast<ELaunchSize>(i);
    o.m_bFullscreen = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.m_pFullscreen));
    o.m_bUseLevel = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.m_pUseLevel));
    if (o.m_bUseLevel)
        selectedValue(d.m_pLevels, o.m_sLevel);
    o.m_bTcpOnly = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.m_pTcpOnly));
    return o;
}

// Called when the hosted game ends, when its launch fails, and when onHost runs during hosting.
// The state is cleared before the refresh, because the status text, the host line and the Search
// button follow from it.
void stopHosting(CDialog& d)
{
    d.m_discovery.stop();
    d.m_state.m_bHosting = false;
    d.m_state.m_sHostedName.clear();
    refreshControls(d, true);
}

// Timer callback that removes finished games from the list. GLib repeats it until it returns
// G_SOURCE_REMOVE, which happens once no child is left.
gboolean onPoll(gpointer data)
{
    CDialog& d = *static_cast<CDialog*>(data);
    // Erasing moves the next child into index i, so i advances only past a running one. With two
    // games of which the first has ended, the second is looked at next, again at i = 0.
    for (size_t i = 0; i < d.m_children.size();) {
        const CChildProcess::EState s = d.m_children[i].m_pProcess->poll();
        if (s == CChildProcess::CHILD_RUNNING) {
            ++i;
            continue;
        }
        if (s == CChildProcess::CHILD_ENDED)
            std::fprintf(stderr, "launcher: game %ld ended with %d\n", d.m_children[i].m_pProcess->id(),
                         d.m_children[i].m_pProcess->exitCode());
        // Read before the erase destroys the entry. Only the end of a hosted game withdraws the
        // session; the end of a replay or a joined game does not.
        const bool hosted = d.m_children[i].m_bHostedGame;
        d.m_children.erase(d.m_children.begin() + static_cast<long>(i));
        if (hosted && d.m_state.m_bHosting)
            stopHosting(d);
    }
    // While another child is still running, the game-running flag stays set, which keeps Host and
    // Join disabled, and the lists are not read again yet.
    if (!d.m_children.empty())
        return G_SOURCE_CONTINUE;
    // Cleared before the lists are refilled: fillLevelList may open a box, and a queued action
    // that launches a game from the box's loop must see that it needs a new timer. This one ends
    // with the return below.
    d.m_uTimer = 0;
    d.m_state.m_bGameRunning = false;
    refreshControls(d, false);
    // The game may have written a new replay (or level).
    fillLevelList(d);
    fillReplayList(d);
    return G_SOURCE_REMOVE;
}

// Shared by the actions that start a game. When the process cannot be started, it tells the user
// and returns false without having changed the dialog's state, so onHost only has its own hosting
// to undo.
bool launch(CDialog& d, const std::vector<std::string>& arguments, bool hostedGame)
{
    std::fprintf(stdout, "launcher: %s\n", commandLineText(arguments).c_str());
    std::fflush(stdout);
    // The game beside the launcher, never one that happens to sit in the
    // working directory.
    const std::string program = executableDirectory() + "/vorbix";
    std::unique_ptr<CChildProcess> child(new CChildProcess());
    if (!child->start(program, arguments)) {
        showBox(nullptr, "Error", "Cannot launch Vorbix !", GTK_MESSAGE_WARNING);
        return false;
    }
    d.m_children.push_back(CChild{std::move(child), hostedGame});
    d.m_state.m_bGameRunning = true;
    if (d.m_uTimer == 0)
        d.m_uTimer = g_timeout_add(LAUNCHER_POLL_MS, onPoll, &d);
    refreshControls(d, false);
    return true;
}

void onPlay(CDialog& d)
{
    launch(d, playArguments(readOptions(d)), false);
    // Destroying the window fires onDestroy, which ends the main loop. It has to come after
    // launch, since the options are read from the window's widgets.
    gtk_widget_destroy(d.m_pWindow);
}

void onWatchReplay(CDialog& d)
{
    std::string file;
    if (!selectedValue(d.m_pReplays, file)) {
        showBox(d.m_pWindow, "No replay selected", "Please select a replay first.", GTK_MESSAGE_INFO);
        return;
    }
    if (file.empty()) {
        showBox(d.m_pWindow, "Error", "Cannot read replay data.", GTK_MESSAGE_WARNING);
        return;
    }
    launch(d, replayArguments(file, readOptions(d)), false);
}

void onSearch(CDialog& d)
{
    readToggles(d);
    const std::string typed = trimmed(gtk_entry_get_text(GTK_ENTRY(d.m_pAddress)));
    // The old hosts leave both the widget and the model before anything can fail, so Join cannot
    // pick a host from an earlier search.
    setLines(d.m_pHosts, {});
    d.m_hosts.clear();

    std::vector<std::uint32_t> targets;
    // A typed address is searched alone; without the tick, or with an entry of only white space,
    // the broadcast addresses are used instead.
    if (d.m_state.m_bKnowWhere && !typed.empty()) {
        std::uint32_t address = 0;
        if (!parseDottedAddress(typed, address)) {
            showNetworkError(d, "Failed Creating Host Address", 0);
            showHostLine(d, "Could not create given address", false);
            return;
        }
        targets.push_back(address);
    } else {
        targets = listBroadcastAddresses();
    }
    int error = 0;
    bool socketMade = false;
    // The socketMade flag separates the two failures: without a socket the list is left empty, and
    // with one it says that the search went wrong.
    if (!runSearch(targets, DISCOVERY_PORT, CSearchTiming(), d.m_hosts, error, socketMade)) {
        if (!socketMade) {
            showNetworkError(d, "Failed creating device address", error);
        } else {
            showNetworkError(d, "Failed Enumerating the Hosts", error);
            showHostLine(d, "Error occurred during search.", false);
        }
        return;
    }
    const std::vector<std::string> lines = d.m_hosts.lines();
    if (lines.empty()) {
        showHostLine(d, "No hosts found.", false);
        return;
    }
    setLines(d.m_pHosts, lines);
    gtk_widget_set_sensitive(d.m_pHosts, TRUE);
}

void onJoin(CDialog& d)
{
    std::string line;
    if (!selectedValue(d.m_pHosts, line)) {
        showBox(d.m_pWindow, "No host selected", "Please select a host first.", GTK_MESSAGE_INFO);
        return;
    }
    std::string address;
    // The address is taken back out of the selected line's text, so the format of the lines from
    // CHostList and this parser must agree.
    if (!readHostAddress(line, address)) {
        showBox(d.m_pWindow, "Error", "Cannot read host data.", GTK_MESSAGE_WARNING);
        return;
    }
    launch(d, joinArguments(address, readOptions(d)), false);
}

void onHost(CDialog& d)
{
    if (d.m_state.m_bHosting) {
        stopHosting(d);
        return;
    }
    // The entry has the same limit; utf8Prefix applies it again and cuts only between whole
    // characters, so the state and the advertisement get the same name.
    const std::string name =
        utf8Prefix(gtk_entry_get_text(GTK_ENTRY(d.m_pServerName)), DISCOVERY_NAME_MAX_CHARS);
    // Searchers refuse such a name; hosting with it would hide the game.
    if (!isShowableName(name)) {
        showBox(d.m_pWindow, "Error", "A server name cannot hold control, format or text direction characters.",
                GTK_MESSAGE_WARNING);
        return;
    }
    int error = 0;
    // The session is advertised before the game starts. If this fails, no game has been launched
    // yet; if the launch fails later, stopHosting takes the session back.
    if (!d.m_discovery.start(DISCOVERY_PORT, name, error)) {
        showNetworkError(d, "Failed to host a new session", error);
        return;
    }
    d.m_state.m_bHosting = true;
    d.m_state.m_sHostedName = name;
    refreshControls(d, true);
    if (!launch(d, hostArguments(readOptions(d)), true))
        stopHosting(d);
}

void onToggle(GtkToggleButton*, gpointer data)
{
    refreshControls(*static_cast<CDialog*>(data), false);
}

void onExit(CDialog& d)
{
    gtk_widget_destroy(d.m_pWindow);
}

gboolean runAction(gpointer data)
{
    const CButtonAction& a = *static_cast<CButtonAction*>(data);
    // A click may still be queued when the window is destroyed. Its action would then use dead
    // widgets, so it is dropped; the flag can be read because CDialog outlives the window.
    if (!a.m_pDialog->m_bClosed)
        a.m_pRun(*a.m_pDialog);
    return G_SOURCE_REMOVE;
}

void onClicked(GtkButton*, gpointer data)
{
    g_idle_add(runAction, data);
}

void connectAction(CDialog& d, GtkWidget* button, void (*run)(CDialog&))
{
    d.m_actions.emplace_back(new CButtonAction{run, &d});
    g_signal_connect(button, "clicked", G_CALLBACK(onClicked), d.m_actions.back().get());
}

void onDestroy(GtkWidget*, gpointer data)
{
    static_cast<CDialog*>(data)->m_bClosed = true;
    gtk_main_quit();
}

GtkWidget* frame(const char* title, GtkWidget* child)
{
    GtkWidget* f = gtk_frame_new(title);
    // The padding goes on the child, since a border set on the frame itself would lie outside its
    // line.
    gtk_container_set_border_width(GTK_CONTAINER(child), 6);
    gtk_container_add(GTK_CONTAINER(f), child);
    return f;
}

GtkWidget* vbox()
{
    return gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
}

void pack(GtkWidget* box, GtkWidget* child, bool expand = false)
{
    gtk_box_pack_start(GTK_BOX(box), child, expand, expand, 0);
}

GtkWidget* leftLabel(const char* text)
{
    GtkWidget* l = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(l), 0.0f);
    return l;
}

GtkWidget* labelledEntry(GtkWidget* box, const char* label, const char* text, int maxChars)
{
    GtkWidget* l = leftLabel(label);
    GtkWidget* e = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(e), text);
    if (maxChars > 0)
        gtk_entry_set_max_length(GTK_ENTRY(e), maxChars);
    gtk_label_set_mnemonic_widget(GTK_LABEL(l), e);
    atk_object_set_name(gtk_widget_get_accessible(e), label);
    pack(box, l);
    pack(box, e);
    return e;
}

GtkWidget* buildGameSetup(CDialog& d)
{
    GtkWidget* box = vbox();
    GtkWidget* sizes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    static const char* const SIZE_LABELS[] = {"640x480", "800x600", "1024x768"};
    for (int i = 0; i < 3; ++i) {
        // The null group starts a new radio group and the later buttons join it through button 0,
        // so that one must be made first. Being in one group, only one size can be active for
        // readOptions to find.
        d.m_apSize[i] = i == 0 ? gtk_radio_button_new_with_label(nullptr, SIZE_LABELS[i])
                               : gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(d.m_apSize[0]),
                                                                             SIZE_LABELS[i]);
        pack(sizes, d.m_apSize[i]);
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.m_apSize[LAUNCH_SIZE_1024]), TRUE);
    pack(box, sizes);
    d.m_pFullscreen = gtk_check_button_new_with_label("Fullscreen");
    pack(box, d.m_pFullscreen);
    d.m_pUseLevel = gtk_check_button_new_with_label("Use level");
    // From here on a change of the box runs refreshControls, which uses widgets that are built
    // later, so nothing may tick it before buildWindow is done.
    g_signal_connect(d.m_pUseLevel, "toggled", G_CALLBACK(onToggle), &d);
    pack(box, d.m_pUseLevel);
    d.m_pLevels = newList("Levels");
    pack(box, scrolled(d.m_pLevels, 90), true);
    GtkWidget* play = gtk_button_new_with_label("Play !");
    connectAction(d, play, onPlay);
    pack(box, play);
    d.m_pTcpOnly = gtk_check_button_new_with_label("Use TCP only (if your network blocks UDP packets)");
    pack(box, d.m_pTcpOnly);
    return frame("Game Setup", box);
}

GtkWidget* buildReplays(CDialog& d)
{
    GtkWidget* box = vbox();
    d.m_pReplays = newList("Replays");
    pack(box, scrolled(d.m_pReplays, 70), true);
    GtkWidget* watch = gtk_button_new_with_label("Watch replay !");
    connectAction(d, watch, onWatchReplay);
    pack(box, watch);
    return frame("Replays", box);
}

GtkWidget* buildNetwork(CDialog& d)
{
    GtkWidget* join = vbox();
    d.m_pKnowWhere = gtk_check_button_new_with_label("I know where to search !");
    g_signal_connect(d.m_pKnowWhere, "toggled", G_CALLBACK(onToggle), &d);
    pack(join, d.m_pKnowWhere);
    d.m_pAddress = labelledEntry(join, "Search Address:", LAUNCHER_DEFAULT_ADDRESS, 15);
    pack(join, leftLabel("Detected hosts:"));
    d.m_pHosts = newList("Detected hosts:");
    pack(join, scrolled(d.m_pHosts, 80), true);
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    d.m_pSearch = gtk_button_new_with_mnemonic("_Search");
    connectAction(d, d.m_pSearch, onSearch);
    d.m_pJoin = gtk_button_new_with_label("Join !");
    connectAction(d, d.m_pJoin, onJoin);
    gtk_box_pack_start(GTK_BOX(buttons), d.m_pSearch, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(buttons), d.m_pJoin, TRUE, TRUE, 0);
    pack(join, buttons);

    GtkWidget* host = vbox();
    // Stands only until the first refreshControls, which writes the status from the model and also
    // relabels the Host button.
    d.m_pStatus = leftLabel("Server not running");
    gtk_label_set_ellipsize(GTK_LABEL(d.m_pStatus), PANGO_ELLIPSIZE_END);
    atk_object_set_name(gtk_widget_get_accessible(d.m_pStatus), "Hosting status");
    pack(host, d.m_pStatus);
    d.m_pServerName = labelledEntry(host, "Server name", LAUNCHER_DEFAULT_SERVER_NAME, DISCOVERY_NAME_MAX_CHARS);
    d.m_pHost = gtk_button_new_with_mnemonic("Host !");
    connectAction(d, d.m_pHost, onHost);
    pack(host, d.m_pHost);

    GtkWidget* box = vbox();
    pack(box, frame("Join a game server", join), true);
    pack(box, frame("Create a server - host a game", host));
    return frame("Network game", box);
}

// Creates the widgets and stores in d those that are needed later. It shows nothing and fills no
// list; runLauncherDialog does both afterwards.
void buildWindow(CDialog& d)
{
    d.m_pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(d.m_pWindow), LAUNCHER_TITLE);
    // The icon sits beside the program, as the game's data does.
    const std::string icon = executableDirectory() + "/vorbix.png";
    GError* error = nullptr;
    // A missing or unreadable icon does not stop the launcher: the error is freed and the icon
    // theme is asked for "vorbix" instead.
    if (!gtk_window_set_icon_from_file(GTK_WINDOW(d.m_pWindow), icon.c_str(), &error)) {
        g_clear_error(&error);
        gtk_window_set_icon_name(GTK_WINDOW(d.m_pWindow), "vorbix");
    }
    gtk_container_set_border_width(GTK_CONTAINER(d.m_pWindow), 8);
    g_signal_connect(d.m_pWindow, "destroy", G_CALLBACK(onDestroy), &d);

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
    GtkWidget* left = vbox();
    pack(left, buildGameSetup(d), true);
    pack(left, buildReplays(d), true);
    gtk_grid_attach(GTK_GRID(grid), left, 0, 0, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), buildNetwork(d), 1, 0, 1, 1);

    GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* about = leftLabel(LAUNCHER_ABOUT);
    gtk_box_pack_start(GTK_BOX(bottom), about, TRUE, TRUE, 0);
    GtkWidget* exitButton = gtk_button_new_with_mnemonic("E_xit");
    connectAction(d, exitButton, onExit);
    gtk_box_pack_end(GTK_BOX(bottom), exitButton, FALSE, FALSE, 0);
    gtk_grid_attach(GTK_GRID(grid), bottom, 0, 1, 2, 1);
    gtk_container_add(GTK_CONTAINER(d.m_pWindow), grid);
}

// Discovery needs IPv4 datagram sockets; without them the launcher cannot
// do its network part and says so before it shows anything.
bool networkAvailable(CDialog& d)
{
    CUdpSocket probe;
    if (probe.open(0))
        return true;
    // No window exists yet, so m_pWindow is null and both boxes appear without an owner. The first
    // passes on the socket's error code; the second passes 0 and shows none.
    showNetworkError(d,
                     "Failed validating CLSID_DP8SP_TCPIP.\n\nYou must have TCP/IP installed on yourcomputer to "
                     "play Vorbix in network.",
                     probe.lastError());
    showNetworkError(d, "Failed to initialize DirectPlay.\n\nThe sample will now exit.", 0);
    return false;
}

}  // namespace

int runLauncherDialog(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    CDialog d;
    if (!networkAvailable(d))
        return 1;
    // The lists and controls exist only after this call. The refresh with true then writes the
    // first host line and button label, and showing the window comes last, so the dialog appears
    // already filled.
    buildWindow(d);
    fillLevelList(d);
    fillReplayList(d);
    refreshControls(d, true);
    gtk_widget_show_all(d.m_pWindow);
    gtk_main();
    // Closing the dialog withdraws the advertisement; a running game goes on.
    d.m_discovery.stop();
    return 0;
}
