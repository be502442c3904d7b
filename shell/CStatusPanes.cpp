#include "shell/CStatusPanes.h"

#include "platform/CResourceModule.h"
#include "platform/CodePage.h"
#include "platform/ResourceIds.h"
#include "platform/TextFormat.h"
#include "platform/TimeFormat.h"

#include <QLabel>
#include <QStatusBar>

#include <ctime>

namespace {

QLabel* AddPane(QStatusBar* pBar, int nSizingId, int nFixedWidth = 0)
{
    const QString strSizing = CResourceModule::Default().String(nSizingId);
    auto* pLabel = new QLabel(strSizing, pBar);
    pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const int nWidth =
        nFixedWidth > 0 ? nFixedWidth : pLabel->fontMetrics().horizontalAdvance(strSizing) + 8;
    pLabel->setFixedWidth(nWidth);
    pBar->addPermanentWidget(pLabel);
    return pLabel;
}

// The sizing strings are English and made for another font: a pane widens (never narrows,
// so that a changing count does not make the bar jump) to show its whole text.
void SetPaneText(QLabel* pLabel, const QString& strText)
{
    pLabel->setText(strText);
    const int nNeeded = pLabel->sizeHint().width();
    if (nNeeded > pLabel->minimumWidth())
        pLabel->setFixedWidth(nNeeded);
}

} // namespace

CStatusPanes::CStatusPanes(QStatusBar* pBar) : QObject(pBar)
{
    // The message pane shows the idle message whenever no prompt is shown.
    connect(pBar, &QStatusBar::messageChanged, this, [pBar](const QString& strMessage) {
        if (strMessage.isEmpty())
            pBar->showMessage(LoadString(IDS_READY));
    });
    pBar->showMessage(LoadString(IDS_READY));
    // 40 pixels as designed, widened where this desktop's font would cut "Online"/"Offline".
    const QFontMetrics metrics(pBar->font());
    const int nStateWidth = std::max({40, metrics.horizontalAdvance(LoadString(IDS_ONLINE)) + 10,
                                      metrics.horizontalAdvance(LoadString(IDS_OFFLINE)) + 10});
    m_pState = AddPane(pBar, IDS_STATE_PANE, nStateWidth);
    m_pClients = AddPane(pBar, IDS_CLIENTS_PANE);
    m_pCom = AddPane(pBar, IDS_COM_PANE);
    m_pClock = AddPane(pBar, IDS_TIME_PANE);
}

void CStatusPanes::Update(bool bRunning, int nClients, int nMessages)
{
    m_pState->setFrameStyle(QFrame::Panel | (bRunning ? QFrame::Sunken : QFrame::Raised));
    SetPaneText(m_pState, LoadString(bRunning ? IDS_ONLINE : IDS_OFFLINE));
    SetPaneText(m_pClients,
                TextFormat::Fill(LoadString(IDS_CLIENTS_FORMAT), {QString::number(nClients)}));
    SetPaneText(m_pCom, TextFormat::Fill(LoadString(IDS_COM_FORMAT), {QString::number(nMessages)}));
}

void CStatusPanes::UpdateClock()
{
    SetPaneText(m_pClock, CodePage::ToUnicode(TimeFormat::LogTime(std::time(nullptr))));
    m_pClock->repaint();
}
