#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class CResourceModule;

// Menu resource "menus/<id>.json" of a module: the pop-ups of a menu bar, each with its items.
//
//   { "id": 128,
//     "popups": [ { "caption": "&File",
//                   "items": [ { "command": 57604, "caption": "Save &As..." },
//                              { "separator": true },
//                              { "command": 57607, "caption": "&Print...\tCtrl+P" },
//                              { "caption": "More", "items": [ ... ] } ] } ] }
//
// A caption marks its mnemonic with "&" ("&&" is a literal ampersand); text after a tab is the
// accelerator shown at the right of the item. An item with "items" is a nested pop-up.
// "id", when present, must match the file's id.
struct SMenuItem
{
    int m_nCommand = 0; // 0 for separators and pop-ups
    QString m_strCaption;
    bool m_bSeparator = false;
    bool m_bPopup = false;
    QList<SMenuItem> m_lstItems; // items of a pop-up
};

class CMenuResource
{
public:
    // The top-level pop-ups; nothing when the data is malformed.
    static std::optional<QList<SMenuItem>> Parse(const QByteArray& data, int nId);
    // Nothing when the module lacks the menu or it is malformed.
    static std::optional<QList<SMenuItem>> Load(const CResourceModule& module, int nId);
};
