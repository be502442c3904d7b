// The parameters bar: first-run values, the check box and the limit field, and the values it
// keeps between runs.

#include "tests/shell/ShellFixture.h"

#include "platform/ResourceIds.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CUpDownField.h"
#include "shell/CParametersBar.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using ParametersBar = CShellTest;

TEST_F(ParametersBar, FirstRunDefaults)
{
    CParametersBar& bar = *Parameters();
    ASSERT_TRUE(bar.IsBuilt());
    EXPECT_EQ(bar.PortField()->value(), 1500);
    EXPECT_EQ(bar.GetPort(), 1500u);
    EXPECT_TRUE(bar.PortField()->isEnabled());
    EXPECT_FALSE(bar.MaxCheck()->isChecked());
    EXPECT_TRUE(bar.MaxCheck()->isEnabled());
    EXPECT_EQ(bar.MaxField()->value(), 1);
    EXPECT_FALSE(bar.MaxField()->isEnabled());
    // With the box unchecked the result is -1, no limit, although the disabled field shows 1.
    EXPECT_EQ(bar.GetMaxClients(), -1);
}

TEST_F(ParametersBar, CheckBoxSwitchesTheLimit)
{
    CParametersBar& bar = *Parameters();
    bar.MaxCheck()->click();
    EXPECT_TRUE(bar.MaxField()->isEnabled());
    bar.MaxField()->setValue(7);
    EXPECT_EQ(bar.GetMaxClients(), 7);
    bar.MaxCheck()->click();
    EXPECT_FALSE(bar.MaxField()->isEnabled());
    // Unchecking disables the field but keeps its 7; only the effective limit goes back to -1.
    EXPECT_EQ(bar.MaxField()->value(), 7);
    EXPECT_EQ(bar.GetMaxClients(), -1);
}

TEST_F(ParametersBar, ValuesAreKeptBetweenRuns)
{
    struct SCase
    {
        int m_nPort;
        bool m_bLimit;
        int m_nMax;
    };
    // Run after run over the same settings file, each changing what the one before stored.
    const SCase arrCases[] = {{4321, true, 100000}, {65000, false, 3}, {1500, true, 1}};
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_nPort);
        CParametersBar& bar = *Parameters();
        bar.PortField()->setValue(c.m_nPort);
        // A click toggles the box, so it is made only when the state differs. The box starts
        // unchecked and each run inherits the state before it, so these cases click every time.
        if (bar.MaxCheck()->isChecked() != c.m_bLimit)
            bar.MaxCheck()->click();
        // The value is set even while the field is disabled: the second case stores 3 although its
        // effective limit is -1.
        bar.MaxField()->setValue(c.m_nMax);
        EXPECT_EQ(bar.GetMaxClients(), c.m_bLimit ? c.m_nMax : -1);
        // The settings are read back only after the frame is gone, and bar is not used past this
        // point; the reopened frame is asked for its own bar.
        DestroyFrame();
        {
            // The inner block ends this store's life before the next frame opens on the same file.
            const CSettingsStore store(m_dir.filePath(QStringLiteral("settings.ini")));
            EXPECT_EQ(store.GetInt(Setting::PortNumber), c.m_nPort);
            // Despite the setting's name, 1 is stored when the box is checked, that is, when a
            // limit applies.
            EXPECT_EQ(store.GetInt(Setting::UnlimitedClients), c.m_bLimit ? 1 : 0);
            EXPECT_EQ(store.GetInt(Setting::MaxClients), c.m_nMax);
        }
        OpenFrame();
        CParametersBar& reopened = *Parameters();
        EXPECT_EQ(reopened.GetPort(), static_cast<unsigned>(c.m_nPort));
        EXPECT_EQ(reopened.MaxCheck()->isChecked(), c.m_bLimit);
        EXPECT_EQ(reopened.MaxField()->isEnabled(), c.m_bLimit);
        EXPECT_EQ(reopened.MaxField()->value(), c.m_nMax);
        EXPECT_EQ(reopened.GetMaxClients(), c.m_bLimit ? c.m_nMax : -1);
    }
}

