/*
 * Reads toolbar JSON into an image size and a command list, and fills a QToolBar from it. Parse
 * and Load share FromObject for validation. BuildToolBar clears the bar, loads the resource, then
 * adds a separator or a shared action for each entry in order. CommandImage is also what menus use
 * for their pictures, so both draw a command from the same SVG.
 */
#include "platform/gui/CToolbarResource.h"

#include "platform/CResourceModule.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CIconLoader.h"
#include "platform/gui/ResourceJson.h"

#include <QAction>
#include <QJsonArray>
#include <QToolBar>

namespace {

std::optional<SToolbarResource> FromObject(const QJsonObject& obj)
{
    SToolbarResource toolbar;
    // A missing size keeps the default of 16; one that is present must lie within 1 to 256 or the
    // toolbar is rejected.
    if (obj.contains(u"imageSize")) {
        const std::optional<int> nSize = ResourceJson::ToInt(obj.value(u"imageSize"));
        if (!nSize || *nSize <= 0 || *nSize > 256)
            return std::nullopt;
        toolbar.m_nImageSize = *nSize;
    }
    if (!obj.value(u"commands").isArray())
        return std::nullopt;
    for (const QJsonValue& value : obj.value(u"commands").toArray()) {
        const std::optional<int> nCommand = ResourceJson::ToInt(value);
        // Zero passes here, unlike in a menu's command, because it stands for a separator.
        if (!nCommand || *nCommand < 0)
            return std::nullopt;
        toolbar.m_lstCommands.append(*nCommand);
    }
    return toolbar;
}

// Removes every button; the separators belong to the bar and go with it, the command actions
// belong to the command set and stay.
void ClearToolBar(QToolBar* pToolBar)
{
    // The list is copied before clear(), which detaches the actions from the bar and would leave
    // nothing to walk through.
    const QList<QAction*> lstActions = pToolBar->actions();
    pToolBar->clear();
    for (QAction* pAction : lstActions) {
        if (pAction->parent() == pToolBar)
            delete pAction;
    }
}

} // namespace

std::optional<SToolbarResource> CToolbarResource::Parse(const QByteArray& data, int nId)
{
    const std::optional<QJsonObject> obj = ResourceJson::ParseObject(data, nId);
    return obj ? FromObject(*obj) : std::nullopt;
}

std::optional<SToolbarResource> CToolbarResource::Load(const CResourceModule& module, int nId)
{
    const std::optional<QJsonObject> obj = ResourceJson::Load(module, "toolbars", nId);
    return obj ? FromObject(*obj) : std::nullopt;
}

QIcon CToolbarResource::CommandImage(const CResourceModule& module, int nCommand, int nSize)
{
    // FromSvg also renders twice the size, so 16 yields pixmaps of 16 and 32 px.
    return CIconLoader::FromSvg(module.Data(QStringLiteral("images/%1.svg").arg(nCommand)),
                                {nSize});
}

bool CToolbarResource::BuildToolBar(QToolBar* pToolBar, int nToolbarId, CCommandSet& commands,
                                    const CResourceModule& module)
{
    ClearToolBar(pToolBar);
    const std::optional<SToolbarResource> toolbar = Load(module, nToolbarId);
    if (!toolbar)
        return false;
    pToolBar->setIconSize(QSize(toolbar->m_nImageSize, toolbar->m_nImageSize));
    for (int nCommand : toolbar->m_lstCommands) {
        if (nCommand == 0) {
            pToolBar->addSeparator();
            continue;
        }
        // A command without an image gets a null icon, which replaces whatever icon the shared
        // action had before.
        QAction* pAction = commands.Action(nCommand);
        // The same icon as the menu item of the command, checked state included.
        pAction->setIcon(
            CIconLoader::WithCheckMark(CommandImage(module, nCommand, toolbar->m_nImageSize)));
        pToolBar->addAction(pAction);
    }
    commands.LoadPrompts(module);
    return true;
}
