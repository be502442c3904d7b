/*
 * Generates three enums and one lookup table from three macro lists, so a name, its number and its
 * kinds are written once and cannot drift apart. Each list applies a macro X to its entries: first
 * VELINTO_ID_ENUMERATOR turns them into enumerators, then the entry macros turn them into table
 * rows. The numbers are also the keys of the module files, as line ids in strings.tsv and as file
 * names such as menus/128.json, so changing a number here means changing it in the English and
 * French modules too.
 */
#pragma once

// Every resource id of the program, each under one name: string-table entries, commands,
// menus, toolbars, accelerator tables, dialog templates, icons and the splash picture. Code
// names an id from here, never as a bare number or a constant of its own; the test of the
// English module reads these lists and checks that the module holds each id.

// Where a resource of an id lives; one id may name several (IDR_MAINFRAME is the main menu,
// toolbar, accelerator table and icon).
enum EResourceKind : unsigned
{
    // Each kind is a single bit, so that kinds combine with | and are tested with &.
    // IDR_MAINFRAME, for example, carries 4 + 8 + 16 + 64 = 92. A further kind needs the next
    // unused bit, 1u << 8.
    RK_STRING = 1u << 0,       // strings.tsv
    // The prompt is looked up in the string table under the command's own number, so commands and
    // strings draw on one range of numbers and must not collide.
    RK_COMMAND = 1u << 1,      // a menu, toolbar or accelerator entry, and its prompt string
    // The file name is the decimal id: IDR_USER_MENU, 135, is read from menus/135.json.
    RK_MENU = 1u << 2,         // menus/<id>.json
    // Also given to ids that are named as image sets, such as IDR_USER_IMAGES, so those need a
    // file under toolbars as well.
    RK_TOOLBAR = 1u << 3,      // toolbars/<id>.json
    RK_ACCELERATORS = 1u << 4, // accelerators/<id>.json
    RK_DIALOG = 1u << 5,       // dialogs/<id>.json
    // Icons have a folder of their own, which is why icon 128 and menu 128 can exist side by side.
    RK_ICON = 1u << 6,         // icons/<id>.svg
    // The bit alone does not tell the extension: it covers both the picture and the outline, so
    // code that builds a path from a table row has to settle that by the id.
    RK_SPLASH = 1u << 7,       // the program's own splash picture (<id>.svg) or outline (<id>.txt)
};

