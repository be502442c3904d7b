#pragma once

#include "views/CClientMessagesModel.h"
#include "views/CReportView.h"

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

    // Replaces every row with a history ("time;text", oldest first).
    void ShowUserMessages(const QByteArrayList& lstMessages);
    void DeleteAllItems();

    CClientMessagesModel& Model() { return *m_pModel; }
    const CClientMessagesModel& Model() const { return *m_pModel; }

private:
    CClientMessagesModel* m_pModel; // owned as a child
};
