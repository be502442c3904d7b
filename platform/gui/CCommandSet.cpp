/*
 * Keeps one QAction per command id in a hash and creates each on demand. The id is stored in the
 * action's data, which is how CommandId and ApplyPrompt get from an action back to its command.
 * LoadPrompts labels only the actions that exist when it runs, while LoadAccelerators may create
 * more and labels those itself.
 */
#include "platform/gui/CCommandSet.h"

#include "platform/CResourceModule.h"
#include "platform/gui/CAcceleratorTable.h"

#include <QAction>

#include <algorithm>

namespace {

// "E&xit" reads "Exit" in a tooltip; "&&" stands for one ampersand.
QString StripMnemonics(const QString& strText)
{
    QString out;
    out.reserve(strText.size());
    for (qsizetype i = 0; i < strText.size(); ++i) {
        // Skips the marker and copies whatever follows unexamined, so the second & of "&&"
        // survives; a lone & at the end is dropped.
        if (strText[i] == u'&' && i + 1 < strText.size())
            ++i;
        else if (strText[i] == u'&')
            continue;
        out.append(strText[i]);
    }
    return out;
}

} // namespace

CCommandSet::CCommandSet(QObject* pParent) : QObject(pParent) {}

CCommandSet::~CCommandSet() = default;

QAction* CCommandSet::Action(int nCommandId)
{
    if (QAction* pAction = m_mapActions.value(nCommandId))
        return pAction;
    auto* pAction = new QAction(this);
    pAction->setData(nCommandId);
    // The id is captured by value, so every trigger reports through the one commandTriggered
    // signal.
    connect(pAction, &QAction::triggered, this,
            [this, nCommandId] { emit commandTriggered(nCommandId); });
    m_mapActions.insert(nCommandId, pAction);
    return pAction;
}

QAction* CCommandSet::Find(int nCommandId) const
{
    return m_mapActions.value(nCommandId);
}

std::vector<QAction*> CCommandSet::Actions() const
{
    // Hash order is arbitrary, so the ids are sorted to give a stable result.
    QList<int> lstIds = m_mapActions.keys();
    std::sort(lstIds.begin(), lstIds.end());
    std::vector<QAction*> actions;
    actions.reserve(lstIds.size());
    for (int nId : lstIds)
        actions.push_back(m_mapActions.value(nId));
    return actions;
}

int CCommandSet::CommandId(const QAction* pAction)
{
    // The parent check keeps a foreign action's data from being read as a command id.
    if (!pAction || !qobject_cast<const CCommandSet*>(pAction->parent()))
        return 0;
    return pAction->data().toInt();
}

void CCommandSet::LoadPrompts(const CResourceModule& module)
{
    for (QAction* pAction : std::as_const(m_mapActions))
        ApplyPrompt(pAction, module);
}

bool CCommandSet::LoadAccelerators(const CResourceModule& module, int nTableId)
{
    // Cleared before loading, so a failed load leaves no old keys and commands absent from the new
    // table lose theirs.
    for (QAction* pAction : std::as_const(m_mapActions))
        pAction->setShortcuts({});
    const std::optional<CAcceleratorTable::Entries> entries =
        CAcceleratorTable::Load(module, nTableId);
    if (!entries)
        return false;
    // setShortcuts replaces the whole list, so a command's keys are gathered first and set in one
    // call.
    QHash<int, QList<QKeySequence>> mapKeys;
    for (const CAcceleratorTable::SEntry& entry : *entries)
        mapKeys[entry.m_nCommand].append(entry.m_key);
    for (auto it = mapKeys.cbegin(); it != mapKeys.cend(); ++it) {
        // Must be read before Action(), which inserts the missing id.
        const bool bNew = !m_mapActions.contains(it.key());
        QAction* pAction = Action(it.key());
        if (bNew)
            ApplyPrompt(pAction, module);
        pAction->setShortcuts(it.value());
    }
    return true;
}

CCommandSet::SPrompt CCommandSet::SplitPrompt(const QString& strCommand)
{
    const qsizetype nBreak = strCommand.indexOf(u'\n');
    if (nBreak < 0)
        return {strCommand, QString()};
    return {strCommand.first(nBreak), StripMnemonics(strCommand.sliced(nBreak + 1))};
}

void CCommandSet::ApplyPrompt(QAction* pAction, const CResourceModule& module) const
{
    const SPrompt prompt = SplitPrompt(module.String(pAction->data().toInt()));
    pAction->setStatusTip(prompt.m_strStatus);
    pAction->setToolTip(prompt.m_strTip);
}