TEST_F(ParametersBar, TypedDigitsStayAndStartRefusesThemOutOfRange)
{
    const QString strPortMessage = "Invalid port number.\nValid range is between 1500 and 65000.";
    const QString strLimitMessage =
        "Invalid maximum number of clients.\nValid range is between 1 and 100000.";
    struct SCase
    {
        bool m_bLimitField;
        const char* m_pszTyped;
        QString m_strRefusal; // empty: the server starts
    };
    const SCase arrCases[] = {
        {false, "65001", strPortMessage},  {false, "210005", strPortMessage},
        {false, "1499", strPortMessage},   {false, "0", strPortMessage},
        {true, "100001", strLimitMessage}, {true, "0", strLimitMessage},
        {true, "100000", QString()},
    };
    CParametersBar& bar = *Parameters();
    // One click serves the whole table: the limit field stays enabled between cases and its value
    // counts at each start.
    bar.MaxCheck()->click();
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszTyped);
        // Both fields get valid values first, so a refusal can only come from the field typed into
        // below.
        bar.PortField()->setValue(FreePort());
        bar.MaxField()->setValue(5);
        CUpDownField* pField = c.m_bLimitField ? bar.MaxField() : bar.PortField();
        pField->setFocus();
        // With the old text selected, the typed digits replace it instead of being added to it.
        pField->selectAll();
        QTest::keyClicks(pField, QString::fromLatin1(c.m_pszTyped));
        // Leaving the field keeps every digit.
        bar.MaxCheck()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(pField->text(), QString::fromLatin1(c.m_pszTyped));

        // The list is emptied so that its front, if there is one, is the message of this case.
        m_vecErrors.clear();
        Command(ID_START_SERVER)->trigger();
        EXPECT_EQ(m_vecErrors.empty() ? QString() : m_vecErrors.front(), c.m_strRefusal);
        EXPECT_EQ(Frame().IsRunning(), c.m_strRefusal.isEmpty());
        EXPECT_EQ(pField->text(), QString::fromLatin1(c.m_pszTyped));
        // A running server would keep the next case from changing the port and starting again.
        if (Frame().IsRunning())
            Command(ID_STOP_SERVER)->trigger();
    }
}

TEST_F(ParametersBar, ArrowsStepWithinTheRangeFromAnyValue)
{
    struct SCase
    {
        int m_nFrom;
        int m_nSteps;
        int m_nTo;
    };
    // The port's arrows wrap at the ends; a typed value outside steps to the near end.
    const SCase arrCases[] = {
        {65000, 1, 1500},    {1500, -1, 65000}, {65001, 1, 65000},
        {210005, -1, 65000}, {1499, -1, 1500},  {4000, 1, 4001},
    };
    CUpDownField& field = *Parameters()->PortField();
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_nFrom);
        field.setValue(c.m_nFrom);
        field.stepBy(c.m_nSteps);
        EXPECT_EQ(field.value(), c.m_nTo);
    }
}

TEST_F(ParametersBar, OutOfRangeValuesKeepTheStoredOnes)
{
    CParametersBar& bar = *Parameters();
    bar.PortField()->setValue(4321);
    bar.MaxField()->setValue(12);
    // Reopening puts 4321 and 12 into the settings file as the values to keep. The old bar goes
    // with its frame, hence the fresh Parameters() calls below.
    CloseAndReopen();
    // Both values are one past their upper ends, 65000 and 100000. The fields accept them, but
    // closing must leave the stored pair alone.
    Parameters()->PortField()->setValue(65001);
    Parameters()->MaxField()->setValue(100001);
    DestroyFrame();
    const CSettingsStore store(m_dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(store.GetInt(Setting::PortNumber), 4321);
    EXPECT_EQ(store.GetInt(Setting::MaxClients), 12);
}
