#pragma once

#include "views/CClientsListModel.h"
#include "views/CReportView.h"

#include <functional>
#include <optional>

class CCommandSet;
class IUserRoutes;
class QMenu;

// The users list of the "Client's" tab: one row per registry entry with its avatar and screen
// name, sorted by name. A left click shows the user in the details and history views, the
// context menu of the selected row sends a private message or kicks the user, and a click on
// the header reverses the order. Everything goes through the frame's routes.
class CClientsListView : public CReportView
{
    Q_OBJECT
public:
    static constexpr int kBuiltInWidth = 130;

    explicit CClientsListView(const IconProvider& fnIcons = {}, QWidget* pParent = nullptr);
    ~CClientsListView() override;

    // Set once by the frame, before any registry change can arrive; may stay null in tests.
    void SetRoutes(IUserRoutes* pRoutes) { m_pRoutes = pRoutes; }

    // Rebuilds the rows from the registry, empties the two other views, then selects the row
    // at the previously selected position again (if it still exists) and shows its user.
    void RefreshUsers(const UserSnapshots& vecUsers);
    // The selected row's screen name in Windows-1252; empty when no row is selected.
    QByteArray GetSelectedUserName() const;
    // The selected row, or -1.
    int SelectedRow() const;
    // Pushes the selected user's details and history, as the registry holds them now, to the
    // two other views.
    void ShowSelectedUser();
    bool IsSortAscending() const { return m_bSortAscending; }

    // Flips the sort order and, when the frame has a registry list, rebuilds the rows.
    void OnHeaderClicked();
    // Opens menu 135 at a screen point, only when it lies inside the selected row.
    void OnContextMenu(const QPoint& ptGlobal);
    void OnSendPrivateMessage();
    void OnKickUser();

    CClientsListModel& Model() { return *m_pModel; }
    const CClientsListModel& Model() const { return *m_pModel; }

    // Asks the operator for a private message; no value when the dialog is left with Close.
    // The frame sets it to the send-message dialog; while unset, no message is sent.
    std::function<std::optional<QString>()> m_fnAskMessage;
    // Asks the kick question (Yes is true); a Yes/No warning box unless replaced.
    std::function<bool(const QString& strQuestion)> m_fnConfirmKick;
    // Shows the built context menu at a screen point; runs it modally unless replaced.
    std::function<void(QMenu& menu, const QPoint& ptGlobal)> m_fnPopupMenu;

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    // The same, with the selected user looked up in vecUsers.
    void ShowSelectedUser(const UserSnapshots& vecUsers);
    void OnCommand(int nCommandId);

    CClientsListModel* m_pModel; // owned as a child
    CCommandSet* m_pCommands;    // the two menu commands, owned as a child
    IUserRoutes* m_pRoutes = nullptr;
    bool m_bSortAscending = true;
};
