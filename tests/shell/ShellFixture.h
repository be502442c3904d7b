#pragma once

#include "platform/CSettingsStore.h"
#include "service/CComData.h"
#include "service/IServiceRoutes.h"
#include "shell/CMainFrame.h"
#include "tests/support/CTestClient.h"
#include "tests/support/FreePort.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

class CLogView;

// A main window over its own settings file. The stop question and the port message go to
// the fixture instead of a modal box: the question is answered with m_bAnswer and each count
// it is asked with is kept.
class CShellTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the store and a shown frame over the test's settings file.
    void OpenFrame();
    // Destroys the frame, then the store, so that everything reaches the file.
    void DestroyFrame();
    // Closes the window as the operator does, then destroys it; the close must be accepted.
    void CloseAndReopen();

    CMainFrame& Frame() { return *m_pFrame; }
    CSettingsStore& Settings() { return *m_pSettings; }
    QAction* Command(int nId);
    // Runs the frame's periodic refresh of command and pane states.
    void RefreshStates();

    // Sets the port field and starts through the command.
    void StartOn(quint16 nPort);
    // A client connected to the running server and, when strName is not empty, signed in.
    std::unique_ptr<CTestClient> Connect(const QByteArray& strName, int nIcon = 0);

    QTemporaryDir m_dir;
    std::unique_ptr<CSettingsStore> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
    bool m_bAnswer = true;
    std::vector<int> m_vecAsked;
    std::vector<QString> m_vecErrors;
};

// A log's rows, oldest first, each as "name|icon|text".
std::vector<QByteArray> LogLines(CLogView& view);
QByteArray ServerLine(const QByteArray& strText);
