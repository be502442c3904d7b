#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The English menus as the resources define them, spelled out once for every test that checks
// a menu: the resource files, the built menu bar, and the window's texts.
struct SGoldenItem
{
    int m_nCommand; // 0 for a separator
    const char* m_pszCaption;
};

struct SGoldenPopup
{
    const char* m_pszCaption;
    std::vector<SGoldenItem> m_vecItems;
};

using GoldenMenu = std::vector<SGoldenPopup>;

// Menus 128 (the menu bar), 135 (the users list's pop-up) and 144 (the tray menu).
const GoldenMenu& EnglishMainMenu();
const GoldenMenu& EnglishUsersMenu();
const GoldenMenu& EnglishTrayMenu();

// "Caption: 57604 - 57607 ..." per pop-up, "-" for a separator.
QStringList DescribeByCommand(const GoldenMenu& menu);
// "Caption: Save &As... | - | ..." per pop-up.
QStringList DescribeByCaption(const GoldenMenu& menu);
// The same without the caption: "Save &As... | - | ..." per pop-up.
QStringList ItemsByCaption(const GoldenMenu& menu);
