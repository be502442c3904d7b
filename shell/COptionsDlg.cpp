/*
 * Builds the preferences dialog from its template and ties its check boxes to stored integers.
 * SettingOf pairs a box with its setting both when the boxes are loaded and when a click is saved,
 * so the two directions cannot drift apart. A click on a shortcut box goes on through
 * UpdateShortcut to CShortcutWriter. Closing the dialog undoes nothing.
 */
#include "shell/COptionsDlg.h"

#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "platform/ResourceIds.h"
#include "platform/gui/CDialogBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr int kIdClose = 2;

// A ticked box is stored as 1. For IdNoSplash this makes 1 in ShowSplash mean no splash, which
// matches CServerApp::InitInstance showing it at 0. The default case returns ShortcutMenu, so a
// new box needs a case of its own.
const SSettingInt& SettingOf(int nId)
{
    switch (nId) {
    case COptionsDlg::IdNoSplash:
        return Setting::ShowSplash;
    case COptionsDlg::IdTray:
        return Setting::MinimizeToTray;
    case COptionsDlg::IdDesktopShortcut:
        return Setting::ShortcutDesktop;
    default:
        return Setting::ShortcutMenu;
    }
}

} // namespace

COptionsDlg::COptionsDlg(CSettingsStore& settings, QWidget* pParent)
    : QDialog(pParent), m_settings(settings)
{
    const auto controls = CDialogBuilder::Build(this, IDD_OPTIONS, CResourceModule::Current());
    if (!controls)
        return;
    for (int nId : {IdNoSplash, IdTray, IdMenuShortcut, IdDesktopShortcut}) {
        if (auto* pBox = qobject_cast<QCheckBox*>(controls->value(nId))) {
            m_mapBoxes.insert(nId, pBox);
            // Connected just for boxes the template supplied, so OnBoxClicked can look nId up
            // without a null test.
            connect(pBox, &QCheckBox::clicked, this, [this, nId] { OnBoxClicked(nId); });
        }
    }
    if (auto* pClose = qobject_cast<QPushButton*>(controls->value(kIdClose)))
        connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    OnInitDialog();
}

// setChecked does not emit clicked, so loading the stored values neither rewrites them nor touches
// a shortcut.
void COptionsDlg::OnInitDialog()
{
    for (auto it = m_mapBoxes.cbegin(); it != m_mapBoxes.cend(); ++it)
        it.value()->setChecked(m_settings.GetInt(SettingOf(it.key())) != 0);
}

void COptionsDlg::OnBoxClicked(int nId)
{
    const bool bChecked = m_mapBoxes.value(nId)->isChecked();
    m_settings.WriteInt(SettingOf(nId), bChecked ? 1 : 0);
    if (nId == IdMenuShortcut)
        UpdateShortcut(bChecked, CShortcutWriter::EFolder::ProgramMenu);
    else if (nId == IdDesktopShortcut)
        UpdateShortcut(bChecked, CShortcutWriter::EFolder::Desktop);
}

// Copies the icon out of the Qt resources, because the desktop needs a real file. An empty result
// means failure, and EntryText then leaves out the Icon line.
QString COptionsDlg::ShortcutIconPath()
{
    const QString strFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/icons/hicolor/scalable/apps");
    const QString strPath = strFolder + QStringLiteral("/velinto-server.svg");
    QFile source(QStringLiteral(":/module/en/icons/128-large.svg"));
    if (!QDir().mkpath(strFolder) || !source.open(QIODevice::ReadOnly))
        return {};
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(source.readAll());
    // QSaveFile replaces the target at commit, which fails after a write error, so a half-written
    // icon is not left at the path.
    return file.commit() ? strPath : QString();
}

void COptionsDlg::UpdateShortcut(bool bCreate, CShortcutWriter::EFolder eFolder)
{
    const QString strTitle = LoadString(IDS_APP_NAME);
    const QString strPath = CShortcutWriter::LinkPath(eFolder, strTitle);
    if (strPath.isEmpty())
        return; // no such folder here: nothing is written or deleted
    if (!bCreate) {
        CShortcutWriter::DeleteLink(strPath);
        return;
    }
    const CShortcutWriter::SLinkInfo info{QApplication::applicationFilePath(),
                                          LoadString(IDS_SHORTCUT_DESCRIPTION), ShortcutIconPath()};
    CShortcutWriter::SaveLink(strPath, strTitle, info);
}
