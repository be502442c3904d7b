/*
 * Drives a server through the window's own port field and start command, attaches test clients to
 * it and turns log rows into text that tests can compare. StartOn has to come before Connect,
 * which gives null when no server is running. Connect pumps events until the server has counted
 * the client and, for a named one, logged its sign-in, so a test goes on with both sides in step.
 * It finds that sign-in through LogLines, whose row format ServerLine shares.
 */
#include "tests/shell/ShellFixture.h"

#include "platform/ResourceIds.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CUpDownField.h"
#include "shell/CParametersBar.h"
#include "shell/CServerControl.h"
#include "views/CClientsComView.h"
#include "views/CServerComView.h"

#include <QAction>
#include <QApplication>
#include <QSpinBox>

void CShellTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    OpenFrame();
}

void CShellTest::StartOn(quint16 nPort)
{
    Parameters()->PortField()->setValue(nPort);
    Command(ID_START_SERVER)->trigger();
}

std::unique_ptr<CTestClient> CShellTest::Connect(const QByteArray& strName, int nIcon)
{
    CServerControl& server = m_pFrame->Server();
    if (!server.IsRunning())
        return nullptr;
    // Counting from the present number lets several clients connect one after another.
    const int nBefore = server.Counts().m_nClients;
    auto pClient = std::make_unique<CTestClient>(server.Port());
    EXPECT_TRUE(PumpUntil([&] { return server.Counts().m_nClients == nBefore + 1; }));
    // Takes the greeting off the queue, so the test's next read gets what follows it.
    EXPECT_TRUE(pClient->Next().has_value()); // the greeting
    if (!strName.isEmpty()) {
        pClient->Send(CComData(COM_SIGNIN, strName, nIcon, QByteArray()));
        CServerComView& log = *ServerLogView();
        // For "alice" with icon 0 this is "alice|0|Connected to server. (Sign in)".
        const QByteArray strSignedIn =
            strName + '|' + QByteArray::number(nIcon) + "|Connected to server. (Sign in)";
        EXPECT_TRUE(PumpUntil([&] {
            const std::vector<QByteArray> vecLines = LogLines(log);
            return std::find(vecLines.begin(), vecLines.end(), strSignedIn) != vecLines.end();
        }));
    }
    return pClient;
}

std::vector<QByteArray> LogLines(CLogView& view)
{
    CLogModel& model = view.Model();
    // Flushed first so that entries still waiting in the model are among the rows read below.
    model.Flush();
    std::vector<QByteArray> vecLines;
    // The newest entry is in row 0, so walking up from the last row gives the oldest first.
    for (int nRow = model.rowCount() - 1; nRow >= 0; --nRow) {
        const SLogEntry entry = model.Entry(nRow);
        vecLines.push_back(entry.m_strName + '|' + QByteArray::number(entry.m_nIcon) + '|' +
                           entry.m_strText);
    }
    return vecLines;
}

QByteArray ServerLine(const QByteArray& strText)
{
    return "Server|-1|" + strText;
}
