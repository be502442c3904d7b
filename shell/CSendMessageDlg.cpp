/*
 * Builds the message dialog and, on Send, copies the text into m_strMessage before accepting, so
 * the caller can read it once the dialog has closed.
 */
#include "shell/CSendMessageDlg.h"

#include "platform/CResourceModule.h"
#include "platform/ResourceIds.h"
#include "platform/gui/CDialogBuilder.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kIdSend = 1;
constexpr int kIdClose = 2;
constexpr int kIdMessage = 1005;

} // namespace

CSendMessageDlg::CSendMessageDlg(QWidget* pParent) : QDialog(pParent)
{
    const auto controls = CDialogBuilder::Build(this, IDD_SEND_MESSAGE, CResourceModule::Current());
    if (!controls)
        return;
    m_pEdit = qobject_cast<QLineEdit*>(controls->value(kIdMessage));
    if (auto* pSend = qobject_cast<QPushButton*>(controls->value(kIdSend))) {
        // Enter in the edit field then acts as a click on Send.
        pSend->setDefault(true);
        connect(pSend, &QPushButton::clicked, this, &CSendMessageDlg::OnSend);
    }
    if (auto* pClose = qobject_cast<QPushButton*>(controls->value(kIdClose)))
        connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    if (m_pEdit)
        m_pEdit->setFocus();
}

void CSendMessageDlg::OnSend()
{
    if (!m_pEdit)
        return;
    m_strMessage = m_pEdit->text();
    // The text is not trimmed, so a single space counts as a message and closes the dialog.
    if (m_strMessage.isEmpty())
        return; // nothing to send: the dialog stays open
    accept();
}
