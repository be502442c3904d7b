#pragma once

#include "service/CComData.h"
#include "service/IServiceRoutes.h"
#include "tests/support/CFrameFixture.h"
#include "tests/support/CTestClient.h"
#include "tests/support/FreePort.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class CLogView;

// The window's fixture, with a frame open from the start, a server started through the
// command and clients that connect to it.
class CShellTest : public CFrameFixture
{
protected:
    void SetUp() override;

    // Sets the port field and starts through the command.
    void StartOn(quint16 nPort);
    // A client connected to the running server and, when strName is not empty, signed in.
    std::unique_ptr<CTestClient> Connect(const QByteArray& strName, int nIcon = 0);
};

// A log's rows, oldest first, each as "name|icon|text".
std::vector<QByteArray> LogLines(CLogView& view);
QByteArray ServerLine(const QByteArray& strText);