// The string-table ids. An entry added here also needs a line in strings.tsv of the English
// module, or LoadString returns an empty text for it. Once English has the line, the French module
// needs it too: MissingFrom reports strings.tsv for a single absent id, and LoadFrench then
// returns null. Before taking a free number, look in the command list as well, since prompts share
// the table: 32920 is a string here, while 32919 and 32921 are commands. Entries carry no commas
// between them, because X supplies its own.
#define VELINTO_STRING_IDS(X)                                                                      \
    X(IDS_APP_TITLE, 128)                                                                          \
    X(IDS_CLIENTS_TAB, 32847)                                                                      \
    X(IDS_SERVER_COM_TAB, 32848)                                                                   \
    X(IDS_CLIENTS_COM_TAB, 32849)                                                                  \
    X(IDS_COLUMN_TIME, 32850)                                                                      \
    X(IDS_COLUMN_MESSAGE, 32851)                                                                   \
    X(IDS_COLUMN_USERS, 32852)                                                                     \
    X(IDS_COLUMN_USER_IP, 32853)                                                                   \
    X(IDS_COLUMN_SESSION_TIME, 32854)                                                              \
    X(IDS_COLUMN_TOTAL_MESSAGES, 32855)                                                            \
    X(IDS_FRENCH_MISSING, 32856)                                                                   \
    X(IDS_SERVER_TAB, 32858)                                                                       \
    X(IDS_DEFAULT_EXTENSION, 32859)                                                                \
    X(IDS_TEXT_FILTER, 32860)                                                                      \
    X(IDS_CANNOT_CREATE, 32861)                                                                    \
    X(IDS_EMPTY_PRINT, 32863)                                                                      \
    X(IDS_DASHED_LINE, 32864)                                                                      \
    X(IDS_EMPTY_SAVE, 32865)                                                                       \
    X(IDS_COLUMN_FROM, 32866)                                                                      \
    X(IDS_GREETING, 32869)                                                                         \
    X(IDS_SERVER_NAME, 32870)                                                                      \
    X(IDS_NAME_TAKEN, 32871)                                                                       \
    X(IDS_STOP_QUESTION, 32872)                                                                    \
    X(IDS_SIGNED_IN, 32873)                                                                        \
    X(IDS_SIGNED_OUT, 32874)                                                                       \
    X(IDS_CLOSED_BY_SERVER, 32875)                                                                 \
    X(IDS_TOOLBAR_TITLE, 32876)                                                                    \
    X(IDS_WELCOME, 32877)                                                                          \
    X(IDS_JOINED, 32878)                                                                           \
    X(IDS_LEFT, 32879)                                                                             \
    X(IDS_TIME_PANE, 32880)                                                                        \
    X(IDS_STATE_PANE, 32881)                                                                       \
    X(IDS_CLIENTS_PANE, 32882)                                                                     \
    X(IDS_ONLINE, 32883)                                                                           \
    X(IDS_OFFLINE, 32884)                                                                          \
    X(IDS_CLIENTS_FORMAT, 32885)                                                                   \
    X(IDS_TIME_FORMAT, 32886)                                                                      \
    X(IDS_EMPTY_LIST, 32887)                                                                       \
    X(IDS_EMPTY_CLIENTS, 32888)                                                                    \
    X(IDS_COLUMN_PORT, 32889)                                                                      \
    X(IDS_SERVER_STARTED, 32890)                                                                   \
    X(IDS_SERVER_STOPPED, 32891)                                                                   \
    X(IDS_PARAMETERS_TITLE, 32892)                                                                 \
    X(IDS_INVALID_PORT, 32893)                                                                     \
    X(IDS_MAX_CLIENTS_REACHED, 32894)                                                              \
    X(IDS_CONNECTION_REFUSED, 32895)                                                               \
    X(IDS_SESSION_FORMAT, 32896)                                                                   \
    X(IDS_LOCAL_IPS, 32897)                                                                        \
    X(IDS_COM_FORMAT, 32899)                                                                       \
    X(IDS_KICK_QUESTION, 32900)                                                                    \
    X(IDS_COM_PANE, 32901)                                                                         \
    X(IDS_KICKED, 32902)                                                                           \
    X(IDS_CLOSED_BY_CLIENT, 32903)                                                                 \
    X(IDS_INVALID_MESSAGE, 32904)                                                                  \
    X(IDS_WRITE_FAILED, 32905)                                                                     \
    X(IDS_INVALID_MAX_CLIENTS, 32910)                                                              \
    X(IDS_SHORTCUT_DESCRIPTION, 32920)                                                             \
    X(IDS_NAME_TOO_LONG, 32930)                                                                    \
    X(IDS_SIGNIN_TIMEOUT, 32931)                                                                   \
    X(IDS_INCOMPLETE_TIMEOUT, 32932)                                                               \
    X(IDS_OUT_OF_DESCRIPTORS, 32933)                                                               \
    X(IDS_LOG_ROWS_DROPPED, 32934)                                                                 \
    X(IDS_INVALID_LISTEN_ADDRESS, 32935)                                                           \
    X(IDS_APP_NAME, 57344)                                                                         \
    X(IDS_READY, 57345)

