#pragma once

#include <QDialog>

class QLineEdit;

// The modal dialog in which the operator types a private message for one user (template
// 136). Only "&Send" with a non-empty text closes it with the accepted result.
class CSendMessageDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSendMessageDlg(QWidget* pParent = nullptr);

    // The text typed, after the dialog closed with "&Send".
    QString GetMessageText() const { return m_strMessage; }
    QLineEdit* MessageEdit() const { return m_pEdit; }

private:
    void OnSend();

    QLineEdit* m_pEdit = nullptr;
    QString m_strMessage;
};
