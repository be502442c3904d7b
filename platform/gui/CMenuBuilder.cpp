/*
 * Turns a parsed menu resource into Qt menus whose entries are actions taken from a command set.
 * Both build methods empty their target first, then load the menu, and let AddItems fill it,
 * recursing into nested pop-ups. The toolbar resource loaded beside it only decides which entries
 * show an image, so a build succeeds without it. Pop-ups made here carry a property by which the
 * next build on the same owner finds them.
 */
#include "platform/gui/CMenuBuilder.h"

#include "platform/CResourceModule.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CIconLoader.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Marks the pop-ups a build created, so the next build of the same owner removes them.
constexpr const char* kBuiltProperty = "velintoBuiltMenu";

QMenu* NewPopup(const QString& strCaption, QWidget* pOwner)
{
    auto* pPopup = new QMenu(strCaption, pOwner);
    pPopup->setProperty(kBuiltProperty, true);
    return pPopup;
}

// The old pop-ups are deleted later: a rebuild may be started by one of their own items.
void DropBuiltPopups(QWidget* pOwner)
{
    // Direct children are enough: a nested pop-up is a child of the pop-up above it and is
    // destroyed along with it.
    for (QMenu* pPopup : pOwner->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (pPopup->property(kBuiltProperty).toBool()) {
            // Deletion waits for the event loop, so another build may run before it. With the mark
            // cleared, that build passes over this pop-up.
            pPopup->setProperty(kBuiltProperty, false);
            pPopup->deleteLater();
        }
    }
}

} // namespace

CMenuBuilder::CMenuBuilder(CCommandSet& commands, const CResourceModule& module)
    : m_pCommands(&commands), m_pModule(&module)
{
}

bool CMenuBuilder::BuildMenuBar(QMenuBar* pBar, int nMenuId, int nImageToolbarId) const
{
    // Emptying comes before loading, so a failed load leaves no entries from the earlier menu.
    pBar->clear();
    DropBuiltPopups(pBar);
    const std::optional<QList<SMenuItem>> popups = CMenuResource::Load(*m_pModule, nMenuId);
    if (!popups)
        return false;
    const std::optional<SToolbarResource> images =
        CToolbarResource::Load(*m_pModule, nImageToolbarId);
    for (const SMenuItem& popup : *popups) {
        QMenu* pPopup = NewPopup(popup.m_strCaption, pBar);
        AddItems(pPopup, popup.m_lstItems, images);
        pBar->addMenu(pPopup);
    }
    m_pCommands->LoadPrompts(*m_pModule);
    return true;
}

bool CMenuBuilder::BuildPopup(QMenu* pMenu, int nMenuId, int nImageToolbarId, int nPopup) const
{
    pMenu->clear();
    DropBuiltPopups(pMenu);
    const std::optional<QList<SMenuItem>> popups = CMenuResource::Load(*m_pModule, nMenuId);
    // The index is checked against the loaded list because at() must not be called out of range.
    // With two pop-ups, 0 and 1 pass and 2 returns false.
    if (!popups || nPopup < 0 || nPopup >= popups->size())
        return false;
    const SMenuItem& popup = popups->at(nPopup);
    pMenu->setTitle(popup.m_strCaption);
    AddItems(pMenu, popup.m_lstItems, CToolbarResource::Load(*m_pModule, nImageToolbarId));
    m_pCommands->LoadPrompts(*m_pModule);
    return true;
}

void CMenuBuilder::AddItems(QMenu* pMenu, const QList<SMenuItem>& lstItems,
                            const std::optional<SToolbarResource>& images) const
{
    for (const SMenuItem& item : lstItems) {
        if (item.m_bSeparator) {
            pMenu->addSeparator();
        } else if (item.m_bPopup) {
            QMenu* pPopup = NewPopup(item.m_strCaption, pMenu);
            AddItems(pPopup, item.m_lstItems, images);
            pMenu->addMenu(pPopup);
        } else {
            // The action is shared, so its new caption also shows wherever else that action is
            // used.
            QAction* pAction = m_pCommands->Action(item.m_nCommand);
            pAction->setText(item.m_strCaption);
            const bool bImage = images && images->Lists(item.m_nCommand);
            if (bImage) {
                // Checked, the image carries the check mark (Fusion draws the image instead).
                pAction->setIcon(CIconLoader::WithCheckMark(CToolbarResource::CommandImage(
                    *m_pModule, item.m_nCommand, images->m_nImageSize)));
            }
            // For a command the toolbar doesn't list, the icon is hidden here but not removed,
            // since a toolbar button may be showing it.
            pAction->setIconVisibleInMenu(bImage);
            pMenu->addAction(pAction);
        }
    }
}
