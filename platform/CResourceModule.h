#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

// One language's resources: a Qt resource tree holding the string table (and, for the window,
// menus, dialog templates, toolbars and icons), all looked up by numeric id. English is
// compiled into the program; another language is a .rcc file registered while it is current.
// A resource the current module lacks reads as empty: nothing falls back to another module.
class CResourceModule
{
public:
    ~CResourceModule();
    CResourceModule(const CResourceModule&) = delete;
    CResourceModule& operator=(const CResourceModule&) = delete;

    // The program's own module (English).
    static const CResourceModule& Default();

    // Registers a module file (for example VelintoFr.rcc) whose tree lives under `root`.
    // Returns null when the file cannot be registered or holds no string table.
    static std::unique_ptr<CResourceModule> Load(const QString& strFile, const QString& strRoot);

    // The module every resource is currently taken from; the default until changed.
    static const CResourceModule& Current();
    static void SetCurrent(const CResourceModule* pModule);
    // Increases whenever the current module changes, so callers can drop cached texts.
    static int Generation();

    QString String(int nId) const;
    // The string in Windows-1252, as it goes on the wire or into a file.
    QByteArray WireString(int nId) const;
    // Raw bytes of a file of this module's tree ("strings.tsv", "menus/128.json", ...).
    QByteArray Data(const QString& strRelativePath) const;
    QString Root() const { return m_strRoot; }
    bool IsEmpty() const { return m_mapStrings.isEmpty(); }

    // Parses the string-table format: one "ID<TAB>text" line each, escapes \n, \t and \\.
    static QHash<int, QString> ParseStringTable(const QByteArray& data);

private:
    CResourceModule(QString strRoot, QString strFile);

    QString m_strRoot;
    QString m_strFile; // registered .rcc file; empty for the compiled-in module
    QHash<int, QString> m_mapStrings;
    QHash<int, QByteArray> m_mapWire;
};

// Shorthand for the current module's string.
inline QString LoadString(int nId)
{
    return CResourceModule::Current().String(nId);
}
inline QByteArray LoadWireString(int nId)
{
    return CResourceModule::Current().WireString(nId);
}
