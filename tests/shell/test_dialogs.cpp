// The send-message dialog's keys and the local IP list's text.
#include "shell/CLocalHostInfo.h"
#include "shell/CSendMessageDlg.h"

#include <QApplication>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One keyboard scenario: the text typed, the key that ends it and whether the dialog should
// accept. The label becomes part of the test's name, so it holds letters only.
struct SDialogCase
{
    const char* m_pszLabel;
    QString m_strTyped;
    Qt::Key m_eKey;
    bool m_bAccepted;
};

class SendMessageDialog : public ::testing::TestWithParam<SDialogCase>
{
};

} // namespace

// A row has one of three outcomes: accepted with the text, rejected by Escape, or still open
// because Enter came with nothing typed.
TEST_P(SendMessageDialog, EnterSendsOnlyTextEscapeNeverSends)
{
    const SDialogCase& row = GetParam();
    CSendMessageDlg dialog;
    ASSERT_NE(dialog.MessageEdit(), nullptr);
    bool bFinished = false;
    // The signal tells a closed dialog from an open one; the result alone could not, since a
    // dialog that has not finished also reports Rejected.
    QObject::connect(&dialog, &QDialog::finished, [&] { bFinished = true; });
    dialog.show();
    // Keys are sent only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.MessageEdit(), row.m_strTyped);
    QTest::keyClick(dialog.MessageEdit(), row.m_eKey);
    QTest::qWait(10);
    if (row.m_bAccepted) {
        EXPECT_TRUE(bFinished);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The text comes back exactly as typed. The row with three blanks is accepted and must
        // return all three, so blanks are neither trimmed nor treated as empty.
        EXPECT_EQ(dialog.GetMessageText(), row.m_strTyped);
    } else if (row.m_eKey == Qt::Key_Escape) {
        EXPECT_TRUE(bFinished);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    } else {
        EXPECT_FALSE(bFinished) << "an empty message keeps the dialog open";
        EXPECT_TRUE(dialog.isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SendMessageDialog,
    ::testing::Values(
        SDialogCase{"EnterWithText", QStringLiteral("hello Bob"), Qt::Key_Return, true},
        SDialogCase{"EnterWithBlanksOnly", QStringLiteral("   "), Qt::Key_Return, true},
        SDialogCase{"EnterEmpty", QString(), Qt::Key_Return, false},
        SDialogCase{"EscapeWithText", QStringLiteral("hello"), Qt::Key_Escape, false},
        SDialogCase{"EscapeEmpty", QString(), Qt::Key_Escape, false}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST(SendMessageDialog, TakesItsCaptionFromTheTemplate)
{
    CSendMessageDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Send message"));
    // The dialog is not shown here, so the field cannot hold the real keyboard focus; focusWidget
    // names the field that will get it when the dialog opens.
    EXPECT_TRUE(dialog.MessageEdit()->hasFocus() || dialog.focusWidget() == dialog.MessageEdit());
}

TEST(LocalIpList, HeadingDashesThenNumberedAddresses)
{
    // The heading brings its own line break, and an empty list still gets the line of dashes.
    EXPECT_EQ(CLocalHostInfo::FormatList(QStringLiteral("Local IP's\n"), {}),
              QStringLiteral("Local IP's\n------------------------\n"));
    EXPECT_EQ(CLocalHostInfo::FormatList(QStringLiteral("IP Local\n"),
                                         {QStringLiteral("192.0.2.7"), QStringLiteral("10.1.2.3")}),
              QStringLiteral("IP Local\n------------------------\n1- 192.0.2.7\n2- 10.1.2.3\n"));
    // The real addresses depend on the machine, so the test asks only that none is blank; a
    // machine without addresses passes too.
    const CLocalHostInfo host;
    for (const QString& strAddress : host.Addresses())
        EXPECT_FALSE(strAddress.isEmpty());
}

TEST(LocalIpList, ResolvesOnceHoweverOftenTheListIsRead)
{
    int nLookups = 0;
    // A lookup passed in by the test replaces the real one, which makes its calls countable and
    // its result fixed.
    const CLocalHostInfo host([&] {
        ++nLookups;
        return QStringList{QStringLiteral("192.0.2.7"), QStringLiteral("10.1.2.3")};
    });
    const QStringList lstRead = host.Addresses();
    EXPECT_EQ(lstRead, host.Addresses());
    EXPECT_EQ(lstRead, (QStringList{QStringLiteral("192.0.2.7"), QStringLiteral("10.1.2.3")}));
    // Two reads and a single lookup: the second read is served from the stored list. Whether the
    // lookup runs at construction or at the first read is left open.
    EXPECT_EQ(nLookups, 1);
}
