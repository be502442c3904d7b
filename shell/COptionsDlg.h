#pragma once

#include "shell/CShortcutWriter.h"

#include <QDialog>
#include <QHash>

class CSettingsStore;
class QCheckBox;

// The preferences dialog (template 140): four check boxes, each saved at its click; the two
// shortcut boxes also create or delete the program's shortcut at once.
class COptionsDlg : public QDialog
{
    Q_OBJECT
public:
    enum EControl
    {
        IdMenuShortcut = 1008,
        IdDesktopShortcut = 1009,
        IdTray = 1013,
        IdNoSplash = 1014
    };

    explicit COptionsDlg(CSettingsStore& settings, QWidget* pParent = nullptr);

    QCheckBox* Box(int nId) const { return m_mapBoxes.value(nId); }
    // Creates or deletes the shortcut in a folder, named after the current language's title.
    void UpdateShortcut(bool bCreate, CShortcutWriter::EFolder eFolder);
    // The icon file the shortcuts point at (the program icon written next to the user's icons).
    static QString ShortcutIconPath();

private:
    void OnInitDialog();
    void OnBoxClicked(int nId);

    CSettingsStore& m_settings;
    QHash<int, QCheckBox*> m_mapBoxes;
};
