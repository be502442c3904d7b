#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

class CResourceModule;
class QAction;

// One QAction per command id, shared by the menu bar, the toolbar and the pop-up menus, so a
// command's enabled and checked states are the same wherever it shows. Menus and toolbars
// only add these actions; rebuilding them (after a language switch) re-labels the same
// objects. Command handling stays with the owner: connect to commandTriggered or to the
// action itself.
class CCommandSet : public QObject
{
    Q_OBJECT
public:
    // The two halves of a command string: status-bar prompt "\n" tooltip.
    struct SPrompt
    {
        QString m_strStatus;
        QString m_strTip;
    };

    explicit CCommandSet(QObject* pParent = nullptr);
    ~CCommandSet() override;

    // The action of a command, created on first use.
    QAction* Action(int nCommandId);
    // The action of a command, or null when nothing has asked for it yet.
    QAction* Find(int nCommandId) const;
    // Every action, in ascending command id order.
    std::vector<QAction*> Actions() const;
    // The command id an action of a set carries; 0 for any other action.
    static int CommandId(const QAction* pAction);

    // Sets every action's status tip and tooltip from the module's command strings.
    void LoadPrompts(const CResourceModule& module);
    // Replaces every shortcut with those of an accelerator table; commands that only have a
    // key get an action too (add Actions() to the window so their keys work). False, and
    // no shortcuts, when the module lacks the table.
    bool LoadAccelerators(const CResourceModule& module, int nTableId);

    // Status text before the first "\n", tooltip after it with its & markers removed.
    static SPrompt SplitPrompt(const QString& strCommand);

signals:
    void commandTriggered(int nCommandId);

private:
    void ApplyPrompt(QAction* pAction, const CResourceModule& module) const;

    QHash<int, QAction*> m_mapActions;
};
