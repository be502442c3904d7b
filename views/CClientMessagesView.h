#pragma once

#include "views/CClientMessagesModel.h"
#include "views/CReportView.h"

class CClientsListView;
class CSettingsStore;

// The message history of the "Client's" tab: the time and text of each message the picked
// user sent, newest on top. Its column widths are kept between runs.
class CClientMessagesView : public CReportView
{
    Q_OBJECT
public:
    static constexpr const char* kSection = "ClientMessagesView";
    static constexpr int kBuiltInWidths[CClientMessagesModel::ColumnCount] = {130, 280};

    // The settings store must outlive the view: the column widths are written to it at
    // destruction.
    explicit CClientMessagesView(CSettingsStore& settings, const IconProvider& fnIcons = {},
                                 QWidget* pParent = nullptr);

    // Set once by the frame after it has created the three views of the tab; the users list
    // names the user that export and printing write about.
    void SetUsersView(const CClientsListView* pUsersView) { m_pUsersView = pUsersView; }

    // Replaces every row with a history ("time;text", oldest first).
    void ShowUserMessages(const QByteArrayList& lstMessages);
    void DeleteAllItems();

    // The users list's selected name (Windows-1252), empty when none or without a users list.
    QByteArray SelectedUserName() const;
    // The details view's summary line, through the users list; empty without one.
    QString UserDetailsText() const;

    CClientMessagesModel& Model() { return *m_pModel; }
    const CClientMessagesModel& Model() const { return *m_pModel; }

protected:
    QString ColumnSample(int nColumn) const override;

private:
    CClientMessagesModel* m_pModel; // owned as a child
    const CClientsListView* m_pUsersView = nullptr;
};
