#pragma once

#include <QToolBar>

class CSettingsStore;
class CUpDownField;
class QCheckBox;

// The dockable bar where the operator sets the TCP port and the client limit before starting
// the server. Its controls come from dialog template 103; the values are read from the
// settings once the controls exist and written back when the bar is destroyed.
class CParametersBar : public QToolBar
{
    Q_OBJECT
public:
    static constexpr int kMinPort = 1500;
    static constexpr int kMaxPort = 65000;
    static constexpr int kMaxClients = 100000;

    CParametersBar(CSettingsStore& settings, QWidget* pParent = nullptr);
    ~CParametersBar() override;

    // False when the template could not be built.
    bool IsBuilt() const { return m_pEditPort != nullptr; }
    // The port field's value; a value outside 1500..65000 when the field holds none.
    unsigned GetPort() const;
    // -1 while the "Max clients :" box is clear, otherwise the limit field's value, which may
    // lie outside 1..100000 as typed.
    int GetMaxClients() const;
    // True when the box is clear or the limit field holds a number within 1..100000.
    bool IsLimitValid() const;
    // Disables (server running) or enables all five controls, whatever the box's state.
    void SetBusy(bool bBusy);

    CUpDownField* PortField() const { return m_pEditPort; }
    CUpDownField* MaxField() const { return m_pEditMax; }
    QCheckBox* MaxCheck() const { return m_pCheckMax; }

private:
    void OnInitBar();
    void OnMaxClientsCheck();
    void SaveSettings();

    CSettingsStore& m_settings;
    CUpDownField* m_pEditPort = nullptr;
    QCheckBox* m_pCheckMax = nullptr;
    CUpDownField* m_pEditMax = nullptr;
};
