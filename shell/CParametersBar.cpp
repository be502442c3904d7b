/*
 * Loads the port and client limit from the settings into a toolbar, answers for the values typed
 * there, and stores them on destruction. The three control pointers are set together or not at
 * all, so testing one of them covers the others. A ticked box turns the limit on, so 1 in
 * UnlimitedClients means that MaxClients applies.
 */
#include "shell/CParametersBar.h"

#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "platform/ResourceIds.h"
#include "platform/gui/CDialogBuilder.h"
#include "platform/gui/CUpDownField.h"

#include <QCheckBox>

namespace {

constexpr int kIdPort = 1000;
constexpr int kIdMax = 1002;
constexpr int kIdCheck = 1004;

} // namespace

CParametersBar::CParametersBar(CSettingsStore& settings, QWidget* pParent)
    : QToolBar(pParent), m_settings(settings)
{
    setObjectName(QStringLiteral("ParametersBar"));
    auto* pPanel = new QWidget(this);
    const auto controls = CDialogBuilder::Build(pPanel, IDD_PARAMETERS, CResourceModule::Default());
    addWidget(pPanel);
    if (!controls)
        return;
    m_pEditPort = qobject_cast<CUpDownField*>(controls->value(kIdPort));
    m_pEditMax = qobject_cast<CUpDownField*>(controls->value(kIdMax));
    m_pCheckMax = qobject_cast<QCheckBox*>(controls->value(kIdCheck));
    // With one control absent the bar counts as not built: GetPort then answers 0, GetMaxClients
    // -1, and nothing is saved.
    if (!m_pEditPort || !m_pEditMax || !m_pCheckMax) {
        m_pEditPort = m_pEditMax = nullptr;
        m_pCheckMax = nullptr;
        return;
    }
    connect(m_pCheckMax, &QCheckBox::clicked, this, &CParametersBar::OnMaxClientsCheck);
    OnInitBar();
}

CParametersBar::~CParametersBar()
{
    // Runs while the child fields still exist, since QWidget deletes its children after this body.
    // The settings store must outlive the bar.
    SaveSettings();
}

void CParametersBar::OnInitBar()
{
    m_pEditPort->SetStepRange(kMinPort, kMaxPort);
    m_pEditPort->setValue(m_settings.GetInt(Setting::PortNumber));
    m_pCheckMax->setChecked(m_settings.GetInt(Setting::UnlimitedClients) != 0);
    // setChecked does not emit clicked, so the limit field's enabled state is set by hand here.
    OnMaxClientsCheck();
    m_pEditMax->SetStepRange(1, kMaxClients);
    m_pEditMax->setValue(m_settings.GetInt(Setting::MaxClients));
}

void CParametersBar::OnMaxClientsCheck()
{
    m_pEditMax->setEnabled(m_pCheckMax->isChecked());
}

// Returns what is typed without a range test: " 8080 " gives 8080 and "80" gives 80, while empty
// text, "abc" or "-5" give 0.
unsigned CParametersBar::GetPort() const
{
    if (!m_pEditPort)
        return 0;
    bool ok = false;
    const int nPort = m_pEditPort->text().trimmed().toInt(&ok);
    return ok && nPort > 0 ? static_cast<unsigned>(nPort) : 0;
}

int CParametersBar::GetMaxClients() const
{
    if (!m_pCheckMax || !m_pCheckMax->isChecked())
        return -1;
    return m_pEditMax->value();
}

bool CParametersBar::IsLimitValid() const
{
    return !m_pCheckMax || !m_pCheckMax->isChecked() || m_pEditMax->HasValueInRange();
}

void CParametersBar::SetBusy(bool bBusy)
{
    for (QWidget* pControl :
         {static_cast<QWidget*>(m_pEditPort), static_cast<QWidget*>(m_pCheckMax),
          static_cast<QWidget*>(m_pEditMax)}) {
        if (pControl)
            pControl->setEnabled(!bBusy);
    }
}

void CParametersBar::SaveSettings()
{
    if (!m_pEditPort)
        return;
    // A value outside its range keeps the one stored before: the console runner reads the
    // same settings and must not be handed a port it refuses.
    if (m_pEditPort->HasValueInRange())
        m_settings.WriteInt(Setting::PortNumber, m_pEditPort->value());
    m_settings.WriteInt(Setting::UnlimitedClients, m_pCheckMax->isChecked() ? 1 : 0);
    // The limit is stored even while the box is clear, so the number is still there when the box
    // is ticked later.
    if (m_pEditMax->HasValueInRange())
        m_settings.WriteInt(Setting::MaxClients, m_pEditMax->value());
}
