/*
 * Stands in for the frame that the user views talk to and renders views to images for comparison.
 * Calls from a view are logged as text or stored in lists, and the details, messages and clear
 * calls are then passed on to the real views if a test has set those pointers. The registry is a
 * plain list that tests edit directly or through the add and remove helpers. ViewportImage and
 * EmptyNoticeImage yield a pair of images that match when a view shows just its notice.
 */
#include "UsersTestHelpers.h"

#include "views/CClientInfosView.h"
#include "views/CClientMessagesView.h"
#include "views/EmptyNotice.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>

namespace {

// Paints nothing but the empty-list notice, as a view's viewport does when it has no rows.
class CNoticeWidget : public QWidget
{
public:
    explicit CNoticeWidget(QString strText) : m_strText(std::move(strText)) {}

protected:
    void paintEvent(QPaintEvent*) override { EmptyNotice::Paint(*this, m_strText); }

private:
    QString m_strText;
};

} // namespace

const UserSnapshots* CFakeRoutes::GetClientList() const
{
    // Counted before the check below, so reads that yield null count too.
    ++m_nListReads;
    return m_bRunning && !m_vecClients.empty() ? &m_vecClients : nullptr;
}

void CFakeRoutes::ShowUserDetails(const QString& strAddress, const QString& strPort,
                                  const QString& strCount, std::time_t tConnect)
{
    // The connect time is passed on but left out of the log.
    m_lstCalls << QStringLiteral("details %1 %2 %3").arg(strAddress, strPort, strCount);
    if (m_pInfos)
        m_pInfos->ShowUserDetails(strAddress, strPort, strCount, tConnect);
}

void CFakeRoutes::ShowUserMessages(const QByteArrayList& lstMessages)
{
    m_lstCalls << QStringLiteral("messages %1").arg(lstMessages.size());
    if (m_pMessages)
        m_pMessages->ShowUserMessages(lstMessages);
}

void CFakeRoutes::ClearUserViews()
{
    m_lstCalls << QStringLiteral("clear");
    if (m_pInfos)
        m_pInfos->DeleteAllItems();
    if (m_pMessages)
        m_pMessages->DeleteAllItems();
}

void CFakeRoutes::KickUser(const QByteArray& strName)
{
    m_lstKicked << strName;
}

void CFakeRoutes::SendPrivateMessage(const QByteArray& strName, const QByteArray& strText)
{
    m_vecSent.emplace_back(strName, strText);
}

// The returned reference points into m_vecClients, so finish with it before adding or removing
// entries. Port 1038 gives the address 10.0.0.38.
SUserSnapshot& CFakeRoutes::AddUser(const QByteArray& strName, int nIcon, int nPort,
                                    QByteArrayList lstMessages)
{
    // Taken before the list is moved into the entry, after which its size could no longer be
    // relied on.
    const auto nCount = static_cast<int>(lstMessages.size());
    m_vecClients.push_back({strName, nIcon, "10.0.0." + QByteArray::number(nPort - 1000), nPort,
                            1000000, std::move(lstMessages), nCount});
    return m_vecClients.back();
}

void CFakeRoutes::RemoveUser(const QByteArray& strName)
{
    std::erase_if(m_vecClients,
                  [&](const SUserSnapshot& user) { return user.m_strName == strName; });
}

QImage ViewportImage(QAbstractItemView& view)
{
    return view.viewport()->grab().toImage();
}

QImage EmptyNoticeImage(QAbstractItemView& view, const QString& strText)
{
    CNoticeWidget notice(strText);
    notice.setAttribute(Qt::WA_DontShowOnScreen);
    // Palette, font and size are copied from the viewport, since a difference in one of them would
    // change the pixels.
    notice.setPalette(view.viewport()->palette());
    notice.setFont(view.viewport()->font());
    notice.resize(view.viewport()->size());
    return notice.grab().toImage();
}

void ShowView(QAbstractItemView& view)
{
    view.resize(500, 300);
    view.show();
    // Lets pending layout and paint events run, so that positions and images are valid on return.
    QCoreApplication::processEvents();
}
