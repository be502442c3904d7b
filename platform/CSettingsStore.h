#pragma once

#include <QByteArray>
#include <QSettings>
#include <QStringList>

#include <memory>

// One integer value of the settings tree: its section, name and default.
struct SSettingInt
{
    const char* m_pszSection;
    const char* m_pszName;
    int m_nDefault;
};

// One binary value of the settings tree.
struct SSettingBinary
{
    const char* m_pszSection;
    const char* m_pszName;
};

// A text value that holds a list: items separated by commas or blanks; absent reads as empty.
struct SSettingList
{
    const char* m_pszSection;
    const char* m_pszName;
};

// Every value the program keeps between runs (the list views' column widths use their own
// sections, named by each view). No other file spells a key.
namespace Setting {
inline constexpr SSettingInt PortNumber{"Settings", "PortNumber", 1500};
inline constexpr SSettingInt MaxClients{"Settings", "MaxClients", 1};
inline constexpr SSettingInt UnlimitedClients{"Settings", "UnlimitedClients", 0};
inline constexpr SSettingInt Language{"Settings", "Language", 1};
inline constexpr SSettingInt OnTop{"Settings", "OnTop", 0};
inline constexpr SSettingInt MaxMessageSize{"Settings", "MaxMessageSize", 1048576};
inline constexpr SSettingInt MaxPendingOutput{"Settings", "MaxPendingOutput", 16 * 1024 * 1024};
inline constexpr SSettingInt MaxSignInsPerSecond{"Settings", "MaxSignInsPerSecond", 3};
inline constexpr SSettingInt MaxNameLength{"Settings", "MaxNameLength", 255};
// Seconds a connection may stay without signing in, or inside one message; 0 = no limit.
inline constexpr SSettingInt SignInTimeout{"Settings", "SignInTimeout", 60};
inline constexpr SSettingInt IncompleteMessageTimeout{"Settings", "IncompleteMessageTimeout", 60};
// History bytes kept per user.
inline constexpr SSettingInt MaxHistoryBytes{"Settings", "MaxHistoryBytes", 1024 * 1024};
// Rows each communication log of the window keeps.
inline constexpr SSettingInt MaxLogRows{"Settings", "MaxLogRows", 200000};
inline constexpr SSettingInt ShowSplash{"Options", "ShowSplash", 0};
inline constexpr SSettingInt MinimizeToTray{"Options", "MinimizeToTray", 1};
inline constexpr SSettingInt ShortcutMenu{"Options", "ShortcutMenu", 1};
inline constexpr SSettingInt ShortcutDesktop{"Options", "ShortcutDesktop", 1};
// The addresses the server listens on (IPv4 or IPv6); none = every IPv4 interface.
inline constexpr SSettingList ListenAddress{"Settings", "ListenAddress"};
// The main window's placement record (44 bytes) and its bar layout.
inline constexpr SSettingBinary WindowPos{"Settings", "WindowPos"};
inline constexpr SSettingBinary BarState{"ControlsPos", "State"};
inline constexpr SSettingInt StatusBarVisible{"ControlsPos", "StatusBar", 1};
} // namespace Setting

// The per-user settings tree: an INI file at $XDG_CONFIG_HOME/Quorvane/Velinto (Server).ini.
// Integers are 32-bit; a value that is absent or not a number reads as its default.
class CSettingsStore
{
public:
    static constexpr const char* kCompany = "Quorvane";
    static constexpr const char* kApplication = "Velinto (Server)";

    CSettingsStore();
    // A store over an explicit file (tests, tools).
    explicit CSettingsStore(const QString& strFile);

    int GetInt(const SSettingInt& key) const;
    void WriteInt(const SSettingInt& key, int nValue);
    QStringList GetList(const SSettingList& key) const;
    void WriteList(const SSettingList& key, const QStringList& lstItems);
    QByteArray GetBinary(const SSettingBinary& key) const;
    void WriteBinary(const SSettingBinary& key, const QByteArray& data);

    // Same as above for values named at run time (per-column widths and the like).
    int GetProfileInt(const QString& strSection, const QString& strName, int nDefault) const;
    void WriteProfileInt(const QString& strSection, const QString& strName, int nValue);
    QByteArray GetProfileBinary(const QString& strSection, const QString& strName) const;
    void WriteProfileBinary(const QString& strSection, const QString& strName,
                            const QByteArray& data);

    void Sync();
    QString FileName() const { return m_pSettings->fileName(); }

private:
    std::unique_ptr<QSettings> m_pSettings;
};
