#pragma once

#include "tests/support/CFakeIcons.h"
#include "views/CLogModel.h"
#include "views/IUserRoutes.h"

#include <QImage>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

class CClientInfosView;
class CClientMessagesView;
class QAbstractItemView;

// The frame's side of the routes: a registry list, a log of what the views asked for, and
// optionally the real details and history views to forward to, as the frame does.
class CFakeRoutes : public IUserRoutes
{
public:
    const UserSnapshots* GetClientList() const override;
    void ShowUserDetails(const QString& strAddress, const QString& strPort, const QString& strCount,
                         std::time_t tConnect) override;
    void ShowUserMessages(const QByteArrayList& lstMessages) override;
    void ClearUserViews() override;
    void KickUser(const QByteArray& strName) override;
    void SendPrivateMessage(const QByteArray& strName, const QByteArray& strText) override;

    // Adds a registry entry; the address is "10.0.0.<port - 1000>".
    SUserSnapshot& AddUser(const QByteArray& strName, int nIcon = 0, int nPort = 1001,
                           QByteArrayList lstMessages = {});
    // Removes the entries of that name.
    void RemoveUser(const QByteArray& strName);

    UserSnapshots m_vecClients;
    bool m_bRunning = true;       // GetClientList gives null while false or while the list is empty
    mutable int m_nListReads = 0; // calls of GetClientList
    QStringList m_lstCalls;       // "clear", "details <address> <port> <count>", "messages <n>"
    QByteArrayList m_lstKicked;
    std::vector<std::pair<QByteArray, QByteArray>> m_vecSent;
    CClientInfosView* m_pInfos = nullptr;
    CClientMessagesView* m_pMessages = nullptr;
};

// The view's viewport as drawn now, and what it looks like holding only the empty-list
// notice with the given text.
QImage ViewportImage(QAbstractItemView& view);
QImage EmptyNoticeImage(QAbstractItemView& view, const QString& strText);
// Shows the view at a usable size and lets it lay itself out.
void ShowView(QAbstractItemView& view);
