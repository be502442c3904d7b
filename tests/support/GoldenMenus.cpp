/*
 * Holds the expected English menus as tables and turns such a table into one string per pop-up, so
 * that a test can compare a whole menu as a string list. Each table is a function-local static: it
 * is built on the first call and the same object is returned by reference from then on. The three
 * describing functions share JoinItems and differ in what stands for an item, its command number
 * or its caption, and in whether the pop-up's caption comes first.
 */
#include "tests/support/GoldenMenus.h"

const GoldenMenu& EnglishMainMenu()
{
    static const GoldenMenu menu = {
        {"&File",
         {{57604, "Save &As..."},
          {0, ""},
          {57607, "&Print...\tCtrl+P"},
          {57606, "P&rint Setup..."},
          {0, ""},
          {57665, "E&xit"}}},
        {"&Operations", {{32773, "&Start Server"}, {32774, "&Stop Server"}}},
        {"&Options", {{32917, "&Preferences..."}, {32921, "&Always visible"}}},
        {"&Language", {{32771, "&English"}, {32772, "&French"}}},
        {"&Informations", {{32777, "&View local IP's"}}},
        {"&View",
         {{59392, "&Toolbar"},
          {32918, "&Parameters"},
          {0, ""},
          {59393, "&Status Bar"},
          {0, ""},
          {57653, "S&plit"}}},
        {"&Help", {{57664, "&About Velinto Server..."}}},
    };
    return menu;
}

const GoldenMenu& EnglishUsersMenu()
{
    static const GoldenMenu menu = {
        {"&POPUP", {{32778, "&Send private message"}, {32779, "&Kick user"}}}};
    return menu;
}

const GoldenMenu& EnglishTrayMenu()
{
    static const GoldenMenu menu = {
        {"TRAY_MENU", {{32919, "&Show Velinto (Server)"}, {57665, "E&xit"}}}};
    return menu;
}

namespace {

// A pop-up's items joined with strSeparator, a separator shown as "-" and each item as fnItem
// gives it.
template <typename FnItem>
QString JoinItems(const SGoldenPopup& popup, FnItem fnItem, const QString& strSeparator)
{
    QStringList lstItems;
    // The command number alone decides what is a separator: an item with command 0 comes out as
    // "-" whatever its caption holds, and fnItem is not called for it.
    for (const SGoldenItem& item : popup.m_vecItems)
        lstItems << (item.m_nCommand == 0 ? QStringLiteral("-") : fnItem(item));
    return lstItems.join(strSeparator);
}

QString CommandOf(const SGoldenItem& item)
{
    return QString::number(item.m_nCommand);
}

QString CaptionOf(const SGoldenItem& item)
{
    return QString::fromUtf8(item.m_pszCaption);
}

QString ItemsAfterCaption(const SGoldenPopup& popup, const QString& strItems)
{
    return QString::fromUtf8(popup.m_pszCaption) + QStringLiteral(": ") + strItems;
}

} // namespace

QStringList DescribeByCommand(const GoldenMenu& menu)
{
    QStringList lstPopups;
    // The &Operations pop-up becomes "&Operations: 32773 32774".
    for (const SGoldenPopup& popup : menu)
        lstPopups << ItemsAfterCaption(popup, JoinItems(popup, CommandOf, QStringLiteral(" ")));
    return lstPopups;
}

QStringList DescribeByCaption(const GoldenMenu& menu)
{
    QStringList lstPopups;
    for (const SGoldenPopup& popup : menu)
        lstPopups << ItemsAfterCaption(popup, JoinItems(popup, CaptionOf, QStringLiteral(" | ")));
    return lstPopups;
}

QStringList ItemsByCaption(const GoldenMenu& menu)
{
    QStringList lstPopups;
    // Here &Operations becomes "&Start Server | &Stop Server".
    for (const SGoldenPopup& popup : menu)
        lstPopups << JoinItems(popup, CaptionOf, QStringLiteral(" | "));
    return lstPopups;
}
