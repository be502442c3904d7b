// The parameters bar: first-run values, the check box and the limit field, and the values it
// keeps between runs.

#include "tests/shell/ShellFixture.h"

#include "shell/CParametersBar.h"

#include <QCheckBox>
#include <QSpinBox>

using ParametersBar = CShellTest;

TEST_F(ParametersBar, FirstRunDefaults)
{
    CParametersBar& bar = *Frame().ParametersBar();
    ASSERT_TRUE(bar.IsBuilt());
    EXPECT_EQ(bar.PortField()->value(), 1500);
    EXPECT_EQ(bar.GetPort(), 1500u);
    EXPECT_TRUE(bar.PortField()->isEnabled());
    EXPECT_FALSE(bar.MaxCheck()->isChecked());
    EXPECT_TRUE(bar.MaxCheck()->isEnabled());
    EXPECT_EQ(bar.MaxField()->value(), 1);
    EXPECT_FALSE(bar.MaxField()->isEnabled());
    EXPECT_EQ(bar.GetMaxClients(), -1);
}

TEST_F(ParametersBar, CheckBoxSwitchesTheLimit)
{
    CParametersBar& bar = *Frame().ParametersBar();
    bar.MaxCheck()->click();
    EXPECT_TRUE(bar.MaxField()->isEnabled());
    bar.MaxField()->setValue(7);
    EXPECT_EQ(bar.GetMaxClients(), 7);
    bar.MaxCheck()->click();
    EXPECT_FALSE(bar.MaxField()->isEnabled());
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
        CParametersBar& bar = *Frame().ParametersBar();
        bar.PortField()->setValue(c.m_nPort);
        if (bar.MaxCheck()->isChecked() != c.m_bLimit)
            bar.MaxCheck()->click();
        bar.MaxField()->setValue(c.m_nMax);
        EXPECT_EQ(bar.GetMaxClients(), c.m_bLimit ? c.m_nMax : -1);
        DestroyFrame();
        {
            const CSettingsStore store(m_dir.filePath(QStringLiteral("settings.ini")));
            EXPECT_EQ(store.GetInt(Setting::PortNumber), c.m_nPort);
            EXPECT_EQ(store.GetInt(Setting::UnlimitedClients), c.m_bLimit ? 1 : 0);
            EXPECT_EQ(store.GetInt(Setting::MaxClients), c.m_nMax);
        }
        OpenFrame();
        CParametersBar& reopened = *Frame().ParametersBar();
        EXPECT_EQ(reopened.GetPort(), static_cast<unsigned>(c.m_nPort));
        EXPECT_EQ(reopened.MaxCheck()->isChecked(), c.m_bLimit);
        EXPECT_EQ(reopened.MaxField()->isEnabled(), c.m_bLimit);
        EXPECT_EQ(reopened.MaxField()->value(), c.m_nMax);
        EXPECT_EQ(reopened.GetMaxClients(), c.m_bLimit ? c.m_nMax : -1);
    }
}
