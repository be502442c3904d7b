#pragma once

#include "platform/gui/CMenuResource.h"
#include "platform/gui/CToolbarResource.h"

#include <optional>

class CCommandSet;
class CResourceModule;
class QMenu;
class QMenuBar;
class QWidget;

// Builds a menu bar or a pop-up menu from a module's menu resource with the shared actions of
// a command set. Each item shows the image that the named toolbar resource has for its
// command, and no image when that toolbar does not list the command (even if the action has
// an icon from another toolbar). Building again, for instance after a language switch,
// re-labels the same actions.
class CMenuBuilder
{
public:
    CMenuBuilder(CCommandSet& commands, const CResourceModule& module);

    // Replaces the bar's menus with the pop-ups of menu nMenuId. False, and an empty bar, when
    // the module lacks the menu.
    bool BuildMenuBar(QMenuBar* pBar, int nMenuId, int nImageToolbarId) const;
    // Replaces the menu's items with those of pop-up nPopup of menu nMenuId (context and tray
    // menus use pop-up 0). False, and an empty menu, when the module lacks it.
    bool BuildPopup(QMenu* pMenu, int nMenuId, int nImageToolbarId, int nPopup = 0) const;

private:
    void AddItems(QMenu* pMenu, const QList<SMenuItem>& lstItems,
                  const std::optional<SToolbarResource>& images) const;

    CCommandSet* m_pCommands;
    const CResourceModule* m_pModule;
};