// The command ids, whose prompts sit in the string table under the same numbers. They are not one
// closed block: 32917 to 32919 and 32921 lie among the string ids, so a new command must be
// checked against that list too. The backslash at the end of a line joins the next one to the
// macro before comments are removed, so a // remark inside a list would swallow the entries after
// it. Put remarks above the #define, and leave the last entry without a backslash.
#define VELINTO_COMMAND_IDS(X)                                                                     \
    X(ID_LANGUAGE_ENGLISH, 32771)                                                                  \
    X(ID_LANGUAGE_FRENCH, 32772)                                                                   \
    X(ID_START_SERVER, 32773)                                                                      \
    X(ID_STOP_SERVER, 32774)                                                                       \
    X(ID_VIEW_LOCAL_IPS, 32777)                                                                    \
    X(ID_SEND_PRIVATE, 32778)                                                                      \
    X(ID_KICK_USER, 32779)                                                                         \
    X(ID_PREFERENCES, 32917)                                                                       \
    X(ID_VIEW_PARAMETERS, 32918)                                                                   \
    X(ID_TRAY_SHOW, 32919)                                                                         \
    X(ID_ON_TOP, 32921)                                                                            \
    X(ID_FILE_SAVE_AS, 57604)                                                                      \
    X(ID_FILE_PRINT_SETUP, 57606)                                                                  \
    X(ID_FILE_PRINT, 57607)                                                                        \
    X(ID_WINDOW_SPLIT, 57653)                                                                      \
    X(ID_APP_ABOUT, 57664)                                                                         \
    X(ID_APP_EXIT, 57665)                                                                          \
    X(ID_NEXT_PANE, 57680)                                                                         \
    X(ID_PREV_PANE, 57681)                                                                         \
    X(ID_VIEW_TOOLBAR, 59392)                                                                      \
    X(ID_VIEW_STATUS_BAR, 59393)

// Menus, toolbars, accelerator tables, dialog templates, icons and the splash picture, with
// the kinds each id names.
#define VELINTO_RESOURCE_IDS(X)                                                                    \
    X(IDR_MAINFRAME, 128, RK_MENU | RK_TOOLBAR | RK_ACCELERATORS | RK_ICON)                        \
    X(IDD_PARAMETERS, 103, RK_DIALOG)                                                              \
    X(IDI_CLIENTS_TAB, 130, RK_ICON)                                                               \
    X(IDI_CLIENTS_COM_TAB, 131, RK_ICON)                                                           \
    X(IDI_SERVER_TAB, 132, RK_ICON)                                                                \
    X(IDI_SERVER_COM_TAB, 133, RK_ICON)                                                            \
    X(IDR_USER_MENU, 135, RK_MENU)                                                                 \
    X(IDD_SEND_MESSAGE, 136, RK_DIALOG)                                                            \
    X(IDR_USER_IMAGES, 139, RK_TOOLBAR)                                                            \
    X(IDD_OPTIONS, 140, RK_DIALOG)                                                                 \
    X(IDR_MENU_IMAGES, 142, RK_TOOLBAR)                                                            \
    X(IDR_TRAY_MENU, 144, RK_MENU)                                                                 \
    X(IDB_SPLASH, 147, RK_SPLASH)                                                                  \
    X(IDR_SPLASH_OUTLINE, 148, RK_SPLASH)                                                          \
    X(IDI_USER_0, 149, RK_ICON)                                                                    \
    X(IDI_USER_1, 150, RK_ICON)                                                                    \
    X(IDI_USER_2, 151, RK_ICON)                                                                    \
    X(IDI_USER_3, 152, RK_ICON)                                                                    \
    X(IDI_USER_4, 153, RK_ICON)                                                                    \
    X(IDI_USER_5, 154, RK_ICON)                                                                    \
    X(IDI_USER_6, 155, RK_ICON)                                                                    \
    X(IDI_USER_7, 156, RK_ICON)                                                                    \
    X(IDI_USER_8, 157, RK_ICON)                                                                    \
    X(IDI_USER_9, 158, RK_ICON)                                                                    \
    X(IDI_COLUMN_TIME, 159, RK_ICON)                                                               \
    X(IDI_COLUMN_MESSAGE, 160, RK_ICON)                                                            \
    X(IDI_COLUMN_PORT, 161, RK_ICON)                                                               \
    X(IDI_COLUMN_SESSION_TIME, 162, RK_ICON)                                                       \
    X(IDI_COLUMN_USER_IP, 163, RK_ICON)                                                            \
    X(IDI_COLUMN_TOTAL_MESSAGES, 164, RK_ICON)

// Makes one enumerator from an entry: X(IDS_READY, 57345) becomes "IDS_READY = 57345,". The
// trailing dots absorb the kinds, which only the resource list passes, so that one macro fits
// lists of two and of three arguments. Kinds joined with | contain no comma and therefore count as
// one argument.
#define VELINTO_ID_ENUMERATOR(name, value, ...) name = value,

// Unscoped, so that an enumerator converts to the int that LoadString and LoadWireString take. The
// names land in the surrounding scope, where the same name in two of the lists does not compile. A
// repeated number does compile, and the two names would then silently read the same text.
enum EStringId : int
{
    VELINTO_STRING_IDS(VELINTO_ID_ENUMERATOR)
};

// A separate type from the string ids, though the numbers share the string table: LoadString with
// ID_APP_EXIT asks for the line that starts with 57665.
enum ECommandId : int
{
    VELINTO_COMMAND_IDS(VELINTO_ID_ENUMERATOR)
};

// These numbers may equal those of a string, as IDR_MAINFRAME and IDS_APP_TITLE are both 128: one
// names files, the other a line of strings.tsv. IDI_USER_0 to IDI_USER_9 must stay consecutive and
// in order, because kUserIconCount is computed from the two ends, 158 - 149 + 1 = 10, and a gap
// would make it count an icon that has no id.
enum EResourceId : int
{
    VELINTO_RESOURCE_IDS(VELINTO_ID_ENUMERATOR)
};

// The user icons, by icon index 0 to 9.
inline constexpr int kUserIconCount = IDI_USER_9 - IDI_USER_0 + 1;

// Every id above with its name and kinds, for the check of the English module.
struct SResourceIdEntry
{
    // Points to a string literal made by the preprocessor, so it stays valid for the whole run and
    // is never freed.
    const char* m_pszName;
    // A plain int, since the rows come from three different enums.
    int m_nId;
    // EResourceKind bits joined with |. Test a single bit with & and do not compare for equality,
    // as a row may hold several.
    unsigned m_nKinds;
};

// #name turns the identifier itself into text, so a row always shows the spelling used in the
// code. The kind is fixed here because the string list does not state one.
#define VELINTO_STRING_ENTRY(name, value) {#name, value, RK_STRING},
// Sets only RK_COMMAND, although a prompt string belongs to the command: a check that looks for
// RK_STRING alone passes over the prompts.
#define VELINTO_COMMAND_ENTRY(name, value) {#name, value, RK_COMMAND},
// Takes the kinds from the entry, so a wrong or forgotten kind in the list goes straight into the
// table and changes which files are looked for.
#define VELINTO_RESOURCE_ENTRY(name, value, kinds) {#name, value, kinds},

// Rows stand in list order: strings, commands, then resources. The array takes its size from the
// lists, so a new entry appears without further edits. A number does not identify a row: 128
// occurs once as IDS_APP_TITLE with RK_STRING and again as IDR_MAINFRAME with four kinds, so a
// search by number has to look at the kinds too and not stop at the first match. The helper macros
// are undefined after this point, while the three lists stay defined for code that wants to expand
// them with an X of its own.
inline constexpr SResourceIdEntry kResourceIdTable[] = {
    VELINTO_STRING_IDS(VELINTO_STRING_ENTRY) VELINTO_COMMAND_IDS(VELINTO_COMMAND_ENTRY)
        VELINTO_RESOURCE_IDS(VELINTO_RESOURCE_ENTRY)};

#undef VELINTO_STRING_ENTRY
#undef VELINTO_COMMAND_ENTRY
#undef VELINTO_RESOURCE_ENTRY
#undef VELINTO_ID_ENUMERATOR
